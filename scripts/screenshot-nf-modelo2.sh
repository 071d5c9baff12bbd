#!/usr/bin/env bash
# Takes pictures of the model-2 query window (Frm_Consulta_Consumidor) and of the day-summary
# window (Frm_Consumidor) in edit mode and with "SIM" chosen, on a virtual 1024x768 display.
# Usage: scripts/screenshot-nf-modelo2.sh [output-folder]
# Needs a build with the model-2 tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Prints the pictures written.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="$RAIZ/$BUILD_DIR/tests/test_nfmodel2"
exige_programa "$PROGRAMA"
ANTES="$(mktemp)"
trap 'rm -f "$ANTES"' EXIT
na_tela 1024x768 LUMIVO_TELAS_NF2="$SAIDA" "$PROGRAMA" --gtest_filter='JanelasNF2.Fotografias' >/dev/null
find "$SAIDA" -maxdepth 1 -name '*.png' -newer "$ANTES" | sort
