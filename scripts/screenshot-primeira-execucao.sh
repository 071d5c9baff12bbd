#!/usr/bin/env bash
# Takes a picture of the first-run window (Frm_PortaCOM) in printer mode and in NFC-e mode on a
# virtual 1024x768 display. Usage: scripts/screenshot-primeira-execucao.sh [output-folder]
# Needs a build with the console tests (scripts/build.sh) and xvfb-run (scripts/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
PROGRAMA="${LUMIVO_TESTE_CONSOLE:-$RAIZ/$BUILD_DIR/tests/test_console}"
[ -x "$PROGRAMA" ] || { echo "Programa de testes não encontrado: $PROGRAMA (rode scripts/build.sh)" >&2; exit 1; }
mkdir -p "$SAIDA"
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb LUMIVO_TELAS_PRIMEIRA="$SAIDA" \
  "$PROGRAMA" --gtest_filter='PrimeiraExecucaoTest.Telas' >/dev/null
ls "$SAIDA"/primeira-*.png
