# Sourced by the screenshot scripts from the repository root, with the output folder (or
# nothing) as its argument: RAIZ, BUILD_DIR (LUMIVO_BUILD_DIR, else build), SAIDA (that folder,
# else the build folder; made here), exige_programa and na_tela.
RAIZ="$(pwd)"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
SAIDA="$(realpath -m "${1:-$RAIZ/$BUILD_DIR}")"
mkdir -p "$SAIDA"

# Stops the script with a message when the program it photographs is not built.
exige_programa() {
  [ -x "$1" ] || { echo "Programa não encontrado: $1 (rode scripts/build.sh)" >&2; exit 1; }
}

# na_tela LARGURAxALTURA COMANDO...: runs the command on a virtual display of that size on a free
# display number, its windows drawn by the real X platform plugin rather than the offscreen one
# the tests use; the display goes away with the command.
na_tela() {
  local tela="$1"
  shift
  xvfb-run -a -s "-screen 0 ${tela}x24 -dpi 96" env QT_QPA_PLATFORM=xcb "$@"
}
