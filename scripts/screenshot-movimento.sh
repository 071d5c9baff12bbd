#!/usr/bin/env bash
# Takes pictures of the Yanco daylight-saving window (Frm_Horario_Ver_Yanco) and of the float and
# withdrawal dialogs (frmSuprimento, frmSangria) on a virtual 1024x768 display.
# Usage: scripts/screenshot-movimento.sh [output-folder]
# Needs a build with the tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and xvfb-run
# (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
mkdir -p "$SAIDA"

# The windows are drawn by the real X platform plugin, not the offscreen one the tests use.
for programa in test_ecf test_sale; do
  caminho="$RAIZ/$BUILD_DIR/tests/$programa"
  [ -x "$caminho" ] || continue
  xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb LUMIVO_TELAS="$SAIDA" \
    "$caminho" --gtest_filter='*.Telas' >/dev/null
done
ls "$SAIDA"/Frm_Horario_Ver_Yanco.png "$SAIDA"/frm*.png 2>/dev/null
