#!/usr/bin/env bash
# Takes pictures of the adjustment dialogs (frmDescontoSubTotal, frmAcrescimoSubTotal,
# frmDescontoItem, frmAcrescimoItem), the customer search frmMostraClientes (when the test
# server is configured: LUMIVO_PG_* as scripts/test.sh sets them) and frmCliTemp on a 1024x768
# virtual display.
# Usage: scripts/screenshot-ajustes.sh [output-folder]
# Needs a build with the sale tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Writes ajustes-<window>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="${LUMIVO_TESTE_VENDA:-$RAIZ/$BUILD_DIR/tests/test_sale}"
exige_programa "$PROGRAMA"
na_tela 1024x768 LUMIVO_TELAS_AJUSTES="$SAIDA" \
  "$PROGRAMA" --gtest_filter='JanelasAjuste.Fotografias' >/dev/null
ls "$SAIDA"/ajustes-*.png
