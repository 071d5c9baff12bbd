#!/usr/bin/env bash
# Takes pictures of the first sale as the run script gives it, on each technology: the
# sale screen with two items and the change window, on a virtual display of 1024x768. Each
# technology gets a fresh demonstration folder under the output folder; the program is typed
# into by a key file (--teclas), as in the run-path test.
# Usage: scripts/screenshot-primeira-venda.sh [output-folder]
# Writes primeira-venda-<technology>-venda.png and primeira-venda-<technology>-troco.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb-comum.sh "${1:-}"
for tecnologia in BEMATECH DARUMA YANCO NCR NFCE; do
  dados="$SAIDA/dados-$tecnologia"
  rm -rf "$dados"
  teclas="$SAIDA/teclas-$tecnologia.txt"
  nome="$SAIDA/primeira-venda-$(echo "$tecnologia" | tr 'A-Z' 'a-z')"
  {
    printf 'janela frmLogin\ntexto supervisor\ntecla Tab\ntexto supervisor\ntecla Return\njanela Form2\nhabilitado Cmd_Vendas\n'
    # NFC-e opens the cash turn first (its report's print dialog cancelled).
    [ "$tecnologia" = NFCE ] &&
      printf 'foco Cmd_InicioDia\ntecla Space\njanela QPrintDialog\ntecla Escape\njanela QMessageBox\ntecla Return\njanela Form2\n'
    cat <<TECLAS
foco Cmd_Vendas
tecla Space
janela frmVendaItem
texto 1
tecla Return
texto 2
tecla Return
janela frmVendaItem
habilitado txtCodigo
foto $nome-venda.png
tecla F1
janela frmFinalizadora
texto 5000
tecla Return
janela frmFechaCupom
foto $nome-troco.png
tecla Escape
janela frmVendaItem
tecla Escape
janela QMessageBox
tecla S
janela Form2
tecla Escape
janela QMessageBox
tecla S
TECLAS
  } > "$teclas"
  na_tela 1024x768 env LUMIVO_TECNOLOGIA="$tecnologia" LUMIVO_DADOS="$dados" \
    bash scripts/run.sh --teclas "$teclas" >"$SAIDA/run-$tecnologia.log" 2>&1 ||
    { echo "$tecnologia: run.sh falhou (veja $SAIDA/run-$tecnologia.log)" >&2; exit 1; }
done
ls "$SAIDA"/primeira-venda-*.png
