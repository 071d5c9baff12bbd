#!/usr/bin/env bash
# Takes pictures of the customer list (frmClientes), the customer editor (frmClienteEdit) and the
# supplier registration (Frm_Fornecedor), on a virtual 1024x768 display.
# Usage: scripts/screenshot-clientes.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
PROGRAMA="$RAIZ/$BUILD_DIR/tests/test_sale"
exige_programa "$PROGRAMA"
ANTES="$(mktemp)"
trap 'rm -f "$ANTES"' EXIT
na_tela 1024x768 LUMIVO_TELAS_CLIENTES="$SAIDA" LUMIVO_TELAS_FORNECEDOR="$SAIDA" "$PROGRAMA" \
  --gtest_filter='ListaClientesTeste.Fotografia:EdicaoClienteTeste.Fotografia:CadastroFornecedorTeste.Fotografia' >/dev/null
find "$SAIDA" -maxdepth 1 -name '*.png' -newer "$ANTES" | sort
