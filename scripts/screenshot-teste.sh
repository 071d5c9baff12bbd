#!/usr/bin/env bash
# Takes the pictures a window test writes when asked to, on a virtual 1024x768 display drawn by
# the real X platform plugin. Usage: scripts/screenshot-teste.sh FILTRO VARIAVEL [output-folder]
#   FILTRO   the gtest filter of the picture test (for example 'PrimeiraExecucaoTest.Telas')
#   VARIAVEL the environment variable that names the output folder to that test
# Needs a build with the console tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Prints the pictures written.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
FILTRO="$1"
VARIAVEL="$2"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${3:-$RAIZ/$BUILD_DIR}")"
PROGRAMA="${LUMIVO_TESTE_CONSOLE:-$RAIZ/$BUILD_DIR/tests/test_console}"
[ -x "$PROGRAMA" ] || { echo "Programa de testes não encontrado: $PROGRAMA (rode scripts/build.sh)" >&2; exit 1; }
mkdir -p "$SAIDA"
ANTES="$(mktemp)"
trap 'rm -f "$ANTES"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$VARIAVEL=$SAIDA" \
  "$PROGRAMA" --gtest_filter="$FILTRO" >/dev/null
find "$SAIDA" -maxdepth 1 -name '*.png' -newer "$ANTES" | sort
