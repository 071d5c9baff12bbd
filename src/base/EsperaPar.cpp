#include "base/EsperaPar.h"

#include "base/BloqueioEntrada.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace lumivo::EsperaPar {

namespace {

int profundidade = 0; // waits in progress on the window thread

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

// The window system's request to close a window waits like the keys: a window closed in the
// middle of a sale step would leave the step to finish on a screen that is gone.
class SemFechar : public QObject {
protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::Close && evento->spontaneous()) {
            evento->ignore();
            return true;
        }
        return QObject::eventFilter(alvo, evento);
    }
};

} // namespace

bool esperando() { return profundidade > 0; }

void executa(const std::function<void()>& trabalho) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        trabalho();
        return;
    }
    BloqueioEntrada bloqueio;
    bloqueio.ativar(true);
    SemFechar semFechar;
    app->installEventFilter(&semFechar);

    QEventLoop laco;
    QSemaphore terminou;
    std::exception_ptr erro;
    QThreadPool* pool = trabalhadores(profundidade > 0);
    ++profundidade;
    pool->start([&] {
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
    app->removeEventFilter(&semFechar);
    if (erro)
        std::rethrow_exception(erro);
}

} // namespace lumivo::EsperaPar
