#!/usr/bin/env bash
# Takes pictures of the purchase windows (the invoice window Frm_Entrada with a stored header and
# its items) on a virtual 1024x768 display.
# Usage: scripts/screenshot-compras.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_purchases" \
  bash scripts/screenshot-teste.sh '*Telas*' LUMIVO_TELAS_COMPRAS "$@"
