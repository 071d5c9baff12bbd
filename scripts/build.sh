#!/usr/bin/env bash
# Configures and builds with Ninja and ccache into build/ (or $LUMIVO_BUILD_DIR). LUMIVO_ALVOS
# names the targets to build (all of them when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"
TIPO="${LUMIVO_BUILD_TYPE:-RelWithDebInfo}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$TIPO" "$@"
fi
ALVOS=()
for alvo in ${LUMIVO_ALVOS:-}; do ALVOS+=(--target "$alvo"); done
# Several builds may share the machine: hold back new jobs while the load is high. Not in CI: the
# load is the whole machine's, and CI's cores are its own (nproc counts only those), so on a
# busy machine the limit would leave it one job at a time.
# LUMIVO_JOBS chooses how many jobs the build runs (every core when unset).
JOBS="${LUMIVO_JOBS:-$(nproc)}"
LIMITE=(-l "$(( JOBS + 2 ))")
if [ "${CI:-}" = true ]; then LIMITE=(); fi
cmake --build "$BUILD_DIR" --parallel "$JOBS" "${ALVOS[@]}" -- "${LIMITE[@]}"
