#!/usr/bin/env bash
# Takes a picture of the console on a virtual 1024x768 display, with the program started on a
# throw-away data folder. Usage: scripts/screenshot-console.sh [output.png]
# Needs a build (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder) and xvfb-run and import
# (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh ""
ARQUIVO="$(realpath -m "${1:-$SAIDA/console-1024x768.png}")"
PROGRAMA="$RAIZ/$BUILD_DIR/src/lumivo"
exige_programa "$PROGRAMA"

DADOS="$(mktemp -d /tmp/lumivo-tela.XXXXXX)"
trap 'rm -rf "$DADOS"' EXIT

# Inside the virtual display: start the program, wait until its window is mapped, photograph the
# whole screen, then stop the program we started.
na_tela 1024x768 bash -c '
  set -eu
  "$1" --dados "$2" &
  pid=$!
  for _ in $(seq 1 50); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Lumivo"; then break; fi
    sleep 0.2
  done
  sleep 1
  import -window root "$3"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' _ "$PROGRAMA" "$DADOS" "$ARQUIVO"
echo "$ARQUIVO"
