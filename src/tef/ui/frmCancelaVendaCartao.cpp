/*
 * Builds the form for an earlier card sale over a CancelaVendaCartao. The boxes start with the
 * logic's texts, and edits stay in the widgets until an OK click copies all five back and calls
 * cmdOK_Click. Cancelar, Esc and the title bar go to cmdCancelar_Click without copying anything.
 * The logic ends the dialog through the fechar callback set here.
 */
#include "tef/ui/frmCancelaVendaCartao.h"

#include "tef/CancelaVendaCartao.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lumivo {

frmCancelaVendaCartao::frmCancelaVendaCartao(CancelaVendaCartao& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_logica(logica) {
    setObjectName(QStringLiteral("frmCancelaVendaCartao"));
    setWindowTitle(QStringLiteral("Cancela Venda Cartão"));
    setModal(true);

    // The boxes take the system's tooltip colours.
    QPalette caixa = palette();
    caixa.setColor(QPalette::Base, caixa.color(QPalette::ToolTipBase));
    caixa.setColor(QPalette::Text, caixa.color(QPalette::ToolTipText));
    // The palette is captured by reference, so its colours must be set before the first call, and
    // the lambda must not outlive the constructor.
    auto texto = [this, &caixa](const char* nome, const QString& valor) {
        auto* e = new QLineEdit(valor, this);
        e->setObjectName(QLatin1String(nome));
        e->setPalette(caixa);
        e->setMinimumWidth(170);
        return e;
    };
    txtValor = texto("txtValor", m_logica.txtValor);
    Cmb_Rede = new QComboBox(this);
    Cmb_Rede->setObjectName(QStringLiteral("Cmb_Rede"));
    // Has to come before setEditText and lineEdit: a box that is not editable ignores the first
    // and returns null for the second.
    Cmb_Rede->setEditable(true);
    Cmb_Rede->addItems(CancelaVendaCartao::redes());
    // Set after addItems, because filling an empty box selects its first item and would put that
    // name over this text.
    Cmb_Rede->setEditText(m_logica.Cmb_Rede);
    // Enter on a typed name does not add it to the list; the OK still gets it through currentText.
    Cmb_Rede->setInsertPolicy(QComboBox::NoInsert);
    Cmb_Rede->setPalette(caixa);
    Cmb_Rede->lineEdit()->setPalette(caixa);
    txtDOC = texto("txtDOC", m_logica.txtDOC);
    txtData = texto("txtData", m_logica.txtData);
    txtHora = texto("txtHora", m_logica.txtHora);

    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(8);
    // One entry for each grid row, in screen order: label, box and hint go to columns 0, 1 and 2.
    // A new box needs its entry here and its copy in the OK handler.
    const struct {
        const char* rotulo;
        QWidget* caixa;
        const char* dica;
    } linhas[] = {{"Valor da Compra:", txtValor, " Sem ponto Decimal"},
                  {"Nome da Rede:", Cmb_Rede, ""},
                  {"Número do DOC:", txtDOC, "Conforme Documento"},
                  {"Data da Transação:", txtData, "(DDMMAAAA)"},
                  {"Hora da Transação:", txtHora, "(HHMMSS)"}};
    int i = 0;
    for (const auto& l : linhas) {
        // The table holds char strings with accents, such as "Número do DOC:", so they are decoded
        // as UTF-8.
        auto* rotulo = new QLabel(QString::fromUtf8(l.rotulo), this);
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rotulo->setBuddy(l.caixa);
        grade->addWidget(rotulo, i, 0);
        grade->addWidget(l.caixa, i, 1);
        grade->addWidget(new QLabel(QString::fromUtf8(l.dica), this), i, 2);
        ++i;
    }

    auto botao = [this](const char* nome, const QString& legenda) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        b->setMinimumSize(100, 30);
        return b;
    };
    cmdOK = botao("cmdOK", QStringLiteral("&OK"));
    cmdCancelar = botao("cmdCancelar", QStringLiteral("&Cancelar"));
    cmdOK->setDefault(true);
    // The copy comes before the click because the logic reads its own fields, not the widgets. The
    // texts go over as typed, with no trimming or checking here.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        m_logica.txtValor = txtValor->text();
        m_logica.Cmb_Rede = Cmb_Rede->currentText();
        m_logica.txtDOC = txtDOC->text();
        m_logica.txtData = txtData->text();
        m_logica.txtHora = txtHora->text();
        m_logica.cmdOK_Click();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { m_logica.cmdCancelar_Click(); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdOK);
    botoes->addSpacing(12);
    botoes->addWidget(cmdCancelar);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(16, 16, 16, 14);
    raiz->setSpacing(16);
    raiz->addLayout(grade);
    raiz->addLayout(botoes);
    // Comes after the layouts are filled, since the hint measures what they hold.
    setFixedSize(sizeHint());

    // The callback keeps a pointer to this window, so it is valid only while the window lives. It
    // calls done and not reject, which is overridden to go through the logic.
    m_logica.fechar = [this] { QDialog::done(QDialog::Accepted); };
}

void frmCancelaVendaCartao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen())
        move(tela->geometry().center() - rect().center());
    // Runs at each show, so typing starts at the sale's value and not at whichever box had the
    // focus last.
    txtValor->setFocus();
}

// While the logic is open, closing counts as a Cancelar click and the logic decides how the window
// ends; once it has closed, the base class does the work.
void frmCancelaVendaCartao::reject() {
    if (!m_logica.fechada())
        m_logica.cmdCancelar_Click();
    else
        QDialog::reject();
}

} // namespace lumivo
