#!/usr/bin/env bash
# Takes pictures of the NFC-e service status window (Frm_NFCeStatus) on a virtual 1024x768
# display: with the Internet up and the simulator's service in operation while in contingency,
# and with the Internet down while on-line.
# Usage: scripts/screenshot-nfce-status.sh [output-folder]
# Needs a build with the tests (scripts/build.sh) and xvfb-run (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_nfce" \
  exec bash scripts/screenshot-teste.sh 'StatusNFCeTeste.Telas' LUMIVO_TELAS "$@"
