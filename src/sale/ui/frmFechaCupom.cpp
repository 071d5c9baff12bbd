/*
 * Displays the total, the amount paid and the change in three locked boxes, whose texts are read
 * from the logic once, in the constructor. Keys and close requests all become Form_KeyPress calls,
 * and the logic decides when to close through fechar. Its activation step runs once, after the
 * first show.
 */
#include "sale/ui/frmFechaCupom.h"

#include "base/ui/CentralizaJanela.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

frmFechaCupom::frmFechaCupom(FechaCupomLogica& logica, QWidget* pai)
    : QDialog(pai, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_logica(logica) {
    setObjectName(QStringLiteral("frmFechaCupom"));
    setModal(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor::fromRgb(FechaCupomLogica::CorFundo));
    setPalette(fundo);
    setAutoFillBackground(true);

    QFont grande;
    grande.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    grande.setPointSize(36);
    grande.setBold(true);
    QFont legenda = grande;
    legenda.setPointSize(16);

    auto* coluna = new QVBoxLayout(this);
    // Builds one caption with its box and appends both to the column, so the order of the three
    // calls below is the order on screen.
    auto caixa = [&](const QString& titulo, const char* nome, int cor, const QString& texto) {
        auto* l = new QLabel(titulo, this);
        l->setFont(legenda);
        QPalette pl = l->palette();
        pl.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pl);
        auto* e = new QLineEdit(texto, this);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        // With no box able to take the focus, key presses arrive at the window's own
        // keyPressEvent.
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFont(grande);
        QPalette pe = e->palette();
        pe.setColor(QPalette::Base, QColor::fromRgb(FechaCupomLogica::CorCaixas));
        pe.setColor(QPalette::Text, QColor::fromRgb(static_cast<QRgb>(cor)));
        e->setPalette(pe);
        coluna->addWidget(l);
        coluna->addWidget(e);
        return e;
    };
    txtSubTotal = caixa(QStringLiteral("TOTAL"), "txtSubTotal", FechaCupomLogica::CorTotais, m_logica.txtSubTotal());
    txtPago = caixa(QStringLiteral("PAGO"), "txtPago", FechaCupomLogica::CorTotais, m_logica.txtPago());
    txtTroco = caixa(QStringLiteral("TROCO"), "txtTroco", FechaCupomLogica::CorTroco, m_logica.txtTroco());
    setFixedSize(420, sizeHint().height());
    CentralizaJanela(*this);
    m_logica.fechar = [this] { done(QDialog::Accepted); };
}

void frmFechaCupom::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A dialog gets a show event each time it is shown; the flag keeps a hidden and reshown window
    // from activating the logic again.
    if (m_ativado)
        return;
    m_ativado = true;
    // Form.Activate, once the window is up.
    QTimer::singleShot(0, this, [this] { m_logica.Form_Activate(); });
}

// The base handler is not called, so QDialog's own treatment of Enter and Esc does not run. A key
// without a character, such as Shift alone, passes an empty text.
void frmFechaCupom::keyPressEvent(QKeyEvent* evento) { m_logica.Form_KeyPress(evento->text()); }

// A close request from the window system arrives here. Turning it into the Esc character sends it
// down the same path as a typed key.
void frmFechaCupom::reject() { m_logica.Form_KeyPress(QStringLiteral("\x1b")); }

} // namespace lumivo
