/*
 * Shows the progress of a registration job that runs while the window is open. The constructor
 * gives m_logica callbacks that write the labels and the bar, showing the window queues the job,
 * and the job reports back through those callbacks. A failed result closes the window; on other
 * results this code leaves it open.
 */
#include "console/ui/Frm_Instala.h"

#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace lumivo {

Frm_Instala::Frm_Instala(Contexto& ctx, QWidget* pai) : QDialog(pai), m_logica(ctx) {
    setObjectName(QStringLiteral("Frm_Instala"));
    setWindowTitle(QStringLiteral("  ILVO PAF-ECF"));
    setModal(true);
    Lbl_Aguarde = new QLabel(QStringLiteral("Aguarde..."), this);
    Lbl_Aguarde->setObjectName(QStringLiteral("Lbl_Aguarde"));
    QFont grande = Lbl_Aguarde->font();
    grande.setPointSize(grande.pointSize() * 2);
    grande.setBold(true);
    Lbl_Aguarde->setFont(grande);
    Lbl_Aguarde->setAlignment(Qt::AlignCenter);
    Lbl_Txt = new QLabel(this);
    Lbl_Txt->setObjectName(QStringLiteral("Lbl_Txt"));
    QFont negrito = Lbl_Txt->font();
    negrito.setBold(true);
    Lbl_Txt->setFont(negrito);
    Lbl_Txt->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Lbl_Aguarde);
    v->addWidget(Lbl_Txt);
    v->addWidget(ProgressBar1);

    m_logica.vista.fase = [this](const QString& t) { Lbl_Txt->setText(t); };
    m_logica.vista.aguarde = [this](const QString& t) { Lbl_Aguarde->setText(t); };
    // The cast drops the fraction, so 99.9 shows as 99; QProgressBar ignores a value outside 0 to
    // 100.
    m_logica.vista.barra = [this](double b) { ProgressBar1->setValue(static_cast<int>(b)); };
    m_logica.vista.MostraAguarde = [this] { MostraAguarde(); };
}

void Frm_Instala::MostraAguarde() {
    Lbl_Aguarde->setVisible(true);
    Lbl_Txt->setVisible(true);
    // Painted now: the slow printer reads come before the event loop runs again.
    repaint();
}

RegistroECF::Resultado Frm_Instala::Form_Activate() { return m_logica.Form_Activate(); }

void Frm_Instala::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The zero timer lets the show finish first. Run directly, the job would start inside
    // showEvent, and a reject() on failure would come before exec() had an event loop to leave.
    QTimer::singleShot(0, this, [this] {
        // A failed registration kept nothing: the window closes and the read goes on, so the
        // next start takes the first-run road again.
        if (Form_Activate() == RegistroECF::Resultado::Falhou)
            reject();
    });
}

} // namespace lumivo
