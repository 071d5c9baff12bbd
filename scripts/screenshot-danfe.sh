#!/usr/bin/env bash
# Renders the DANFE NFC-e of an authorised, a homologation and a contingency note (and the one
# printed through the system printer) as PNG pages at 300 dpi, for a look.
# Usage: scripts/screenshot-danfe.sh [output-folder]. Needs a build with the NFC-e tests.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$BUILD_DIR/danfe}")"
mkdir -p "$SAIDA"
QT_QPA_PLATFORM=offscreen LUMIVO_DANFE_PNG="$SAIDA" "$BUILD_DIR/tests/test_nfce" \
  --gtest_filter='DanfeEmailTeste.PdfDe*:DanfeEmailTeste.ImprimeDanfe*' >/dev/null
ls "$SAIDA"/*.png
