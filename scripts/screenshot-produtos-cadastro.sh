#!/usr/bin/env bash
# Takes pictures of the product registration windows: the product list (frmProdutos, and while it
# prints, frmProdutos_imprimindo), the product editor (frmProdutoEdit), the stock maintenance
# (Frm_Manutencao), the NCM list (Frm_Consulta_NCM) and the editor's help (Frm_HelpProdutoEdit),
# on a virtual 1024x768 display.
# The NCM list reads a server: a throw-away PostgreSQL is started here unless LUMIVO_PG_PORT names
# one. Usage: scripts/screenshot-produtos-cadastro.sh [output-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${LUMIVO_PG_PORT:-}" ]; then
  source scripts/servidor-pg.sh
  trap para_servidores EXIT
  inicia_servidor_principal -c fsync=off
fi
LUMIVO_TESTE_CONSOLE="$(pwd)/${LUMIVO_BUILD_DIR:-build}/tests/test_products" \
  bash scripts/screenshot-teste.sh 'frmProdutosJanela.TelasCadastro' LUMIVO_TELAS_CADASTRO "$@"
