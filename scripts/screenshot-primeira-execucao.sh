#!/usr/bin/env bash
# The first-run window (Frm_PortaCOM) in printer mode and in NFC-e mode: primeira-*.png.
# Usage: scripts/screenshot-primeira-execucao.sh [output-folder]
exec "$(dirname "$0")/screenshot-teste.sh" 'PrimeiraExecucaoTest.Telas' LUMIVO_TELAS_PRIMEIRA "$@"
