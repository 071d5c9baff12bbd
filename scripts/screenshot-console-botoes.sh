#!/usr/bin/env bash
# The console with its picture buttons enabled and locked: console-liberado.png, console-bloqueado.png.
# Usage: scripts/screenshot-console-botoes.sh [output-folder]
exec "$(dirname "$0")/screenshot-teste.sh" 'Form2Janela.Telas' LUMIVO_TELAS_CONSOLE "$@"
