// Sells items for the kill test until it is killed:
//   venda_interrompida BEMATECH|NFC-e <data folder with if.db> <printer library folder> [fecha]
// After every item the driver answered "OK" for, it prints "ITEM <receipt key> <item number>"
// and flushes, so the test knows which items were accepted before the kill; a receipt near the
// printer's 999 items prints "CHEIO" and waits to be killed. A receipt already
// in the local file (from an earlier, killed run) is carried on, as the sale recovery does.
// With "fecha" it sells whole receipts instead: three items, one of them cancelled now and then,
// a payment, and the close ("FECHADO <key>") or, every third receipt, the cancellation of the
// receipt ("CANCELADO <key>"); a receipt an earlier run left open on the printer is cancelled
// first, as the printer initialisation does.
#include "TerminalPar.h"
#include "base/Banco.h"
#include "base/ParametrosBD.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <memory>

using namespace lumivo;

namespace {

int fechaCupons(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.FormasPagamento[0] = QStringLiteral("Dinheiro");
    if (Comandos_Impressora::StatusCupom(ctx).toInt() == 2) {
        const QString r = Comandos_Impressora::CancelaCupomAtual(ctx);
        std::fprintf(stdout, "RECUPERADO %s\n", r.toUtf8().constData());
        std::fflush(stdout);
    }
    for (int c = 0; c < 100000; ++c) {
        g.CupomAberto = false;
        g.NumeroItem = QStringLiteral("1");
        g.CupomTotalizado = 0;
        g.ValorPago = {};
        for (int i = 0; i < 3; ++i) {
            const int produto = 1 + (c + i) % 3;
            const QString r = Comandos_Impressora::VendeItem(ctx, QString::number(produto),
                                                             QStringLiteral("PRODUTO %1").arg(produto),
                                                             QStringLiteral("1,500"), QStringLiteral("1,37"),
                                                             QStringLiteral("2,06"), QStringLiteral("01"), QStringLiteral("0"));
            if (r != QLatin1String("OK")) {
                std::fprintf(stderr, "RECUSADO %s\n", r.toUtf8().constData());
                return 1;
            }
        }
        if (c % 2 == 1 &&
            Comandos_Impressora::CancelaItemGenerico(ctx, 2, QStringLiteral("PRODUTO"), {}, {}, {}) != QLatin1String("OK")) {
            std::fprintf(stderr, "RECUSADO cancelamento do item\n");
            return 1;
        }
        const qint64 chave = g.CodigoCupom.toLongLong();
        if (Comandos_Impressora::Finalizadora(ctx, QStringLiteral("10,00"), QStringLiteral("01"), true).toString() !=
            QLatin1String("OK")) {
            std::fprintf(stderr, "RECUSADO pagamento\n");
            return 1;
        }
        if (c % 3 == 2) {
            if (Comandos_Impressora::CancelaCupomAtual(ctx) != QLatin1String("OK")) {
                std::fprintf(stderr, "RECUSADO cancelamento\n");
                return 1;
            }
            std::fprintf(stdout, "CANCELADO %lld\n", chave);
        } else {
            if (Comandos_Impressora::FechaCupom(ctx, false) != QLatin1String("OK")) {
                std::fprintf(stderr, "RECUSADO fechamento\n");
                return 1;
            }
            std::fprintf(stdout, "FECHADO %lld\n", chave);
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4 && !(a.size() == 5 && a[4] == QLatin1String("fecha"))) {
        std::fprintf(stderr, "uso: venda_interrompida BEMATECH|NFC-e <pasta de dados> <pasta da biblioteca> [fecha]\n");
        return 2;
    }
    TerminalPar t(a[2]);
    EstadoGlobal& g = t.g;
    CursoresForm2& form2 = t.form2;
    CursoresVendaItem& vendaItem = t.vendaItem;
    DriverECF& driver = t.driver;
    Contexto& ctx = t.ctx;
    Relogio& relogio = t.relogio;

    const FonteDados local = FonteDados::local(a[2]);
    for (Cursor* c : {&form2.Ado_Parametros, &form2.BD, &form2.BD_Geral, &form2.BD_Geral1, &form2.Ado_Totais,
                      &form2.Ado_NFCe, &vendaItem.Ado_Cupom, &vendaItem.Ado_Item})
        c->apontar(local);

    g.TecnologiaECF = a[1];
    g.TituloSistema = QStringLiteral("Lumivo");
    g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    g.UnidadeProduto = QStringLiteral("KG");
    if (!Funcoes_Genericas::LeAliquota(g, 1, QStringLiteral("T18,00")))
        return 2;
    std::unique_ptr<BibliotecaBematech> bema;
    if (g.TecnologiaECF == QLatin1String("BEMATECH")) {
        bema = std::make_unique<BibliotecaBematech>(a[3], a[3] + QStringLiteral("/C"));
        driver.bematech = bema.get();
        (void)Comandos_Impressora::DataHoraImpressora(ctx);
    } else {
        g.DataECF = relogio.hoje().toString(QStringLiteral("dd/MM/yyyy"));
    }

    if (a.size() == 5)
        return fechaCupons(ctx);

    // Carry on the receipt an earlier run left.
    QSqlQuery q(Banco::conexao(local));
    if (q.exec(QStringLiteral("SELECT Cod_Cupom, CCF FROM Tb_Cupom ORDER BY Cod_Cupom DESC")) && q.next()) {
        g.CodigoCupom = q.value(0);
        g.ContadorCCF = q.value(1).toDouble();
        g.CupomAberto = true;
        QSqlQuery n(Banco::conexao(local));
        n.prepare(QStringLiteral("SELECT MAX(Id_Item) FROM Tb_ItemXCupom WHERE Cod_Cupom = ?"));
        n.addBindValue(g.CodigoCupom);
        g.NumeroItem = n.exec() && n.next() ? QString::number(n.value(0).toInt() + 1) : QStringLiteral("1");
    }

    const char* pesos[] = {"0,455", "1,000", "2,700", "0,125"};
    for (int i = 0; i < 100000; ++i) {
        // A printer receipt holds 999 items: a fast machine reaches that across the runs, so the
        // full receipt waits for its kill instead of being refused.
        if (g.NumeroItem.toInt() >= 990) {
            std::fprintf(stdout, "CHEIO\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
        const int produto = 1 + i % 3;
        const QString r = Comandos_Impressora::VendeItem(
            ctx, QString::number(produto), QStringLiteral("PRODUTO %1").arg(produto), QString::fromLatin1(pesos[i % 4]),
            QStringLiteral("1,37"), QStringLiteral("1,00"), QStringLiteral("01"), QStringLiteral("0"));
        if (r != QLatin1String("OK")) {
            std::fprintf(stderr, "RECUSADO %s\n", r.toUtf8().constData());
            return 1;
        }
        std::fprintf(stdout, "ITEM %lld %d\n", g.CodigoCupom.toLongLong(), g.NumeroItem.toInt() - 1);
        std::fflush(stdout);
    }
    return 0;
}
