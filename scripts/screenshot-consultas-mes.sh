#!/usr/bin/env bash
# Takes pictures of the month's movement window (Frm_Movimentacao) after its load and of the
# issued-receipts window (Frm_VendasECF) after a search with a receipt's items shown, then of the
# other purchase queries (Frm_Extrato_Prod, Frm_NF, Frm_Conf_NF), on a virtual 1024x768 display.
# The receipts window reads a server: a throw-away PostgreSQL is started here unless
# LUMIVO_PG_PORT names one.
# Usage: scripts/screenshot-consultas-mes.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${LUMIVO_PG_PORT:-}" ]; then
  source scripts/servidor-pg.sh
  trap para_servidores EXIT
  inicia_servidor_principal -c fsync=off
fi
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_purchases" \
  bash scripts/screenshot-teste.sh '*Telas*' LUMIVO_TELAS_COMPRAS "$@"
