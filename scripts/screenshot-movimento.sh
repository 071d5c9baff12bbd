#!/usr/bin/env bash
# Takes pictures of the Yanco daylight-saving window (Frm_Horario_Ver_Yanco) and of the float and
# withdrawal dialogs (frmSuprimento, frmSangria) on a virtual 1024x768 display.
# Usage: scripts/screenshot-movimento.sh [output-folder]
# Needs a build with the tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and xvfb-run
# (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
for programa in test_device test_sale; do
  caminho="$RAIZ/$BUILD_DIR/tests/$programa"
  [ -x "$caminho" ] || continue
  na_tela 1024x768 LUMIVO_TELAS="$SAIDA" \
    "$caminho" --gtest_filter='*.Telas' >/dev/null
done
ls "$SAIDA"/Frm_Horario_Ver_Yanco.png "$SAIDA"/frm*.png 2>/dev/null
