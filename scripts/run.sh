#!/usr/bin/env bash
# Installs what is needed, builds the program's targets, makes a demonstration data folder once
# (a fresh if.db with the installer's data: company, products, the printers' rate table, the
# built-in accounts and, when a technology is chosen, the fiscal device) and starts the program on
# it, stand-alone, with the peers of the chosen technology:
#   LUMIVO_TECNOLOGIA=BEMATECH|DARUMA|YANCO|NCR|NFCE bash scripts/run.sh [program options]
# Without LUMIVO_TECNOLOGIA a fresh folder gets no device and the first-run set-up opens, on the
# Bematech stand-in's settings. Every peer the script starts ends with the program.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"

TECNOLOGIA="${LUMIVO_TECNOLOGIA:-}"
case "$TECNOLOGIA" in
  ""|BEMATECH|DARUMA|YANCO|NCR|NFCE) ;;
  *) echo "LUMIVO_TECNOLOGIA: use BEMATECH, DARUMA, YANCO, NCR ou NFCE (recebido: $TECNOLOGIA)" >&2; exit 2 ;;
esac

bash scripts/setup.sh
# Only the program, the printer stand-ins and the chosen technology's peer: on a built tree Ninja
# answers at once.
BUILD="${LUMIVO_BUILD_DIR:-build}"
ALVOS="lumivo BemaFI32 Daruma32"
case "$TECNOLOGIA" in
  YANCO|NCR) ALVOS="$ALVOS simulador_serial" ;;
  NFCE) ALVOS="$ALVOS simulador_sefaz" ;;
esac
# Two runs at once (the run-path tests run in parallel) take turns at the build.
mkdir -p "$BUILD"
BUILD="$(cd "$BUILD" && pwd)"
flock "$BUILD/.run-build.lock" env LUMIVO_ALVOS="$ALVOS" LUMIVO_BUILD_DIR="$BUILD" bash scripts/build.sh
PROGRAMA="$BUILD/src/lumivo"
DADOS="${LUMIVO_DADOS:-$RAIZ/dados}"
mkdir -p "$DADOS"
DADOS="$(cd "$DADOS" && pwd)"
DEMO="$RAIZ/data/demonstracao"

