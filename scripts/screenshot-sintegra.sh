#!/usr/bin/env bash
# Takes pictures of the Sintegra dialog (Frm_Sintegra) as it opens and after a run of a month,
# on a virtual 1024x768 display.
# Usage: scripts/screenshot-sintegra.sh [output-folder]
# Needs a build with the tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and xvfb-run
# (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
exige_programa "$RAIZ/$BUILD_DIR/tests/test_sintegra"
na_tela 1024x768 LUMIVO_TELAS="$SAIDA" \
  "$RAIZ/$BUILD_DIR/tests/test_sintegra" --gtest_filter='FrmSintegra.Telas' >/dev/null
ls "$SAIDA"/Frm_Sintegra*.png
