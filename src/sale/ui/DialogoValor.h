#pragma once
// What the sale's figure dialogs (the payment frmFinalizadora and the four adjustments) share in
// their windows: a modal tool window with only a title bar and a close button, and a figure box
// that shows what its logic holds. Their keys and rules differ and stay in each dialog.

#include <QDialog>

class QLineEdit;

namespace lumivo {

class DialogoValor : public QDialog {
    Q_OBJECT
protected:
    DialogoValor(const QString& nome, const QString& legenda, QWidget* pai);

    // The figure box as the logic has it: the text (set only when it differs, so an edit the box
    // made itself keeps its caret), then all of it selected or the caret at its end.
    static void mostraFigura(QLineEdit& caixa, const QString& texto, bool selecionada);
};

} // namespace lumivo
