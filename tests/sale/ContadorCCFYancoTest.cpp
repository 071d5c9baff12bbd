// The CCF of Yanco receipts, sold from the keys on the simulated printer: whatever documents
// without a CCF come between receipts (start-of-day X reading, cancellation of the last
// receipt, X reading, management report, a receipt cancelled in progress, one the printer
// opened while the program was down), each receipt row, its payment rows and, with the test
// server, its copy carry the CCF the printer printed.

#include "TerminalVenda.h"
#include "salerecord/ReplicacaoTeste.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumivo::teste {
namespace {

using namespace CodigosTecla;
namespace CI = Comandos_Impressora;

struct ImpressoCCFYanco {
    qint64 coo = 0, ccf = 0;
};

pares::SimuladorYanco& simuladorCCFYanco(TerminalVenda& t) {
    return static_cast<SerialVenda<pares::SimuladorYanco>&>(*t.disp).sim();
}

// The COO and CCF the printer printed on its last (or open) receipt.
ImpressoCCFYanco impressoCCFYanco(TerminalVenda& t) {
    auto& sim = simuladorCCFYanco(t);
    const auto trava = sim.travar();
    return {sim.nucleo().cupom().coo, sim.nucleo().cupom().ccf};
}

// One receipt of one item, paid in cash; answers what the printer printed on it.
ImpressoCCFYanco vendaCCFYanco(TerminalVenda& t, int produto) {
    vende(t, produto);
    t.paga(t.a.g.TeclaF1, QStringLiteral("500"));
    EXPECT_EQ(t.a.g.QuantidadeItens, 0) << t.a.msg.textos().join(" | ").toStdString();
    return impressoCCFYanco(t);
}

// The receipt row of the printed COO carries the printed CCF, and so do its item rows and (when
// it was paid) its payment rows.
void confereCCFYanco(TerminalVenda& t, const ImpressoCCFYanco& impresso, const char* quando, bool pago = true) {
    SCOPED_TRACE(quando);
    const QSqlDatabase db = t.a.pasta.banco();
    const QList<QVariantMap> cupons =
        linhasVenda(db, QStringLiteral("SELECT Cod_Cupom, CCF FROM Tb_Cupom WHERE CAST(COO AS INTEGER) = ?"),
                    {impresso.coo});
    ASSERT_EQ(cupons.size(), 1) << "COO " << impresso.coo;
    EXPECT_EQ(cupons[0].value(QStringLiteral("CCF")).toLongLong(), impresso.ccf);
    const QList<QVariantMap> itens =
        linhasVenda(db, QStringLiteral("SELECT CCF FROM Tb_ItemXCupom WHERE Cod_Cupom = ?"),
                    {cupons[0].value(QStringLiteral("COD_CUPOM"))});
    EXPECT_FALSE(itens.isEmpty());
    for (const QVariantMap& i : itens)
        EXPECT_EQ(i.value(QStringLiteral("CCF")).toLongLong(), impresso.ccf);
    const QList<QVariantMap> pagamentos = linhasVenda(
        db, QStringLiteral("SELECT CCF FROM Tb_FinalizadoraXCupom WHERE COO = ?"), {impresso.coo});
    EXPECT_EQ(pagamentos.isEmpty(), !pago);
    for (const QVariantMap& p : pagamentos)
        EXPECT_EQ(p.value(QStringLiteral("CCF")).toLongLong(), impresso.ccf);
}

TEST(ContadorCCFYanco, CadaCupomGuardaOCCFImpresso) {
    TerminalVenda t("YANCO", yanco());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    Contexto& ctx = t.a.ctx;
    g.PermissaoCancelamento = 1;
    QList<ImpressoCCFYanco> vendidos;

    // The console's open routine, then the day's first document: an X reading.
    ASSERT_TRUE(Funcoes_Genericas::LeParametrosYanco(ctx));
    ASSERT_EQ(CI::InicioDia(ctx, QStringLiteral("SUPERVISOR").leftJustified(13, u' ')), "OK");
    // The start of day uses the product cursor for its own reading; the console loads the
    // products again when it opens the sale.
    ASSERT_TRUE(t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));

    vendidos << vendaCCFYanco(t, 7001);
    EXPECT_EQ(vendidos.last().ccf, 1);
    EXPECT_EQ(vendidos.last().coo, 2);
    confereCCFYanco(t, vendidos.last(), "after the start-of-day X reading");

