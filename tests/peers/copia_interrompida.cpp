// Copies the closed sales of a data folder to a server, for the kill tests of the copy:
//   copia_interrompida <data folder> <host> <port> <user> <database> [kill-after-commit N]
// With the last argument it kills itself (SIGKILL) right after the server committed its N-th
// receipt, before the local rows go; without it the test kills it at random instants. It
// prints "FIM" when a run ended by itself.
#include "TerminalPar.h"
#include "base/Banco.h"
#include "base/Mod_ICMP.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

using namespace lumivo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6 && a.size() != 8) {
        std::fprintf(stderr, "uso: copia_interrompida <pasta> <host> <porta> <usuario> <banco> [matar-apos-commit N]\n");
        return 2;
    }
    TerminalPar t(a[1]);
    EstadoGlobal& g = t.g;
    Contexto& ctx = t.ctx;
    for (Cursor* c : {&t.form2.BD_Geral, &t.form2.BD_Geral1, &t.vendaItem.Ado_Cupom, &t.vendaItem.Ado_Item})
        c->apontar(FonteDados::local(a[1]));
    g.TecnologiaECF = QStringLiteral("BEMATECH");
    g.ModoRede = true;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD.host = a[2];
    g.ServidorBD.porta = a[3].toInt();
    g.ServidorBD.usuario = a[4];
    g.ServidorBD.banco = a[5];
    g.ServidorBD.modoSsl = QStringLiteral("disable");
    g.ServidorBD.senha = qEnvironmentVariable("LUMIVO_PG_PASSWORD");

    if (a.size() == 8) {
        const int n = a[7].toInt();
        Sintegra::defineGanchoReplicacao([n, vistos = 0](const QString& etapa) mutable {
            if (etapa == QLatin1String("servidor-confirmado") && ++vistos == n)
                std::raise(SIGKILL);
        });
    }
    SondaResponde sonda;
    Sintegra::Sincroniza_Rede(ctx, sonda);
    std::fprintf(stdout, "FIM\n");
    std::fflush(stdout);
    return 0;
}
