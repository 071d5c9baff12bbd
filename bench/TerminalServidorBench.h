#pragma once
// A network terminal for the benchmarks that copy to the server: a local terminal, a throw-away database with the server schema on the PostgreSQL server of
// scripts/test.sh (LUMIVO_PG_HOST, LUMIVO_PG_PORT, LUMIVO_PG_USER), dropped at the end, and the
// context wired to both. The run stops when the server or a schema cannot be had.

#include "SuporteBench.h"
#include "CaminhosCompilacao.h"
#include "base/Banco.h"
#include "base/Contexto.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace lumivo::bench {

inline bool roda(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

struct TerminalServidor : TerminalLocal {
    // `prefixoBanco` names the server database, with the process id after it.
    explicit TerminalServidor(const QString& prefixoBanco) {
        g.ServidorBD.host = qEnvironmentVariable("LUMIVO_PG_HOST", QStringLiteral("127.0.0.1"));
        g.ServidorBD.porta = qEnvironmentVariable("LUMIVO_PG_PORT").toInt();
        g.ServidorBD.usuario = qEnvironmentVariable("LUMIVO_PG_USER", QStringLiteral("lumivo"));
        g.ServidorBD.modoSsl = QStringLiteral("disable");
        g.ServidorBD.banco = QStringLiteral("postgres");
        ErroBanco e;
        {
            QSqlDatabase admin = Banco::conexao(FonteDados::doServidor(g.ServidorBD), &e);
            if (!admin.isOpen())
                qFatal("servidor: %s", qPrintable(e.descricao));
            banco = prefixoBanco + QString::number(QCoreApplication::applicationPid());
            roda(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + banco);
            roda(admin, QStringLiteral("CREATE DATABASE ") + banco);
        }
        Banco::fechar(FonteDados::doServidor(g.ServidorBD));
        g.ServidorBD.banco = banco;
        if (!Banco::executarScript(servidor(), QStringLiteral(LUMIVO_DB_DIR "/server"), &e))
            qFatal("esquema do servidor: %s", qPrintable(e.descricao));

        for (Cursor* c : {&form2.BD_Geral, &form2.BD_Geral1, &vendaItem.Ado_Cupom, &vendaItem.Ado_Item})
            c->apontar(FonteDados::local(dir.path()));
        g.TecnologiaECF = QStringLiteral("BEMATECH");
        g.ModoRede = true;
    }
    // Whatever a derived terminal holds is gone by now; the connections close before the drop.
    ~TerminalServidor() {
        Banco::fecharTodas();
        ServidorConfig admin = g.ServidorBD;
        admin.banco = QStringLiteral("postgres");
        roda(Banco::conexao(FonteDados::doServidor(admin)),
             QStringLiteral("DROP DATABASE IF EXISTS ") + banco + QStringLiteral(" WITH (FORCE)"));
        Banco::fecharTodas();
    }

    QSqlDatabase local() { return Banco::conexao(FonteDados::local(dir.path())); }
    QSqlDatabase servidor() { return Banco::conexao(FonteDados::doServidor(g.ServidorBD)); }
    int servidorCupons() {
        QSqlQuery q(servidor());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_Cupom")) && q.next() ? q.value(0).toInt() : -1;
    }

    QString banco;
    SondaResponde sonda;
};

// The terminal of a benchmark case: stand-alone, or in network mode with a server database of its
// own named by `prefixoBanco`.
struct TerminalDoCaso {
    TerminalDoCaso(bool servidor, const QString& prefixoBanco) {
        if (servidor) {
            rede = std::make_unique<TerminalServidor>(prefixoBanco);
            t = rede.get();
        } else {
            local = std::make_unique<TerminalLocal>();
            t = local.get();
        }
    }
    // Where the case's rows go: the server's database, else the local file.
    QSqlDatabase dados() { return rede ? rede->servidor() : Banco::conexao(FonteDados::local(t->dir.path())); }

    std::unique_ptr<TerminalLocal> local;
    std::unique_ptr<TerminalServidor> rede;
    TerminalLocal* t = nullptr;
};

} // namespace lumivo::bench
