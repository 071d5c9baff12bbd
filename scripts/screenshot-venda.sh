#!/usr/bin/env bash
# Takes pictures of the sale screen on virtual displays of 1024x768 and 1280x1024: the design in
# use, the inverted arrangement (F11), the fixed layouts 11 and 12 and the wait banner.
# Usage: scripts/screenshot-venda.sh [output-folder]
# Needs a build with the sale tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Writes venda-<picture>-<width>x<height>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
PROGRAMA="${LUMIVO_TESTE_VENDA:-$RAIZ/$BUILD_DIR/tests/test_sale}"
[ -x "$PROGRAMA" ] || { echo "Programa de testes não encontrado: $PROGRAMA (rode scripts/build.sh)" >&2; exit 1; }
mkdir -p "$SAIDA"

# The screen is drawn by the real X platform plugin, not the offscreen one the tests use.
for tela in 1024x768 1280x1024; do
  xvfb-run -a -s "-screen 0 ${tela}x24 -dpi 96" env QT_QPA_PLATFORM=xcb LUMIVO_TELAS_VENDA="$SAIDA" \
    "$PROGRAMA" --gtest_filter='TelasVenda.Fotografias' >/dev/null
done
ls "$SAIDA"/venda-*.png
