#!/usr/bin/env bash
# Takes pictures of the sale keys' windows on a 1024x768 virtual display: the sale screen in the
# middle of a sale, the payment dialog (frmFinalizadora), the change window (frmFechaCupom) and
# the key help (frmAjuda).
# Usage: scripts/screenshot-teclas.sh [output-folder]
# Needs a build with the sale tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Writes teclas-<picture>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="${LUMIVO_TESTE_VENDA:-$RAIZ/$BUILD_DIR/tests/test_sale}"
exige_programa "$PROGRAMA"
na_tela 1024x768 LUMIVO_TELAS_TECLAS="$SAIDA" \
  "$PROGRAMA" --gtest_filter='JanelasTeclas.Fotografias' >/dev/null
ls "$SAIDA"/teclas-*.png
