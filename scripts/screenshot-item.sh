#!/usr/bin/env bash
# Takes pictures of the item road's dialogs on a virtual display of 1024x768: the fuel dialog
# frmValorPosto (a value typed) and the salesperson dialog Frm_Vendedor.
# Usage: scripts/screenshot-item.sh [output-folder]
# Needs a build with the sale tests (scripts/build.sh) and xvfb-run (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
PROGRAMA="$RAIZ/$BUILD_DIR/tests/test_sale"
[ -x "$PROGRAMA" ] || { echo "Programa de testes não encontrado: $PROGRAMA (rode scripts/build.sh)" >&2; exit 1; }
mkdir -p "$SAIDA"
# The windows are drawn by the real X platform plugin, not the offscreen one the tests use.
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" env QT_QPA_PLATFORM=xcb LUMIVO_TELAS="$SAIDA" \
  "$PROGRAMA" --gtest_filter='ItemVendaJanelas.Telas' >/dev/null
ls "$SAIDA"/frmValorPosto.png "$SAIDA"/Frm_Vendedor.png
