#!/usr/bin/env bash
# Takes pictures of the period-sales dialog (Frm_VendaPeriodo, the fiscal menu's "&Vendas do
# Período") on a virtual 1024x768 display: with a period typed, and with its wait box shown.
# Usage: scripts/screenshot-venda-periodo.sh [output-folder]
# Needs a build with the Sintegra tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Prints the pictures written.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
exige_programa "$RAIZ/$BUILD_DIR/tests/test_sintegra"
na_tela 1024x768 LUMIVO_TELAS="$SAIDA" \
  "$RAIZ/$BUILD_DIR/tests/test_sintegra" --gtest_filter='VendasPeriodo.Telas' >/dev/null
ls "$SAIDA"/Frm_VendaPeriodo*.png
