#!/usr/bin/env bash
# Installs what is needed, builds, makes a data folder with a fresh if.db (once) and starts the
# program on it: stand-alone mode, emulated fiscal printer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only the program and the printer stand-ins: the tests and benchmarks are not needed to run it.
LUMIVO_ALVOS="lumivo BemaFI32 Daruma32" bash scripts/build.sh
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
  # The installer records the PAF-ECF report number; without it every start warns.
  sqlite3 "$DADOS/if.db" "UPDATE PARAMETROS SET VALOR = 'DEMONSTRACAO' WHERE DESCRICAO = 'NLaudo' AND VALOR IS NULL"
fi
# What comes with the program into the data folder: the NF-e schema package as Esquemas/ and the
# NFC-e server lists for the installer to fill (-u keeps a filled list that is newer).
cp -ru data/. "$DADOS/"
# The emulated printers keep their memory beside their libraries: a copy in the data folder.
mkdir -p "$DADOS/plataforma"
cp -u "${LUMIVO_BUILD_DIR:-build}"/platform/*.so "$DADOS/plataforma/"
# The Bematech library's settings file, as its installer leaves it in the Windows system folder
# (C:\Windows\System32 maps under C/ in the data folder): registration writes the port into it.
SISTEMA="$DADOS/C/Windows/System32"
mkdir -p "$SISTEMA"
if [ ! -f "$SISTEMA/BemaFI32.ini" ]; then
  printf '[Sistema]\r\nPorta=COM1\r\nPath=C:\\\r\n[MFD]\r\nImpressora=1\r\nStatusErro=1\r\n' > "$SISTEMA/BemaFI32.ini"
fi
exec "$PROGRAMA" --dados "$DADOS" --plataforma "$DADOS/plataforma" "$@"
