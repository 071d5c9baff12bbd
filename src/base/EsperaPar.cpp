#include "base/EsperaPar.h"

#include "base/BloqueioEntrada.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

namespace lumivo::EsperaPar {

namespace {

int profundidade = 0; // waits in progress on the window thread
thread_local bool t_fixo = false; // this thread is the principal pool's worker

// The pools live with the application. The first wait's worker stays between waits, so that
// what a library keeps per thread (the kept TLS connection to the tax authority) serves the
// next one; a wait begun during another (a timer's ping while a note is sent) takes a thread of
// its own instead of queueing behind it.
QThreadPool* trabalhadores(bool aninhada) {
    static QPointer<QThreadPool> principal;
    static QPointer<QThreadPool> outras;
    QPointer<QThreadPool>& p = aninhada ? outras : principal;
    if (!p) {
        p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(aninhada ? 4 : 1);
        p->setExpiryTimeout(aninhada ? 30000 : -1);
    }
    return p;
}

// The program's input during the wait is held, not handled and not lost: the keys and clicks
// are taken after the answer, in the order they came, as they were while the event loop stood
// still for the whole exchange; a sale key must not run in the middle of a sale step. The
// window system's request to close a window waits with them. A box shown meanwhile lifts the
// hold while it is up (BloqueioEntrada::Pausa), and so does any window made modal during the
// wait: its keys are its own.
class EntradaAdiada : public BloqueioEntrada {
public:
    EntradaAdiada() : m_modal(modal()) {}
    ~EntradaAdiada() override { ativar(false); }

    // Lifts the hold and hands the held events to their receivers.
    void reenviar() {
        ativar(false);
        for (auto& [alvo, evento] : m_adiados)
            if (alvo)
                QCoreApplication::postEvent(alvo, evento.release());
        m_adiados.clear();
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (modal() != m_modal)
            return QObject::eventFilter(alvo, evento);
        switch (evento->type()) {
        case QEvent::ShortcutOverride:
            // Taken as a plain key: the key press that follows is held like any other.
            evento->accept();
            return true;
        case QEvent::Shortcut:
            return true;
        case QEvent::Close:
            if (!evento->spontaneous())
                return QObject::eventFilter(alvo, evento);
            break;
        default:
            if (!eventoDeEntrada(evento->type()))
                return QObject::eventFilter(alvo, evento);
            break;
        }
        m_adiados.emplace_back(alvo, std::unique_ptr<QEvent>(evento->clone()));
        return true;
    }

private:
    static QWindow* modal() {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::modalWindow() : nullptr;
    }
    QPointer<QWindow> m_modal;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_adiados;
};

} // namespace

bool esperando() { return profundidade > 0; }

bool noTrabalhadorFixo() { return t_fixo; }

void executa(const std::function<void()>& trabalho) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        trabalho();
        return;
    }
    EntradaAdiada entrada;
    entrada.ativar(true);

    QEventLoop laco;
    QSemaphore terminou;
    std::exception_ptr erro;
    const bool fixo = profundidade == 0;
    QThreadPool* pool = trabalhadores(!fixo);
    ++profundidade;
    pool->start([&] {
        t_fixo = fixo;
        try {
            trabalho();
        } catch (...) {
            erro = std::current_exception();
        }
        QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
        terminou.release();
    });
    laco.exec();
    // The loop also ends when the application quits: the work still holds this frame.
    terminou.acquire();
    --profundidade;
    entrada.reenviar();
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace lumivo::EsperaPar
