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
inicia_servidor_principal -c fsync=off

# A second server for the outage tests, which stop and start it with these commands (they hold
# the CTest resource lock "servidor_queda", so only one of them at a time).
PORTA2="$(porta_livre)"
"${COMO[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data2" -U lumivo --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
INICIAR2="${COMO[*]} $PG_BIN/pg_ctl -D $PG_DIR/data2 -l $PG_DIR/pg2.log -w -o '-p $PORTA2 -k $PG_DIR -c listen_addresses=127.0.0.1 -c max_connections=100 -c fsync=off' start"
sh -c "$INICIAR2" >/dev/null
export LUMIVO_PG2_PORT="$PORTA2"
export LUMIVO_PG2_INICIAR="$INICIAR2 >/dev/null"
export LUMIVO_PG2_PARAR="${COMO[*]} $PG_BIN/pg_ctl -D $PG_DIR/data2 -m immediate -w stop >/dev/null"
export QT_QPA_PLATFORM=offscreen

cd "${LUMIVO_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
