#!/usr/bin/env bash
# Takes pictures of the fiscal reading dialog (Frm_Tp_Fiscal1) and of the MFD dialog
# (Frm_Tp_Fiscal2) for the MP-2000 and MP-2100 printers, on a virtual 1024x768 display.
# Usage: scripts/screenshot-leituras.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_fiscalmenu" \
  bash scripts/screenshot-teste.sh 'LeiturasMenuFiscal.Fotos' LUMIVO_FOTOS "$@"
