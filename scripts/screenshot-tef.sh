#!/usr/bin/env bash
# Takes pictures of the card-payment windows on a virtual display of 1024x768: the network choice
# Frm_Tipo_Tef (TecBan and dial-up enabled, the dial-up option chosen) and the card-sale
# cancellation frmCancelaVendaCartao (a sale's data typed).
# Usage: scripts/screenshot-tef.sh [output-folder]
# Needs a build with the TEF tests (scripts/build.sh) and xvfb-run (scripts/setup.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="$RAIZ/$BUILD_DIR/tests/test_tef"
exige_programa "$PROGRAMA"
na_tela 1024x768 LUMIVO_TELAS="$SAIDA" \
  "$PROGRAMA" --gtest_filter='TelasTef.Fotografias' >/dev/null
ls "$SAIDA"/Frm_Tipo_Tef.png "$SAIDA"/frmCancelaVendaCartao.png