    // U: the last receipt cancelled on the printer (a COO without a CCF) and in its rows.
    t.a.msg.caixas.clear();
    tecla(t, 'U');
    EXPECT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.linhas("SELECT Status FROM Tb_Cupom WHERE CCF = 1").value(0).value(QStringLiteral("STATUS")).toInt(), 1)
        << "the cancelled receipt is found by its own CCF";
    vendidos << vendaCCFYanco(t, 7002);
    EXPECT_EQ(vendidos.last().ccf, 2);
    confereCCFYanco(t, vendidos.last(), "after the last receipt was cancelled");

    (void)CI::LeituraX(ctx);
    vendidos << vendaCCFYanco(t, 7003);
    EXPECT_EQ(vendidos.last().coo - vendidos[vendidos.size() - 2].coo, 2) << "the X reading took a COO";
    confereCCFYanco(t, vendidos.last(), "after an X reading");

    CI::AbreRelatorioGerencial(ctx);
    g.LetraComandoYanco = QStringLiteral("A");
    g.LinhaImpressao = QStringLiteral("RELATORIO");
    CI::UsaComprovanteNaoFiscalVinculado(ctx);
    (void)CI::FechaComprovanteNaoFiscalVinculado(ctx);
    Funcoes_Genericas::LiberaConsoleImpressao(ctx);
    vendidos << vendaCCFYanco(t, 7004);
    EXPECT_EQ(vendidos.last().coo - vendidos[vendidos.size() - 2].coo, 2) << "the report took a COO";
    confereCCFYanco(t, vendidos.last(), "after a management report");

    // A receipt cancelled in progress keeps the CCF it opened with; the next one takes the next.
    vende(t, 7005);
    const ImpressoCCFYanco cancelado = impressoCCFYanco(t);
    EXPECT_EQ(static_cast<qint64>(g.ContadorCCF), cancelado.ccf);
    ASSERT_EQ(CI::CancelaCupomAtual(ctx, t.emissao), "OK");
    confereCCFYanco(t, cancelado, "a receipt cancelled in progress", false);
    t.tela.LimpaTela();
    t.tela.IniciaCupomTela();
    vendidos << vendaCCFYanco(t, 7006);
    EXPECT_EQ(vendidos.last().ccf, cancelado.ccf + 1);
    confereCCFYanco(t, vendidos.last(), "after a receipt cancelled in progress");

    // The printer opened a receipt while the program was down, before its row was written: the
    // start-up's cancellation counts it, so the next receipt still matches the printer.
    {
        auto& sim = simuladorCCFYanco(t);
        const auto trava = sim.travar();
        ASSERT_EQ(sim.nucleo().abrirCupom({}, {}, {}), ecfvirtual::Erro::Nenhum);
    }
    ASSERT_EQ(CI::CancelaCupomAtual(ctx, t.emissao), "OK");
    t.tela.LimpaTela();
    t.tela.IniciaCupomTela();
    vendidos << vendaCCFYanco(t, 7007);
    EXPECT_EQ(vendidos.last().ccf, cancelado.ccf + 3);
    confereCCFYanco(t, vendidos.last(), "after a receipt opened while the program was down");

    // With the test server the copy keys each receipt by the printed CCF and COO.
    if (!servidorDeTeste())
        return;
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    g.ModoRede = true;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = servidor.config();
    SondaFixa sonda;
    Sintegra::Sincroniza_Rede(ctx, sonda);
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_Cupom").isEmpty()) << "every closed receipt was copied";
    for (const ImpressoCCFYanco& v : vendidos) {
        const QList<QVariantMap> copia = linhasVenda(
            servidor.banco(),
            QStringLiteral(
                "SELECT c.CCF, (SELECT COUNT(*) FROM Tb_FinalizadoraXCupom f WHERE f.S_Fiscal = c.S_Fiscal "
                "AND f.CCF = c.CCF AND f.COO = CAST(c.COO AS INTEGER)) AS Pagamentos FROM Tb_Cupom c "
                "WHERE c.S_Fiscal = ? AND CAST(c.COO AS INTEGER) = ?"),
            {g.NumeroSerieECF, v.coo});
        ASSERT_EQ(copia.size(), 1) << "COO " << v.coo;
        EXPECT_EQ(copia[0].value(QStringLiteral("CCF")).toLongLong(), v.ccf) << "COO " << v.coo;
        EXPECT_GE(copia[0].value(QStringLiteral("PAGAMENTOS")).toInt(), 1) << "COO " << v.coo;
    }
}

