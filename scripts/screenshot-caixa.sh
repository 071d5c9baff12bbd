#!/usr/bin/env bash
# Pictures of the NFC-e cash reports as printed: the turn report at opening and at closing
# (Dtr_InicioDia) and a float voucher (Dtr_Movimento), drawn to PDF and rendered to PNG.
# Usage: scripts/screenshot-caixa.sh [output-folder]
# Needs a build with the tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and pdftoppm.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
mkdir -p "$SAIDA"
QT_QPA_PLATFORM=offscreen LUMIVO_TELAS="$SAIDA" "$RAIZ/$BUILD_DIR/tests/test_nfce" --gtest_filter='Turno.Telas' >/dev/null
for pdf in "$SAIDA"/Dtr_InicioDia-abertura.pdf "$SAIDA"/Dtr_Movimento.pdf "$SAIDA"/Dtr_InicioDia-fechamento.pdf; do
  pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$pdf" "${pdf%.pdf}"
  ls "${pdf%.pdf}.png"
done
