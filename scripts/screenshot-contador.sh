#!/usr/bin/env bash
# Takes pictures of the accountant's window (Frm_Contador) empty on first use and filled from a
# saved row, on a virtual 1024x768 display.
# Usage: scripts/screenshot-contador.sh [output-folder]
# Needs a build with the tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and xvfb-run
# (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
exige_programa "$RAIZ/$BUILD_DIR/tests/test_fiscalmenu"
na_tela 1024x768 LUMIVO_TELAS="$SAIDA" \
  "$RAIZ/$BUILD_DIR/tests/test_fiscalmenu" --gtest_filter='CadastroContador.Telas' >/dev/null
ls "$SAIDA"/Frm_Contador*.png
