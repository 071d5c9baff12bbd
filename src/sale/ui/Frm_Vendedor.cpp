/*
 * Builds the salesperson window over a Vendedor and passes its clicks on. The names and the
 * preselected text are copied once in the constructor, so the logic's Form_Load has to run before
 * it. Both buttons call the logic, which stores the result and calls back through fechar to close
 * the window.
 */
#include "sale/ui/Frm_Vendedor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivo {

Frm_Vendedor::Frm_Vendedor(Vendedor& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_logica(logica) {
    setObjectName(QStringLiteral("Frm_Vendedor"));
    setWindowTitle(QStringLiteral(" Seleciona Vendedor"));
    setModal(true);

    auto* quadro = new QGroupBox(QStringLiteral("Vendedor"), this);
    auto* linhaLista = new QVBoxLayout(quadro);
    Combo_Vendedor = new QComboBox(quadro);
    Combo_Vendedor->setObjectName(QStringLiteral("Combo_Vendedor"));
    // Editable as the list was designed, so its text shows; every typed character is dropped.
    Combo_Vendedor->setEditable(true);
    QFont negrito = Combo_Vendedor->font();
    negrito.setPointSize(12);
    negrito.setBold(true);
    Combo_Vendedor->setFont(negrito);
    Combo_Vendedor->addItems(m_logica.Combo_Vendedor);
    // Set after addItems, so the logic's text is what the box ends up showing.
    Combo_Vendedor->setEditText(m_logica.texto);
    Combo_Vendedor->lineEdit()->installEventFilter(this);
    Combo_Vendedor->setMinimumWidth(320);
    linhaLista->addWidget(Combo_Vendedor);

    auto* controle = new QGroupBox(QStringLiteral("Controle:"), this);
    auto* linhaBotoes = new QHBoxLayout(controle);
    Cmd_Confirma = new QPushButton(QStringLiteral("OK"), controle);
    Cmd_Confirma->setObjectName(QStringLiteral("Cmd_Confirma"));
    // Enter confirms the name shown without a click.
    Cmd_Confirma->setDefault(true);
    Cmd_Sair = new QPushButton(QStringLiteral("Fechar"), controle);
    Cmd_Sair->setObjectName(QStringLiteral("Cmd_Sair"));
    linhaBotoes->addStretch();
    linhaBotoes->addWidget(Cmd_Confirma);
    linhaBotoes->addWidget(Cmd_Sair);

    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(quadro);
    coluna->addWidget(controle);

    connect(Cmd_Confirma, &QPushButton::clicked, this,
            [this] { m_logica.Cmd_Confirma_Click(Combo_Vendedor->currentText()); });
    connect(Cmd_Sair, &QPushButton::clicked, this, [this] { m_logica.Cmd_Sair_Click(); });
    // Both buttons end in accept, so the dialog's result does not tell OK from Fechar;
    // VendedorSelecionado does. The callback holds this window, so the logic may close only while
    // the window exists.
    m_logica.fechar = [this] { accept(); };
    // Taken last, when the layouts hold all their widgets and the size hint covers them.
    setFixedSize(sizeHint());
}

// Swallows editing keys that reach the combo's line edit by returning true; other events go on to
// QDialog.
bool Frm_Vendedor::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == Combo_Vendedor->lineEdit() && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const QString t = tecla->text();
        // Only printable characters and backspace are put to the logic. Arrow keys carry no text
        // and Enter carries a carriage return, so they pass and can still move through the list or
        // confirm.
        if (!t.isEmpty() && (t.at(0).isPrint() || t.at(0) == u'\b') && !Vendedor::Combo_Vendedor_KeyPress(t.at(0)))
            return true;
        // Delete is matched by its key because its text is empty or an unprintable character,
        // which the test above lets through.
        if (tecla->key() == Qt::Key_Delete)
            return true;
    }
    return QDialog::eventFilter(alvo, evento);
}

} // namespace lumivo
