#!/usr/bin/env bash
# Installs what is needed, builds, makes a data folder with a fresh if.db (once) and starts the
# program on it: stand-alone mode, emulated fiscal printer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
DADOS="${LUMIVO_DADOS:-$(pwd)/dados}"
mkdir -p "$DADOS"
PROGRAMA="${LUMIVO_BUILD_DIR:-build}/src/lumivo"
if [ ! -f "$DADOS/if.db" ]; then
  cat db/local/*.sql | sqlite3 "$DADOS/if.db"
  echo "Banco local criado em $DADOS/if.db"
  # A fresh demonstration folder gets the four built-in accounts, so that someone can log in.
  # A real terminal has them set by its installer with: lumivo --dados PASTA --definir-conta CONTA
  for conta in caixa supervisor gerente suporte; do
    printf '%s\n%s\n' "$conta" "$conta" | "$PROGRAMA" --dados "$DADOS" --definir-conta "$conta" -platform offscreen
  done
  echo "Contas de demonstração: usuário e senha iguais ao nome da conta (caixa, supervisor, gerente, suporte)."
fi
# What comes with the program into the data folder (the NF-e schema package as Esquemas/).
cp -ru data/. "$DADOS/"
# The emulated printers keep their memory beside their libraries: a copy in the data folder.
mkdir -p "$DADOS/plataforma"
cp -u "${LUMIVO_BUILD_DIR:-build}"/platform/*.so "$DADOS/plataforma/"
exec "$PROGRAMA" --dados "$DADOS" --plataforma "$DADOS/plataforma" "$@"
