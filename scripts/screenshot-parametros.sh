#!/usr/bin/env bash
# Each tab of the terminal parameters dialog, filled from a throw-away data folder:
# parametros-aba0.png .. parametros-aba4.png. Usage: scripts/screenshot-parametros.sh [output-folder]
exec "$(dirname "$0")/screenshot-teste.sh" 'ParametrosTerminal.Telas' LUMIVO_TELAS_PARAMETROS "$@"
