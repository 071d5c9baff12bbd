#!/usr/bin/env bash
# Takes the pictures a window test writes when asked to, on a virtual 1024x768 display drawn by
# the real X platform plugin. Usage: scripts/screenshot-teste.sh FILTRO VARIAVEL [output-folder]
#   FILTRO   the gtest filter of the picture test (for example 'PrimeiraExecucaoTest.Telas')
#   VARIAVEL the environment variable that names the output folder to that test
# Needs a build with the console tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Prints the pictures written.
set -euo pipefail
cd "$(dirname "$0")/.."
FILTRO="$1"
VARIAVEL="$2"
source scripts/xvfb-comum.sh "${3:-}"
PROGRAMA="${LUMIVO_TESTE_CONSOLE:-$RAIZ/$BUILD_DIR/tests/test_console}"
exige_programa "$PROGRAMA"
ANTES="$(mktemp)"
trap 'rm -f "$ANTES"' EXIT
na_tela 1024x768 "$VARIAVEL=$SAIDA" "$PROGRAMA" --gtest_filter="$FILTRO" >/dev/null
find "$SAIDA" -maxdepth 1 -name '*.png' -newer "$ANTES" | sort
