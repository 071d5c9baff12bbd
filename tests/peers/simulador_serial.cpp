// Runs one printer simulator on a serial device (a pseudo-terminal end) until interrupted:
//   simulador_serial yanco|ncr|bematech <device> <memory folder>
#include "Simuladores.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <memory>

namespace {
std::atomic<bool> g_parar{false};
void pedirParada(int) { g_parar = true; }
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4) {
        QTextStream(stderr) << "uso: simulador_serial yanco|ncr|bematech <dispositivo> <pasta>\n";
        return 2;
    }
    std::unique_ptr<lumivo::pares::SimuladorBase> sim;
    if (a[1] == QLatin1String("yanco"))
        sim = std::make_unique<lumivo::pares::SimuladorYanco>(a[3]);
    else if (a[1] == QLatin1String("ncr"))
        sim = std::make_unique<lumivo::pares::SimuladorNCR>(a[3]);
    else if (a[1] == QLatin1String("bematech"))
        sim = std::make_unique<lumivo::pares::RespondedorBematech>(a[3]);
    if (!sim || !sim->conectar(a[2])) {
        QTextStream(stderr) << "simulador não pôde abrir " << a[2] << "\n";
        return 1;
    }
    // The handler only raises a flag; the event loop notices it and leaves.
    std::signal(SIGTERM, pedirParada);
    std::signal(SIGINT, pedirParada);
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &app, [] {
        if (g_parar)
            QCoreApplication::quit();
    });
    vigia.start(100);
    return app.exec();
}
