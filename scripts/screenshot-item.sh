#!/usr/bin/env bash
# Takes pictures of the item road's dialogs on a virtual display of 1024x768: the fuel dialog
# frmValorPosto (a value typed) and the salesperson dialog Frm_Vendedor.
# Usage: scripts/screenshot-item.sh [output-folder]
# Needs a build with the sale tests (scripts/build.sh) and xvfb-run (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="$RAIZ/$BUILD_DIR/tests/test_sale"
exige_programa "$PROGRAMA"
na_tela 1024x768 LUMIVO_TELAS="$SAIDA" \
  "$PROGRAMA" --gtest_filter='ItemVendaJanelas.Telas' >/dev/null
ls "$SAIDA"/frmValorPosto.png "$SAIDA"/Frm_Vendedor.png
