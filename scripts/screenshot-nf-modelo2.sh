#!/usr/bin/env bash
# Takes pictures of the model-2 windows on a virtual 1024x768 display: the invoice window (Frm_NF2)
# with two items, its item window (Frm_NF2_Prod) with a product found, the query window
# (Frm_Consulta_Consumidor) and the day-summary window (Frm_Consumidor) in edit mode and with "SIM"
# chosen. The invoice windows work on the server: without LUMIVO_PG_PORT (scripts/test.sh sets it)
# a throw-away PostgreSQL server is started for the run and stopped after it.
# Usage: scripts/screenshot-nf-modelo2.sh [output-folder]
# Needs a build with the model-2 tests (scripts/build.sh; LUMIVO_BUILD_DIR picks the folder),
# xvfb-run and PostgreSQL (scripts/setup.sh installs them). Prints the pictures written.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="$RAIZ/$BUILD_DIR/tests/test_nfmodel2"
exige_programa "$PROGRAMA"
ANTES="$(mktemp)"
if [ -z "${LUMIVO_PG_PORT:-}" ]; then
  source scripts/servidor-pg.sh
  trap 'para_servidores; rm -f "$ANTES"' EXIT
  inicia_servidor_principal -c fsync=off
else
  trap 'rm -f "$ANTES"' EXIT
fi
na_tela 1024x768 LUMIVO_TELAS_NF2="$SAIDA" "$PROGRAMA" \
  --gtest_filter='JanelasNF2.Fotografias:Frm_NF2Janela.Fotografias' >/dev/null
find "$SAIDA" -maxdepth 1 -name '*.png' -newer "$ANTES" | sort
