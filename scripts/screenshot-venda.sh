#!/usr/bin/env bash
# Takes pictures of the sale screen on virtual displays of 1024x768 and 1280x1024: the design in
# use, the inverted arrangement (F11), the fixed layouts 11 and 12 and the wait banner.
# Usage: scripts/screenshot-venda.sh [output-folder]
# Needs a build with the sale tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Writes venda-<picture>-<width>x<height>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="${LUMIVO_TESTE_VENDA:-$RAIZ/$BUILD_DIR/tests/test_sale}"
exige_programa "$PROGRAMA"
for tela in 1024x768 1280x1024; do
  na_tela "$tela" LUMIVO_TELAS_VENDA="$SAIDA" \
    "$PROGRAMA" --gtest_filter='TelasVenda.Fotografias' >/dev/null
done
ls "$SAIDA"/venda-*.png