// The printer's four-digit COO comes round to 0000 after 9999 (9,997 documents between the first
// receipt and the next). The receipts after it are copied as receipts of their own beside the
// older one of the same COO, and the cancellation of the last one, made while the server holds
// only the older one, never reaches that older receipt.
TEST(ContadorCCFYanco, COOQueVoltaAZeroNaoConfundeOsCupons) {
    LUMIVO_EXIGE_SERVIDOR();
    TerminalVenda t("YANCO", yanco());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    g.PermissaoCancelamento = 1;
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    g.ModoRede = true;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = servidor.config();
    SondaFixa sonda;
    const ImpressoCCFYanco antigo = vendaCCFYanco(t, 7001);
    Sintegra::Sincroniza_Rede(t.a.ctx, sonda);
    ASSERT_EQ(contaLinhas(servidor.banco(), QStringLiteral("Tb_Cupom")), 1);

    {
        auto& sim = simuladorCCFYanco(t);
        const auto trava = sim.travar();
        QFile f(sim.nucleo().arquivoMemoria());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject raiz = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        QJsonObject contadores = raiz[QStringLiteral("contadores")].toObject();
        contadores[QStringLiteral("coo")] = 9998;
        raiz[QStringLiteral("contadores")] = contadores;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(raiz).toJson());
        f.close();
        sim.nucleo().recarregar();
    }
    QList<ImpressoCCFYanco> vendidos{antigo};
    for (int produto : {7002, 7003, 7004})
        vendidos << vendaCCFYanco(t, produto);
    ASSERT_EQ(vendidos.last().coo % 10000, antigo.coo) << "the printer's COO came round";
    // Stored in the counters' one form: the printer's four digits, zero-filled to six.
    EXPECT_EQ(t.linhas("SELECT COO FROM Tb_Cupom ORDER BY CCF").value(2).value(QStringLiteral("COO")).toString(), "000001");

    // U: the last receipt cancelled, the server holding only the older receipt of its COO.
    t.a.msg.caixas.clear();
    tecla(t, 'U');
    EXPECT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(valorSql(servidor.banco(), QStringLiteral("SELECT Status FROM Tb_Cupom")).toInt(), 0)
        << "the older receipt of COO 0001 is not the one cancelled";

    Sintegra::Sincroniza_Rede(t.a.ctx, sonda);
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_Cupom").isEmpty()) << "the copy went on past the wrap";
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_Cancela_CF").isEmpty());
    QStringList copiados;
    for (const QVariantMap& c : linhasVenda(servidor.banco(), QStringLiteral("SELECT CCF, COO, Status FROM Tb_Cupom "
                                                                          "ORDER BY CCF")))
        copiados << QStringLiteral("%1/%2/%3").arg(c.value(QStringLiteral("CCF")).toString(),
                                                   c.value(QStringLiteral("COO")).toString().trimmed(),
                                                   c.value(QStringLiteral("STATUS")).toString());
    QStringList esperados;
    for (qsizetype i = 0; i < vendidos.size(); ++i)
        esperados << QStringLiteral("%1/%2/%3")
                         .arg(vendidos[i].ccf)
                         .arg(vendidos[i].coo % 10000, 6, 10, QLatin1Char('0'))
                         .arg(i + 1 == vendidos.size() ? 1 : 0);
    EXPECT_EQ(copiados, esperados);
}

// The opening's COO cannot be read and the printer refuses to cancel the receipt: it stays open,
// counted without its COO; the cashier's cancellation finds it as that receipt, not a new one.
TEST(ContadorCCFYanco, CupomSemCOOQueFicouAbertoContaUmaVez) {
    TerminalVenda t("YANCO", yanco());
    ASSERT_TRUE(t.ok);
    const ImpressoCCFYanco primeiro = vendaCCFYanco(t, 7001);
    auto& sim = simuladorCCFYanco(t);
    sim.roteiro = [](const QByteArray& comando) -> std::optional<QByteArray> {
        if (comando.startsWith("2E"))
            return QByteArray("-0000-0000");
        if (comando.startsWith("1D"))
            return QByteArray("53");
        return std::nullopt;
    };
    t.a.msg.caixas.clear();
    vende(t, 7002);
    EXPECT_TRUE(t.a.msg.textos().join(" | ").contains(QLatin1String("cancele o cupom antes de continuar")))
        << t.a.msg.textos().join(" | ").toStdString();
    const ImpressoCCFYanco aberto = impressoCCFYanco(t);
    EXPECT_EQ(aberto.ccf, primeiro.ccf + 1);
    sim.roteiro = nullptr;

    ASSERT_EQ(CI::CancelaCupomAtual(t.a.ctx, t.emissao), "OK");
    t.tela.LimpaTela();
    t.tela.IniciaCupomTela();
    t.a.msg.caixas.clear();
    const ImpressoCCFYanco seguinte = vendaCCFYanco(t, 7003);
    EXPECT_EQ(seguinte.ccf, aberto.ccf + 1);
    confereCCFYanco(t, seguinte, "after the receipt without a COO");
}

// Without the open routine (a printer that never went through it), the count starts at the
// first receipt: on a new printer that receipt is CCF 1.
TEST(ContadorCCFYanco, SemRotinaDeAberturaComecaNoPrimeiroCupom) {
    TerminalVenda t("YANCO", yanco());
    ASSERT_TRUE(t.ok);
    const ImpressoCCFYanco primeiro = vendaCCFYanco(t, 7001);
    EXPECT_EQ(primeiro.ccf, 1);
    confereCCFYanco(t, primeiro, "first receipt");
    (void)CI::LeituraX(t.a.ctx);
    const ImpressoCCFYanco segundo = vendaCCFYanco(t, 7002);
    EXPECT_EQ(segundo.ccf, 2);
    EXPECT_EQ(segundo.coo, 3);
    confereCCFYanco(t, segundo, "after an X reading");
}

} // namespace
} // namespace lumivo::teste
