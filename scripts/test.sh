#!/usr/bin/env bash
# Installs what is needed, builds, starts a throw-away PostgreSQL server on a free loopback port
# as an unprivileged user, runs every test headless, and stops the server on every exit path.
# For a developer's partial run: LUMIVO_ALVOS names the targets to build (see build.sh) and the
# arguments after the script go to ctest (for example -R 'TransmissaoNFCe').
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"

bash scripts/setup.sh
bash scripts/build.sh

source scripts/servidor-pg.sh

trap para_servidores EXIT INT TERM
inicia_servidores_teste

cd "${LUMIVO_BUILD_DIR:-build}"
# LUMIVO_JOBS also holds the tests run at once (every core when unset).
ctest --output-on-failure --parallel "${LUMIVO_JOBS:-$(nproc)}" --timeout 600 "$@"