if [ ! -f "$DADOS/if.db" ]; then
  # The schema, then what a shop's installer loads: company, rate table and products (into a new
  # file, which takes the name if.db once it holds them).
  rm -f "$DADOS/if.db.novo"
  cat db/local/*.sql "$DEMO/empresa.sql" "$DEMO/aliquotas.sql" "$DEMO/produtos.sql" | sqlite3 "$DADOS/if.db.novo"
  # The installer records the PAF-ECF report number; without it every start warns.
  sqlite3 "$DADOS/if.db.novo" "UPDATE PARAMETROS SET VALOR = 'DEMONSTRACAO' WHERE DESCRICAO = 'NLaudo' AND VALOR IS NULL"
  if [ -n "$TECNOLOGIA" ]; then
    # The installer registers the chosen device (the first-run set-up offers Bematech, Daruma and
    # NFC-e only; Yanco and NCR are used when the device row names them), with the model the
    # printer itself reports, the one its rows and fiscal files carry.
    case "$TECNOLOGIA" in
      BEMATECH) MARCA=BEMATECH; MODELO="MP-4200 TH FI II"; SERIE=BE091010100011234567; TIPO=ECF-IF ;;
      DARUMA) MARCA=DARUMA; MODELO="FS700"; SERIE=DR0911BR000000123456; TIPO=ECF-IF ;;
      YANCO) MARCA=YANCO; MODELO=YANCO; SERIE=YA0000000000000042; TIPO=ECF-IF ;;
      NCR) MARCA=NCR; MODELO=NCR; SERIE=NC0000000000000042; TIPO=ECF-IF ;;
      NFCE) MARCA=NFC-e; MODELO=NFC-e; SERIE=NFCE0001001; TIPO=NFC-e ;;
    esac
    # The values come from the list above, never from outside input.
    sqlite3 "$DADOS/if.db.novo" "INSERT INTO Tb_ECF (CodNacECF, Marca, PORTACOM, Modelo, Serie_IF, CX, LJ, MF_Adicional, Tp_ECF, Usuario, CNPJ, nCOO, nNFCe)
      VALUES ('$( [ "$TECNOLOGIA" = NFCE ] && echo 990001 || echo 123456 )', '$MARCA', 1, '$MODELO', '$SERIE', '001', '0001', '', '$TIPO', '01', '11222333000181', 0, 0)"
    echo "$TECNOLOGIA" > "$DADOS/tecnologia-demonstracao"
  fi
  mv "$DADOS/if.db.novo" "$DADOS/if.db"
  echo "Banco local criado em $DADOS/if.db"
  # A fresh demonstration folder gets the four built-in accounts, so that someone can log in.
  # A real terminal has them set by its installer with: lumivo --dados PASTA --definir-conta CONTA
  for conta in caixa supervisor gerente suporte; do
    printf '%s\n%s\n' "$conta" "$conta" | "$PROGRAMA" --dados "$DADOS" --definir-conta "$conta" -platform offscreen
  done
  echo "Contas de demonstração: usuário e senha iguais ao nome da conta (caixa, supervisor, gerente, suporte)."
  # The EAD key pair that signs the fiscal files (the Z's Movimento por ECF, the fiscal menu's
  # files): a throw-away pair made here, handed over through pipes only. A real terminal gets the
  # developer's pair from its installer with: lumivo --dados PASTA --definir-chave-ead
  openssl genrsa 1024 2>/dev/null | openssl rsa -noout -text 2>/dev/null | python3 -c '
import re, sys
texto = sys.stdin.read()
for campo in ("modulus", "privateExponent"):
    bloco = re.search(campo + r":\s*\n((?:\s+[0-9a-f:]+\n)+)", texto).group(1)
    print(re.sub(r"[^0-9a-f]", "", bloco).lstrip("0").upper().rjust(256, "0"))
' | "$PROGRAMA" --dados "$DADOS" --definir-chave-ead -platform offscreen
  if [ "$TECNOLOGIA" = NFCE ]; then
    source scripts/nfce-demonstracao.sh
    nfce_certificados "$DADOS/nfce-demonstracao"
    nfce_configuracao "$DADOS" "$PROGRAMA"
  fi
fi
# The folder keeps the technology it was made for: its device row names it.
if [ -f "$DADOS/tecnologia-demonstracao" ]; then
  FEITA="$(cat "$DADOS/tecnologia-demonstracao")"
  if [ -n "$TECNOLOGIA" ] && [ "$TECNOLOGIA" != "$FEITA" ]; then
    echo "A pasta $DADOS foi feita para $FEITA; para $TECNOLOGIA use outra pasta (LUMIVO_DADOS=...)." >&2
    exit 2
  fi
  TECNOLOGIA="$FEITA"
fi

# What comes with the program into the data folder: the NF-e schema package as Esquemas/ and the
# NFC-e server lists for the installer to fill (-u keeps a filled list that is newer).
cp -ru data/Esquemas "$DADOS/"
cp -u data/nfceServidoresHom.ini data/nfceServidoresProd.ini "$DADOS/"
# The emulated printers keep their memory beside their libraries: a copy in the data folder.
mkdir -p "$DADOS/plataforma"
cp -u "$BUILD"/platform/*.so "$DADOS/plataforma/"
# The Bematech library's settings file, as its installer leaves it in the Windows system folder
# (C:\Windows\System32 maps under C/ in the data folder): registration writes the port into it.
SISTEMA="$DADOS/C/Windows/System32"
mkdir -p "$SISTEMA"
if [ ! -f "$SISTEMA/BemaFI32.ini" ]; then
  printf '[Sistema]\r\nPorta=COM1\r\nPath=C:\\\r\n[MFD]\r\nImpressora=1\r\nStatusErro=1\r\n' > "$SISTEMA/BemaFI32.ini"
fi
# The emulated printers answer with the serial the device row holds, and print the company's
# header (name, address, CNPJ and IE from its record), as the installer programs a printer.
cliche_empresa() {
  sqlite3 -separator '' "$DADOS/if.db" "SELECT 'Cliche1=' || COALESCE(RS, ''), char(10),
      'Cliche2=' || TRIM(COALESCE(End_Sint, '') || ', ' || COALESCE(N_Sint, '') || ' - ' || COALESCE(Bairro, '')), char(10),
      'Cliche3=' || COALESCE(Cidade, '') || ' - ' || COALESCE(UF, ''), char(10),
      'Cliche4=CNPJ ' || substr(CNPJ, 1, 2) || '.' || substr(CNPJ, 3, 3) || '.' || substr(CNPJ, 6, 3) || '/' ||
        substr(CNPJ, 9, 4) || '-' || substr(CNPJ, 13, 2) || ' IE ' || COALESCE(IE, ''), char(10)
    FROM Tb_Usuario LIMIT 1"
}
ecf_ini() { # file, serial
  [ -f "$1" ] && return 0
  mkdir -p "$(dirname "$1")"
  { printf '[Identificacao]\n'; [ -n "$2" ] && printf 'NumeroSerie=%s\n' "$2"; cliche_empresa; } > "$1"
}
case "$TECNOLOGIA" in
  BEMATECH) ecf_ini "$DADOS/plataforma/BemaFI32-ecf.ini" BE091010100011234567 ;;
  DARUMA) ecf_ini "$DADOS/plataforma/Daruma32-ecf.ini" DR0911BR000000123456 ;;
  YANCO) ecf_ini "$DADOS/serial/memoria/Yanco-ecf.ini" "" ;;
  NCR) ecf_ini "$DADOS/serial/memoria/NCR-ecf.ini" "" ;;
esac

# The peers: each is started here and ended when the program ends, whichever way it ends.
# pares.pid lists those of the last run.
PARES=()
encerra_pares() {
  local pid
  for pid in "${PARES[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PARES[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap encerra_pares EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
anota_par() {
  PARES+=("$1")
  echo "$1" >> "$DADOS/pares.pid"
}
rm -f "$DADOS/pares.pid"

case "$TECNOLOGIA" in
  YANCO|NCR)
    # The serial printer: the simulator on one end of a pseudo-terminal pair, the program on the
    # other, which lumivo.ini names for the device row's port COM1.
    SERIAL="$DADOS/serial"
    mkdir -p "$SERIAL/memoria"
    rm -f "$SERIAL/ecf" "$SERIAL/simulador"
    socat pty,raw,echo=0,link="$SERIAL/ecf" pty,raw,echo=0,link="$SERIAL/simulador" &
    anota_par $!
    for _ in $(seq 1 100); do
      [ -e "$SERIAL/ecf" ] && [ -e "$SERIAL/simulador" ] && break
      sleep 0.05
    done
    [ -e "$SERIAL/simulador" ] || { echo "socat não criou os terminais" >&2; exit 1; }
    "$BUILD/tests/peers/simulador_serial" "$(echo "$TECNOLOGIA" | tr 'A-Z' 'a-z')" "$SERIAL/simulador" "$SERIAL/memoria" &
    anota_par $!
    if ! grep -q '^\[PORTAS\]' "$DADOS/lumivo.ini" 2>/dev/null; then
      printf '[PORTAS]\nCOM1=%s\n' "$SERIAL/ecf" >> "$DADOS/lumivo.ini"
    fi
    ;;
  NFCE)
    # The tax authority: its simulator on loopback, which the state's server list names.
    source scripts/nfce-demonstracao.sh
    mkdir -p "$DADOS/danfe"
    NFCE_PID=""
    nfce_simulador "$DADOS" "$BUILD" "$DADOS/Esquemas" || { [ -n "$NFCE_PID" ] && anota_par "$NFCE_PID"; exit 1; }
    anota_par "$NFCE_PID"
    ;;
esac

set +e
"$PROGRAMA" --dados "$DADOS" --plataforma "$DADOS/plataforma" "$@"
SAIDA=$?
set -e
exit "$SAIDA"
