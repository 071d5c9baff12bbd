#!/usr/bin/env bash
# Builds the benchmarks under bench/, runs each one (with a throw-away PostgreSQL server for those
# that need it) and prints one table: benchmark, median, p99, memory, target and verdict.
#
# A benchmark states its targets as counters beside its code: a counter "alvo_X" is met when the
# counter X is not above it, and "alvo_tempo" when the median wall time (in the benchmark's own
# unit) is not above it. The median is the benchmark's counter whose name starts with "p50" when it
# times each step itself, else the median wall time; p99 its counter starting with "p99", memory
# its counter "memoria_MB". Medians are over LUMIVO_BENCH_REPETICOES repetitions (3 by default).
#
#   bash scripts/bench.sh                  every benchmark
#   bash scripts/bench.sh 'nfce|Cursor'    the benchmark programs whose name matches
# Pin it as the other scripts: taskset -c 2-7 bash scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
FILTRO="${1:-.}"
REPETICOES="${LUMIVO_BENCH_REPETICOES:-3}"
BUILD_DIR="${LUMIVO_BUILD_DIR:-build}"

PROGRAMAS=()
for fonte in bench/*.cpp; do
  nome="$(basename "$fonte" .cpp)"
  if [[ "$nome" =~ $FILTRO ]]; then PROGRAMAS+=("$nome"); fi
done
if [ "${#PROGRAMAS[@]}" -eq 0 ]; then
  echo "Nenhum benchmark corresponde a '$FILTRO'." >&2
  exit 1
fi

LUMIVO_ALVOS="${PROGRAMAS[*]}" bash scripts/build.sh

SAIDA="$(mktemp -d /tmp/lumivo-bench.XXXXXX)"
source scripts/servidor-pg.sh
parar() {
  para_servidores
  rm -rf "$SAIDA"
}
trap parar EXIT INT TERM
inicia_servidor_principal
export QT_QPA_PLATFORM=offscreen

FALHAS=0
for nome in "${PROGRAMAS[@]}"; do
  echo "== $nome" >&2
  if ! "$RAIZ/$BUILD_DIR/bench/$nome" --benchmark_repetitions="$REPETICOES" \
      --benchmark_report_aggregates_only=true --benchmark_out="$SAIDA/$nome.json" \
      --benchmark_out_format=json >"$SAIDA/$nome.txt" 2>&1; then
    echo "$nome falhou:" >&2
    tail -n 20 "$SAIDA/$nome.txt" >&2
    FALHAS=1
  fi
done

echo "Carga da máquina: $(uptime)"
python3 - "$SAIDA" "${PROGRAMAS[@]}" <<'PY' || FALHAS=1
import json, os, sys

pasta, programas = sys.argv[1], sys.argv[2:]
linhas, perdeu = [], False

def numero(v):
    return f"{v:.3g}" if abs(v) < 1000 else f"{v:.0f}"

for programa in programas:
    arquivo = os.path.join(pasta, programa + ".json")
    if not os.path.exists(arquivo) or os.path.getsize(arquivo) == 0:
        linhas.append((programa, "-", "-", "-", "-", "MISS (não rodou)"))
        perdeu = True
        continue
    with open(arquivo) as f:
        dados = json.load(f)
    for b in dados.get("benchmarks", []):
        if b.get("aggregate_name", "median") != "median":
            continue
        nome = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            linhas.append((nome, "-", "-", "-", "-", "MISS (" + b.get("error_message", "erro") + ")"))
            perdeu = True
            continue
        unidade = b.get("time_unit", "ns")
        contadores = {k: v for k, v in b.items() if isinstance(v, (int, float)) and not isinstance(v, bool)}
        # A benchmark that times each step itself gives its median as a counter "p50..."; the
        # wall time of its loop is then no per-step figure.
        mediana = next((f"{numero(v)} ({k})" for k, v in contadores.items() if k.startswith("p50")),
                       f"{numero(b['real_time'])} {unidade}")
        p99 = next((f"{numero(v)} ({k})" for k, v in contadores.items() if k.startswith("p99")), "")
        memoria = f"{numero(contadores['memoria_MB'])} MB" if "memoria_MB" in contadores else ""
        alvos, veredito = [], ""
        for k, limite in sorted(contadores.items()):
            if not k.startswith("alvo_"):
                continue
            medida = k[len("alvo_"):]
            valor = b["real_time"] if medida == "tempo" else contadores.get(medida)
            rotulo = f"{medida} ≤ {numero(limite)}" + (f" {unidade}" if medida == "tempo" else "")
            alvos.append(rotulo)
            if valor is None or valor > limite:
                veredito = "MISS"
        if alvos and not veredito:
            veredito = "ok"
        perdeu = perdeu or veredito == "MISS"
        linhas.append((nome, mediana, p99, memoria, "; ".join(alvos), veredito))

cab = ("benchmark", "median", "p99", "memory", "target", "verdict")
larg = [max(len(str(l[i])) for l in linhas + [cab]) for i in range(len(cab))]
for l in [cab, tuple("-" * n for n in larg)] + linhas:
    print("  ".join(str(c).ljust(n) for c, n in zip(l, larg)).rstrip())
sys.exit(1 if perdeu else 0)
PY
exit "$FALHAS"
