// The wait on a peer: the work runs on a worker while the window thread's events go on, its
// answer or its exception comes back to the caller, and off the window thread it runs in place.
#include "base/EsperaPar.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace lumivo;

namespace {

TEST(EsperaPar, TrabalhoNoOutroFioComEventosCorrendo) {
    QThread* janela = QThread::currentThread();
    bool timerDurante = false;
    QTimer::singleShot(0, [&] { timerDurante = EsperaPar::esperando(); });
    // The work ends only once the window thread's timer has run: it cannot without the events.
    std::atomic<bool> liberado = false;
    QTimer::singleShot(0, [&] { liberado = true; });
    const QThread* fio = EsperaPar::aguarda([&] {
        while (!liberado)
            std::this_thread::yield();
        return QThread::currentThread();
    });
    EXPECT_NE(fio, janela);
    EXPECT_TRUE(timerDurante);
    EXPECT_FALSE(EsperaPar::esperando());

    EXPECT_THROW(EsperaPar::executa([] { throw std::runtime_error("falhou"); }), std::runtime_error);

    const QThread* chamador = nullptr;
    const QThread* emLugar = nullptr;
    std::thread fora([&] {
        chamador = QThread::currentThread();
        emLugar = EsperaPar::aguarda([] { return QThread::currentThread(); });
    });
    fora.join();
    EXPECT_EQ(emLugar, chamador);
}

} // namespace
