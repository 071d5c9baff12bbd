/*
 * Drops user input through an event filter on the application, and keeps a shared list of the
 * blocks that are on so that Pausa can lift them and put the same ones back.
 */
#include "base/BloqueioEntrada.h"

#include <QCoreApplication>
#include <QEvent>

namespace lumivo {

namespace {

std::vector<BloqueioEntrada*>& ativos() {
    static std::vector<BloqueioEntrada*> lista;
    return lista;
}

} // namespace

BloqueioEntrada::~BloqueioEntrada() { ativar(false); }

// Works on a copy, because each ativar(false) erases from the shared list during the loop.
BloqueioEntrada::Pausa::Pausa() : m_pausados(ativos()) {
    for (BloqueioEntrada* b : m_pausados)
        b->ativar(false);
}

BloqueioEntrada::Pausa::~Pausa() {
    for (BloqueioEntrada* b : m_pausados)
        b->ativar(true);
}

void BloqueioEntrada::ativar(bool sim) {
    // Keeps a block in the list once, however often it is turned on.
    if (sim == m_ativo)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    m_ativo = sim;
    auto& lista = ativos();
    if (sim)
        lista.push_back(this);
    else
        std::erase(lista, this);
    // With no application there is no filter to change, but the state and the list are already up
    // to date.
    if (!app)
        return;
    if (sim)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
}

bool eventoDeEntrada(QEvent::Type tipo) {
    switch (tipo) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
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
        return false;
    }
}

bool BloqueioEntrada::eventFilter(QObject* alvo, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    // Shortcuts are dropped here too, though eventoDeEntrada() does not count them; paint and
    // timer events pass.
    if (tipo == QEvent::ShortcutOverride || tipo == QEvent::Shortcut || eventoDeEntrada(tipo))
        return true;
    return QObject::eventFilter(alvo, evento);
}

} // namespace lumivo
