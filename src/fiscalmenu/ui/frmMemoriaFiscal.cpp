/*
 * Lists a long reading item by item while the window is open, then passes the listed lines to
 * m_logica for saving. ler runs inside the dialog's event loop and lets events through after each
 * item, so reject and Command2_Click can be entered in the middle of it. They check m_lendo for
 * that reason, and reject sets m_pararPedido, which the reading polls.
 */
#include "fiscalmenu/ui/frmMemoriaFiscal.h"

#include "base/Utilidades.h"
#include "fiscalmenu/ui/frmMostraParametros.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

frmMemoriaFiscal::frmMemoriaFiscal(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("frmMemoriaFiscal"));
    setWindowTitle(QStringLiteral("Leitura Memória Fiscal"));
    setWindowFlags(Qt::Tool);
    setSizeGripEnabled(true);

    list1 = new QListWidget(this);
    list1->setObjectName(QStringLiteral("list1"));
    list1->setFont(fonteLeitura());
    list1->setUniformItemSizes(true);
    Command2 = new QPushButton(QStringLiteral("Gravar em Arquivo [ENTER]"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setDefault(true);
    Command1 = new QPushButton(QStringLiteral("Fechar (ESC]"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Without autoDefault, Command1 does not take over the default role when it gets the focus;
    // Command2 keeps it.
    Command1->setAutoDefault(false);
    connect(Command2, &QPushButton::clicked, this, &frmMemoriaFiscal::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &frmMemoriaFiscal::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Command2);
    botoes->addWidget(Command1);
    auto* coluna = new QVBoxLayout(this);
    coluna->addWidget(list1, 1);
    coluna->addLayout(botoes);
    resize(640, 480);
}

void frmMemoriaFiscal::ler() {
    // Both flags are set before the reading starts, since its first item already lets events run.
    m_lendo = true;
    m_pararPedido = false;
    Command2->setEnabled(false);
    Command1->setEnabled(false);
    m_logica.Form_Load(
        [this](const QString& item) {
            list1->addItem(item);
            // Calling an empty std::function throws, hence the test. The count includes the item
            // just added, so the first call gets 1.
            if (aCadaItem)
                aCadaItem(list1->count());
            Funcoes_Genericas::DeixaEventos();
        },
        [this] { return m_pararPedido; });
    m_lendo = false;
    Command2->setEnabled(true);
    Command1->setEnabled(true);
    // Disabling the buttons took the focus from them, so it is given back once they work again.
    Command2->setFocus();
}

void frmMemoriaFiscal::reject() {
    // Esc or the window's close while the printer is still answering would leave the read
    // running under a closed window: it asks the read to stop (a read that can stop does so at
    // its next block) and the window stays with what was read.
    if (m_lendo) {
        m_pararPedido = true;
        return;
    }
    QDialog::reject();
}

void frmMemoriaFiscal::Command2_Click() {
    if (m_lendo)
        return;
    // The lines are taken from the list itself, top to bottom, so a reading stopped early passes
    // on just what is on screen.
    QStringList itens;
    itens.reserve(list1->count());
    for (int i = 0; i < list1->count(); ++i)
        itens << list1->item(i)->text();
    (void)m_logica.Command2_Click(itens);
}

void frmMemoriaFiscal::mostrar(Contexto& ctx, QWidget* pai) {
    frmMemoriaFiscal janela(ctx, pai);
    centralizaNaTela(janela);
    // exec blocks until the window closes, so the reading is queued first; the zero timer fires
    // once exec runs the event loop. Naming janela as receiver drops the call if the window is
    // gone by then.
    QTimer::singleShot(0, &janela, &frmMemoriaFiscal::ler);
    janela.exec();
}

} // namespace lumivo
