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
# A benchmark that fails (an error it reports, or a program that stops) is a row that says so; the
# rows of the others still print, and the script then exits non-zero. Each program's output (its
# JSON and console text) is kept in the folder the script names at the end (LUMIVO_BENCH_SAIDA, by
# default build/bench-saida/<date and time>).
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

# Other builds compile the benchmarks without optimisation (bench/CMakeLists.txt): here they get
# the build type's flags.
if [ -f "$BUILD_DIR/build.ninja" ]; then
  cmake -B "$BUILD_DIR" -DLUMIVO_BENCH_OTIMIZADO=ON >/dev/null
fi
LUMIVO_ALVOS="${PROGRAMAS[*]}" bash scripts/build.sh -DLUMIVO_BENCH_OTIMIZADO=ON

SAIDA="${LUMIVO_BENCH_SAIDA:-$BUILD_DIR/bench-saida/$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$SAIDA"
SAIDA="$(cd "$SAIDA" && pwd)"
source scripts/servidor-pg.sh
trap para_servidores EXIT INT TERM
inicia_servidor_principal
export QT_QPA_PLATFORM=offscreen

FALHAS=0
for nome in "${PROGRAMAS[@]}"; do
  echo "== $nome" >&2
  codigo=0
  "$RAIZ/$BUILD_DIR/bench/$nome" --benchmark_repetitions="$REPETICOES" \
    --benchmark_report_aggregates_only=true --benchmark_out="$SAIDA/$nome.json" \
    --benchmark_out_format=json >"$SAIDA/$nome.txt" 2>&1 || codigo=$?
  echo "$codigo" >"$SAIDA/$nome.codigo"
  if [ "$codigo" -ne 0 ]; then
    echo "$nome falhou (código $codigo):" >&2
    # Its benchmarks that never ran get rows of their own.
    "$RAIZ/$BUILD_DIR/bench/$nome" --benchmark_list_tests >"$SAIDA/$nome.lista" 2>/dev/null || true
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

def lidos(arquivo):
    """The runs of a program's JSON; of a program that stopped halfway, the runs it finished."""
    if not os.path.exists(arquivo):
        return []
    with open(arquivo, encoding="utf-8", errors="replace") as f:
        texto = f.read()
    try:
        return json.loads(texto).get("benchmarks", [])
    except ValueError:
        pass
    inicio = texto.find('"benchmarks"')
    inicio = texto.find("[", inicio) + 1 if inicio >= 0 else -1
    runs, leitor = [], json.JSONDecoder()
    while inicio > 0:
        while inicio < len(texto) and texto[inicio] in " \t\r\n,":
            inicio += 1
        try:
            b, inicio = leitor.raw_decode(texto, inicio)
        except ValueError:
            break
        runs.append(b)
    return runs

def motivo(programa):
    """Why a program stopped: its exit status and the last line it wrote."""
    try:
        with open(os.path.join(pasta, programa + ".codigo")) as f:
            codigo = int(f.read().strip() or 0)
    except (OSError, ValueError):
        codigo = None
    try:
        with open(os.path.join(pasta, programa + ".txt"), encoding="utf-8", errors="replace") as f:
            ultima = next((l.strip() for l in reversed(f.read().splitlines()) if l.strip()), "")
    except OSError:
        ultima = ""
    if codigo == 0:
        return None
    rotulo = "não rodou" if codigo is None else f"saiu com {codigo}" if codigo < 128 else f"abortou, sinal {codigo - 128}"
    return f"{rotulo}: {ultima[:100]}" if ultima else rotulo

for programa in programas:
    runs = lidos(os.path.join(pasta, programa + ".json"))
    falha = motivo(programa)
    if falha or not runs:
        # Its finished rows still print, below a row that says it stopped.
        linhas.append((programa, "-", "-", "-", "-", "MISS (" + (falha or "nenhum resultado") + ")"))
        perdeu = True
    com_erro = set()
    for b in runs:
        if b.get("aggregate_name", "median") != "median":
            continue
        nome = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            # Each repetition of a benchmark that errors reports it: one row says it.
            if nome not in com_erro:
                com_erro.add(nome)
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
            if valor is None:
                # A target whose figure the benchmark never gives is a fault of the benchmark.
                veredito = f"MISS (sem o contador {medida})"
            elif valor > limite and not veredito:
                veredito = "MISS"
        if alvos and not veredito:
            veredito = "ok"
        perdeu = perdeu or veredito.startswith("MISS")
        linhas.append((nome, mediana, p99, memoria, "; ".join(alvos), veredito))

    # The benchmarks a program that stopped never ran.
    feitos = {b.get("run_name", b.get("name")) for b in runs}
    try:
        with open(os.path.join(pasta, programa + ".lista")) as f:
            for nome in (l.strip() for l in f):
                if nome and nome not in feitos:
                    linhas.append((nome, "-", "-", "-", "-", "MISS (não rodou: o programa parou antes)"))
    except OSError:
        pass

cab = ("benchmark", "median", "p99", "memory", "target", "verdict")
larg = [max(len(str(l[i])) for l in linhas + [cab]) for i in range(len(cab))]
for l in [cab, tuple("-" * n for n in larg)] + linhas:
    print("  ".join(str(c).ljust(n) for c, n in zip(l, larg)).rstrip())
sys.exit(1 if perdeu else 0)
PY
echo "Saídas de cada benchmark: $SAIDA"
exit "$FALHAS"
