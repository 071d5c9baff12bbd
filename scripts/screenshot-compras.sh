#!/usr/bin/env bash
# Takes pictures of the purchase windows on a virtual 1024x768 display: the invoice window
# Frm_Entrada with a stored header and its items, the item window Frm_Entrada_Produto for an
# "ENTRADA" and a "SAÍDA" invoice, the several-matches chooser Frm_Consulta_Item, the stock
# extract Frm_Extrato_Prod, the invoice summary Frm_NF and the invoice check Frm_Conf_NF.
# Usage: scripts/screenshot-compras.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_purchases" \
  bash scripts/screenshot-teste.sh '*Telas*' LUMIVO_TELAS_COMPRAS "$@"
