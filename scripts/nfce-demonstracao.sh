# Sourced by run.sh from the repository root: the demonstration NFC-e of a data folder. A
# throw-away CA with the tax-authority simulator's server certificate and the shop's client
# certificate (PKCS#12), made once in DADOS/nfce-demonstracao; the simulator started on loopback
# (its port changes at every start); the homologation server list of the shop's state pointed at
# it. The terminal's NFC-e settings and their sealed secrets (the certificate's PIN, the CSC) are
# written once, when the folder is made.

NFCE_UF=SP
# A demonstration PIN and CSC: the certificate is made here and trusted by nothing else.
NFCE_PIN=demonstracao
NFCE_ID_CSC=000001
NFCE_CSC=DEMONSTRACAO0000000000000000000000000001

# nfce_certificados PASTA: the CA, server and client certificates, once.
nfce_certificados() {
  local p="$1"
  [ -f "$p/cliente.p12" ] && return 0
  mkdir -p "$p"
  (
    cd "$p"
    umask 077
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' > servidor.ext
    printf 'extendedKeyUsage=clientAuth\nkeyUsage=digitalSignature,nonRepudiation,keyEncipherment\nbasicConstraints=CA:FALSE\n' > cliente.ext
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -subj "/CN=AC Demonstracao Lumivo" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout servidor.key -out servidor.csr -subj "/CN=127.0.0.1" 2>/dev/null
    openssl x509 -req -in servidor.csr -CA ca.pem -CAkey ca.key -set_serial 2 -out servidor.pem -days 3650 \
      -extfile servidor.ext 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout cliente.key -out cliente.csr \
      -subj "/CN=MERCADINHO DEMONSTRACAO LTDA:11222333000181" 2>/dev/null
    openssl x509 -req -in cliente.csr -CA ca.pem -CAkey ca.key -set_serial 3 -out cliente.pem -days 3650 \
      -extfile cliente.ext 2>/dev/null
    openssl pkcs12 -export -inkey cliente.key -in cliente.pem -out cliente.p12.novo -passout "pass:$NFCE_PIN"
    # Nothing signs with the CA again; the client key lives in the PKCS#12 only.
    rm -f ca.key cliente.key ./*.csr ./*.ext
    mv cliente.p12.novo cliente.p12
  )
}

# nfce_configuracao DADOS PROGRAMA: the terminal's NFC-e settings in a fresh if.db, secrets sealed
# by the program itself.
nfce_configuracao() {
  local dados="$1" programa="$2"
  sqlite3 "$dados/if.db" "INSERT INTO Tb_Configuracao_NFCe (ID_Configuracao, Serie, Tipo_Emissao, ID_Token, Tipo_Certificado,
      Nome_Certificado, Impressora_DANFe, Ambiente, Zerar_Totalizadores, NFiscal_Confirmar, Fiscal_Confirmar)
    VALUES (1, '1', 0, '$NFCE_ID_CSC', '0', 'nfce-demonstracao/cliente.p12', '$dados/danfe/danfe.pdf', 2, 0, 0, 0)"
  printf '%s\n' "$NFCE_PIN" | "$programa" --dados "$dados" --definir-segredo-nfce PinCode -platform offscreen
  printf '%s\n' "$NFCE_CSC" | "$programa" --dados "$dados" --definir-segredo-nfce Token -platform offscreen
}

# nfce_servidores ARQUIVO PORTA CA: the state's addresses of one server list pointed at the simulator.
nfce_servidores() {
  local arquivo="$1" porta="$2" ca="$3" amb
  case "$arquivo" in *Hom.ini) amb=hom ;; *) amb=prod ;; esac
  # The lists end their lines with CR LF, as the component's Windows files do: kept.
  awk -v uf="[$NFCE_UF]" -v base="https://127.0.0.1:$porta/$amb" -v amb="$amb" -v ca="$ca" '
    { fim = sub(/\r$/, "") ? "\r" : "" }
    /^\[/ { secao = $0 }
    secao == "[Geral]" && /^CertificadosAC=/ { print "CertificadosAC=" ca fim; next }
    secao == uf && /^NFe[A-Za-z0-9]*=/ { split($0, k, "="); print k[1] "=" base "/" k[1] fim; next }
    secao == uf && /^urlQRCode=/ { print "urlQRCode=https://127.0.0.1/" amb "/qrcode" fim; next }
    secao == uf && /^urlChave=/ { print "urlChave=https://127.0.0.1/" amb "/chave" fim; next }
    { print $0 fim }
  ' "$arquivo" > "$arquivo.novo" && mv "$arquivo.novo" "$arquivo"
}

# nfce_simulador DADOS BUILD ESQUEMAS: starts the simulator (the caller notes $NFCE_PID as a peer
# and ends it) and points the server lists at it.
nfce_simulador() {
  local dados="$1" build="$2" esquemas="$3" p="$1/nfce-demonstracao" saida porta=""
  saida="$p/simulador.saida"
  rm -f "$saida"
  # The simulator ends when its standard input ends: a FIFO it holds open for reading and
  # writing never ends, and it runs until ended as a peer.
  [ -p "$p/entrada" ] || mkfifo "$p/entrada"
  "$build/tests/peers/simulador_sefaz" --pasta "$p" --esquemas "$esquemas" > "$saida" <> "$p/entrada" &
  NFCE_PID=$!
  for _ in $(seq 1 200); do
    porta="$(sed -n 's/^PORTA \([0-9]*\)$/\1/p' "$saida" 2>/dev/null | head -1)"
    [ -n "$porta" ] && break
    kill -0 "$NFCE_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$porta" ]; then
    echo "O simulador da SEFAZ não informou a porta (veja $saida)" >&2
    return 1
  fi
  nfce_servidores "$dados/nfceServidoresHom.ini" "$porta" "$p/ca.pem"
  nfce_servidores "$dados/nfceServidoresProd.ini" "$porta" "$p/ca.pem"
}
