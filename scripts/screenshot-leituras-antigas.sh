#!/usr/bin/env bash
# Takes pictures of the older readings windows (frmMostraParametros, frmLeituraX on a Yanco and a
# Bematech printer and on an NCR printer simulator after a day's sales, frmMemoriaFiscal,
# frmImpMF) and of the Z-reduction viewer (Frm_RZ), on a virtual 1024x768 display.
# Usage: scripts/screenshot-leituras-antigas.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_fiscalmenu" \
  bash scripts/screenshot-teste.sh 'LeiturasAntigas*.Telas' LUMIVO_TELAS "$@"
bash scripts/screenshot-teste.sh 'LeituraXNCR.*' LUMIVO_TELAS "$@"
