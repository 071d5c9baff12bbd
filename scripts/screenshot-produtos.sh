#!/usr/bin/env bash
# Takes pictures of the product search window (frmMostraProdutos) stand-alone, off-line and
# on-line, and of the purchase-unit window (Frm_UN), on a virtual 1024x768 display. The on-line
# picture reads a server: a throw-away PostgreSQL is started here unless LUMIVO_PG_PORT names one.
# Usage: scripts/screenshot-produtos.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${LUMIVO_PG_PORT:-}" ]; then
  source scripts/servidor-pg.sh
  trap para_servidores EXIT
  inicia_servidor_principal -c fsync=off
fi
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_products" \
  bash scripts/screenshot-teste.sh '*Telas*' LUMIVO_TELAS_PRODUTOS "$@"
