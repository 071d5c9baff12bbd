#include "base/BloqueioEntrada.h"

#include <QCoreApplication>
#include <QEvent>

namespace lumivo {

BloqueioEntrada::~BloqueioEntrada() { ativar(false); }

void BloqueioEntrada::ativar(bool sim) {
    if (sim == m_ativo)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    m_ativo = sim;
    if (!app)
        return;
    if (sim)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
}

bool BloqueioEntrada::eventFilter(QObject* alvo, QEvent* evento) {
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return QObject::eventFilter(alvo, evento);
    }
}

} // namespace lumivo
