#!/usr/bin/env bash
# Runs the whole suite several times in a row held to two cores while busy loops keep other
# cores loaded, as on a shared CI machine, and lists every test that failed in any run. A test
# that passes here does not depend on timing.
#
#   bash scripts/estresse.sh [ctest args]
#
# ESTRESSE_RODADAS (3) runs; ESTRESSE_CPUS (0,1) the cores of ctest, the tests and their
# PostgreSQL servers; ESTRESSE_CPUS_CARGA (2,3,4,5) the cores of the busy loops, ESTRESSE_LACOS
# how many (one a core listed when unset; more are dealt round the cores). The build
# runs first, on every core; each run then starts fresh servers as scripts/test.sh does. The
# output and the failed tests of each run are kept in build/estresse/. Exits non-zero when any
# test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
RODADAS="${ESTRESSE_RODADAS:-3}"
CPUS="${ESTRESSE_CPUS:-0,1}"
CPUS_CARGA="${ESTRESSE_CPUS_CARGA:-2,3,4,5}"
BUILD_DIR="$(cd "$RAIZ" && mkdir -p "${LUMIVO_BUILD_DIR:-build}" && cd "${LUMIVO_BUILD_DIR:-build}" && pwd)"

bash scripts/setup.sh
bash scripts/build.sh

SAIDA="$BUILD_DIR/estresse"
rm -rf "$SAIDA"
mkdir -p "$SAIDA"

CARGA=()
para_carga() {
  local p
  for p in "${CARGA[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${CARGA[@]}"; do wait "$p" 2>/dev/null || true; done
  CARGA=()
}
trap para_carga EXIT INT TERM
IFS=',' read -r -a nucleos <<<"$CPUS_CARGA"
LACOS="${ESTRESSE_LACOS:-${#nucleos[@]}}"
for ((i = 0; i < LACOS; i++)); do
  taskset -c "${nucleos[i % ${#nucleos[@]}]}" bash -c 'while :; do :; done' &
  CARGA+=($!)
done
echo "Carga: ${#CARGA[@]} laços ocupados (núcleos $CPUS_CARGA); suíte nos núcleos $CPUS, $RODADAS rodadas"

# One run: fresh servers and ctest, all of it held to the suite's cores.
rodada() {
  taskset -pc "$CPUS" "$BASHPID" >/dev/null
  source "$RAIZ/scripts/servidor-pg.sh"
  trap para_servidores EXIT
  inicia_servidores_teste
  cd "$BUILD_DIR"
  rm -f Testing/Temporary/LastTestsFailed.log
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
}

falhou=0
for n in $(seq 1 "$RODADAS"); do
  inicio=$(date +%s)
  rc=0
  (rodada "$@") >"$SAIDA/rodada-$n.log" 2>&1 || rc=$?
  fim=$(date +%s)
  : >"$SAIDA/rodada-$n.falhas"
  if [ -f "$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" ]; then
    cut -d: -f2- "$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" >"$SAIDA/rodada-$n.falhas"
  elif [ "$rc" -ne 0 ]; then
    echo "(a rodada terminou com código $rc sem lista de falhas: veja rodada-$n.log)" >"$SAIDA/rodada-$n.falhas"
  fi
  resumo=$(grep -E "tests passed|tests failed" "$SAIDA/rodada-$n.log" | tail -n 1 || true)
  echo "Rodada $n: $((fim - inicio)) s, $(wc -l <"$SAIDA/rodada-$n.falhas") falha(s). $resumo"
  [ -s "$SAIDA/rodada-$n.falhas" ] && falhou=1
done
para_carga

echo
if [ "$falhou" -eq 0 ]; then
  echo "Nenhum teste falhou em $RODADAS rodadas."
  exit 0
fi
echo "Testes que falharam (rodadas em que falharam):"
for n in $(seq 1 "$RODADAS"); do
  sed "s/\$/\t$n/" "$SAIDA/rodada-$n.falhas"
done | awk -F'\t' '{r[$1] = r[$1] (r[$1] ? "," : "") $2} END {for (t in r) printf "  %s  [%s]\n", t, r[t]}' | sort
echo "Saídas em $SAIDA/"
exit 1
