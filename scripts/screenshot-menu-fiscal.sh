#!/usr/bin/env bash
# Takes pictures of the fiscal menu (Frm_MenuFiscal): as it opens and with its wait banner across
# the buttons, on a virtual 1024x768 display.
# Usage: scripts/screenshot-menu-fiscal.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_fiscalmenu" \
  bash scripts/screenshot-teste.sh 'MenuFiscal.Fotos' LUMIVO_FOTOS "$@"
