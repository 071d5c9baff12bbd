#!/usr/bin/env bash
# Installs what is needed, builds, makes a data folder with a fresh if.db (once) and starts the
# program on it: stand-alone mode, emulated fiscal printer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
DADOS="${LUMIVO_DADOS:-$(pwd)/dados}"
mkdir -p "$DADOS"
if [ ! -f "$DADOS/if.db" ]; then
  cat db/local/*.sql | sqlite3 "$DADOS/if.db"
  echo "Banco local criado em $DADOS/if.db"
fi
exec "${LUMIVO_BUILD_DIR:-build}/src/lumivo" --dados "$DADOS" "$@"
