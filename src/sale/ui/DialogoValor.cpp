/*
 * Sets up the modal tool window of the figure dialogs and copies a figure into its box.
 */
#include "sale/ui/DialogoValor.h"

#include <QLineEdit>

namespace lumivo {

DialogoValor::DialogoValor(const QString& nome, const QString& legenda, QWidget* pai)
    : QDialog(pai, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(nome);
    setWindowTitle(legenda);
    setModal(true);
}

void DialogoValor::mostraFigura(QLineEdit& caixa, const QString& texto, bool selecionada) {
    if (caixa.text() != texto)
        caixa.setText(texto);
    // With the whole figure selected, the next typed character replaces it; otherwise typing
    // continues at its end.
    if (selecionada)
        caixa.selectAll();
    else
        caixa.setCursorPosition(int(caixa.text().size()));
}

} // namespace lumivo
