#!/usr/bin/env bash
# Takes a picture of each tab of the terminal parameters dialog on a virtual 1024x768 display,
# filled from a throw-away data folder. Usage: scripts/screenshot-parametros.sh [output-folder]
# Needs a build with the console tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Writes parametros-aba0.png .. parametros-aba4.png.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
PROGRAMA="${LUMIVO_TESTE_CONSOLE:-$RAIZ/$BUILD_DIR/tests/test_console}"
[ -x "$PROGRAMA" ] || { echo "Programa de testes não encontrado: $PROGRAMA (rode scripts/build.sh)" >&2; exit 1; }
mkdir -p "$SAIDA"

# The dialog is drawn by the real X platform plugin, not the offscreen one the tests use.
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb LUMIVO_TELAS_PARAMETROS="$SAIDA" \
  "$PROGRAMA" --gtest_filter='ParametrosTerminal.Telas' >/dev/null
ls "$SAIDA"/parametros-aba*.png
