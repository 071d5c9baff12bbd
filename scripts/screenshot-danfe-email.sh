#!/usr/bin/env bash
# Takes a picture of the NFC-e e-mail address dialog (Frm_Danfe_Email) on a virtual 1024x768
# display, with a stored address in its box.
# Usage: scripts/screenshot-danfe-email.sh [output-folder]
# Needs a build with the tests (scripts/build.sh) and xvfb-run (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_nfce" \
  exec bash scripts/screenshot-teste.sh 'Frm_Danfe_EmailTeste.*' LUMIVO_TELAS "$@"
