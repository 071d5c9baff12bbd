#!/usr/bin/env bash
# Takes pictures of the adjustment dialogs (frmDescontoSubTotal, frmAcrescimoSubTotal,
# frmDescontoItem, frmAcrescimoItem), the customer search frmMostraClientes (when the test
# server is configured: LUMIVO_PG_* as scripts/test.sh sets them) and frmCliTemp on a 1024x768
# virtual display.
# Usage: scripts/screenshot-ajustes.sh [output-folder]
# Needs a build with the sale tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and
# xvfb-run (scripts/setup.sh installs it). Writes ajustes-<window>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
PROGRAMA="${LUMIVO_TESTE_VENDA:-$RAIZ/$BUILD_DIR/tests/test_sale}"
[ -x "$PROGRAMA" ] || { echo "Programa de testes não encontrado: $PROGRAMA (rode scripts/build.sh)" >&2; exit 1; }
mkdir -p "$SAIDA"

# The windows are drawn by the real X platform plugin, not the offscreen one the tests use.
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" env QT_QPA_PLATFORM=xcb LUMIVO_TELAS_AJUSTES="$SAIDA" \
  "$PROGRAMA" --gtest_filter='JanelasAjuste.Fotografias' >/dev/null
ls "$SAIDA"/ajustes-*.png
