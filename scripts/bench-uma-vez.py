#!/usr/bin/env python3
"""Runs one benchmark program once, each benchmark with the fewest iterations it allows, and fails
when the program stops or any benchmark reports an error. A benchmark that asks for a least
running time gets the least there is (LUMIVO_BENCH_UMA_VEZ, bench::tempoMinimo). The suite runs every benchmark so
(bench/CMakeLists.txt): its figures, of an unoptimised build on a shared machine, are not judged,
but a benchmark that can no longer run fails the suite instead of a row of scripts/bench.sh.

    bench-uma-vez.py PROGRAMA
"""
import json
import os
import subprocess
import sys
import tempfile


def main(programa):
    with tempfile.TemporaryDirectory() as pasta:
        saida = os.path.join(pasta, "saida.json")
        env = dict(os.environ, LUMIVO_BENCH_UMA_VEZ="1")
        r = subprocess.run([programa, "--benchmark_min_time=0", "--benchmark_repetitions=1",
                            f"--benchmark_out={saida}", "--benchmark_out_format=json"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace", env=env)
        print(r.stdout[-4000:])
        if r.returncode != 0:
            print(f"{os.path.basename(programa)} saiu com {r.returncode}")
            return 1
        if not os.path.exists(saida):
            # A program that needs the test server says so and runs nothing without it.
            print("nenhum benchmark rodou")
            return 0
        with open(saida, encoding="utf-8") as f:
            runs = json.load(f).get("benchmarks", [])
        erros = [(b.get("run_name", b.get("name")), b.get("error_message", "erro"))
                 for b in runs if b.get("error_occurred")]
        for nome, msg in erros:
            print(f"{nome}: {msg}")
        print(f"{len(runs) - len(erros)} benchmarks rodaram, {len(erros)} com erro")
        return 1 if erros or not runs else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
