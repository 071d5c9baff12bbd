#!/usr/bin/env bash
# Takes pictures of the NFC-e query window (Frm_Consultas_NFCe), empty and after a search over
# a small set of notes, and of the number-voiding window (Frm_Inutilizar_NFCe), on a virtual
# 1024x768 display. The query window reads a server: a throw-away PostgreSQL is started here
# unless LUMIVO_PG_PORT names one.
# Usage: scripts/screenshot-consultas-nfce.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${LUMIVO_PG_PORT:-}" ]; then
  source scripts/servidor-pg.sh
  trap '"${COMO[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$PG_DIR"' EXIT
  PORTA="$(porta_livre)"
  "${COMO[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data" -U lumivo --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  "${COMO[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/pg.log" -w \
    -o "-p $PORTA -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
  export LUMIVO_PG_HOST=127.0.0.1 LUMIVO_PG_PORT="$PORTA" LUMIVO_PG_USER=lumivo
fi
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_nfce" \
  bash scripts/screenshot-teste.sh '*Telas*:-StatusNFCeTeste.*' LUMIVO_TELAS "$@"
