#include "console/ui/Form2.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace lumivo {

Form2::Form2(Contexto& ctx, QWidget* pai) : QMainWindow(pai), m_ctx(ctx) {
    setObjectName(QStringLiteral("Form2"));
    m_ctx.form2 = &m_cursores;
    m_ctx.status = this;
    setWindowTitle(m_ctx.g->TituloSistema.isEmpty() ? QStringLiteral("Lumivo") : m_ctx.g->TituloSistema);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addStretch(1);
    m_txtMsg = new QLineEdit(central);
    m_txtMsg->setObjectName(QStringLiteral("txtMsg"));
    m_txtMsg->setReadOnly(true);
    m_txtMsg->setAlignment(Qt::AlignCenter);
    m_txtMsg->setVisible(false);
    layout->addWidget(m_txtMsg);
    setCentralWidget(central);
    resize(800, 600);
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect r = tela->availableGeometry();
        move(r.center() - rect().center());
    }
}

void Form2::mostrar(const QString& t) { m_txtMsg->setText(t); }

QString Form2::texto() const { return m_txtMsg->text(); }

void Form2::AguardeOn() { m_txtMsg->setVisible(true); }

} // namespace lumivo
