// Cancellations on every technology's device and their rows: an item by its number (twice),
// the item sold last, the receipt in progress, the last receipt on- and off-line. What the
// device took leaves the sale tables as the device holds the sale; a refused cancellation,
// injected on the printer, changes no row.

#include "device/DispositivosVenda.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"
#include "salerecord/Cancela_Cupom.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;

// Everything the sale tables hold, to compare before and after a refusal.
QString retrato(const QSqlDatabase& db) {
    QString r;
    for (const char* t : {"Tb_Cupom", "Tb_ItemXCupom", "Tb_FinalizadoraXCupom", "Tb_60D", "Movimento", "Tb_Cancela_CF"})
        for (const QVariantMap& l : linhasVenda(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(t))))
            for (auto it = l.cbegin(); it != l.cend(); ++it)
                r += QStringLiteral("%1.%2=%3;").arg(QLatin1String(t), it.key(), it.value().toString());
    return r;
}

// The day's sum and the stock movement of a product, in thousandths and millionths.
struct Somas {
    qint64 qd60 = 0, val60 = 0, mov = 0;
    bool operator==(const Somas&) const = default;
};
Somas somas(const QSqlDatabase& db, int produto) {
    Somas s;
    for (const QVariantMap& d :
         linhasVenda(db, QStringLiteral("SELECT QD, Val_Liq FROM Tb_60D WHERE Cod_Prod = %1").arg(produto))) {
        s.qd60 += qRound64(d["QD"].toDouble() * 1000);
        s.val60 += qRound64(d["VAL_LIQ"].toDouble() * 1000000);
    }
    for (const QVariantMap& m : linhasVenda(db, QStringLiteral("SELECT QD FROM Movimento WHERE CODIGO = %1").arg(produto)))
        s.mov += qRound64(m["QD"].toDouble() * 1000);
    return s;
}
void PrintTo(const Somas& s, std::ostream* os) { *os << s.qd60 << "/" << s.val60 << "/" << s.mov; }

struct Copias {
    RotinasVenda rotinas = RotinasVenda::padrao();
    int copias = 0;
    Copias() {
        rotinas.Sincroniza_Rede = [this](Contexto&) { ++copias; };
    }
};

struct Tecnologia {
    const char* nome;
    std::function<std::unique_ptr<Dispositivo>()> dispositivo;
};
const Tecnologia tecnologias[] = {
    {"BEMATECH", [] { return bematech(); }}, {"DARUMA", [] { return daruma(); }}, {"YANCO", [] { return yanco(); }},
    {"NCR", [] { return ncr(); }},           {"NFC-e", [] { return nfce(); }},
};

// The items' states in item order (1 cancelled).
QList<int> estados(Venda& v) {
    QList<int> r;
    for (const QVariantMap& i : v.itens())
        r << i["STATUS"].toInt();
    return r;
}

// Item 1 (10 x 2,00) by its number, then again; on the printers that cancel the item sold last,
// item 2 (3 x 1,50) that way. A cancelled item keeps its row, marked, with its values.
TEST(CancelaItem, CadaTecnologiaMarcaOItemNasLinhas) {
    for (const Tecnologia& t : tecnologias) {
        SCOPED_TRACE(t.nome);
        Venda v(t.nome, t.dispositivo());
        const QSqlDatabase db = v.a.pasta.banco();
        EXPECT_EQ(CI::CancelaItemGenerico(v.a.ctx, 1, "ARROZ", "1", "20,00", "T01"), "OK");
        EXPECT_TRUE(v.a.g.ItemCancelado);
        EXPECT_EQ(v.a.g.BaseDescontoSubTotal, Dinheiro::centavos(2000));
        EXPECT_EQ(estados(v), (QList<int>{1, 0}));
        EXPECT_DOUBLE_EQ(v.itens().value(0)["VALOR_LIQUIDO"].toDouble(), 20.0);
        EXPECT_DOUBLE_EQ(v.itens().value(0)["QD"].toDouble(), 10.0);
        EXPECT_EQ(somas(db, 1), Somas{}) << "the day's sum and the movement lose what the item added";
        EXPECT_EQ(somas(db, 2), (Somas{3000, 4500000, 3000}));

        // The same item again: the device refuses it (NFC-e has no device), no row changes.
        const QString antes = retrato(db);
        (void)CI::CancelaItemGenerico(v.a.ctx, 1, "ARROZ", "1", "20,00", "T01");
        EXPECT_FALSE(v.a.g.ItemCancelado);
        EXPECT_EQ(retrato(db), antes);
        v.a.msg.caixas.clear();

        v.a.g.ValorUltimoItem = Dinheiro::centavos(450);
        const QString r = CI::CancelaItemAnterior(v.a.ctx);
        const bool temComando = QByteArray(t.nome) != "DARUMA" && QByteArray(t.nome) != "NFC-e";
        EXPECT_EQ(r, temComando ? "OK" : "");
        EXPECT_EQ(estados(v), (QList<int>{1, temComando ? 1 : 0}));
        EXPECT_EQ(v.a.g.ItemCancelado, temComando);
        if (temComando) {
            EXPECT_EQ(somas(db, 2), Somas{});
        }
        if (QByteArray(t.nome) == "NCR") {
            EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("15450"))) << "4,50 in cents";
        }
    }
}

TEST(CancelaItem, NCREnviaOCodigoEALetraDoTributo) {
    Venda v("NCR", ncr());
    EXPECT_EQ(CI::CancelaItemGenerico(v.a.ctx, 2, "FEIJAO", "2", "4,50", "T14"), "OK");
    EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("2200000000000002\\FEIJAO              \\4,50\\F")))
        << v.disp->impresso().toStdString();
    (void)CI::CancelaItemGenerico(v.a.ctx, 1, "ARROZ", "1", "20,00", "T12");
    EXPECT_TRUE(v.disp->impresso().contains(QStringLiteral("2200000000000001\\ARROZ               \\20,00\\T12")));
}

TEST(CancelaItem, RecusasNaoMudamNenhumaLinha) {
    {
        SCOPED_TRACE("Bematech recusa");
        Venda v("BEMATECH", bematech(QStringLiteral("[Falhas]\nBematech_FI_CancelaItemGenerico=0\n"
                                                    "Bematech_FI_CancelaItemAnterior=0\n")));
        const QString antes = retrato(v.a.pasta.banco());
        EXPECT_EQ(CI::CancelaItemGenerico(v.a.ctx, 1, "ARROZ", "1", "20,00", "T01"), "ERRO");
        EXPECT_EQ(CI::CancelaItemAnterior(v.a.ctx), "ERRO");
        EXPECT_FALSE(v.a.g.ItemCancelado);
        EXPECT_EQ(retrato(v.a.pasta.banco()), antes);
    }
    {
        SCOPED_TRACE("Bematech totalizado");
        Venda v("BEMATECH", bematech());
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "5,00", "01", true).toString(), "OK");
        const QString antes = retrato(v.a.pasta.banco());
        const QString impresso = v.disp->impresso();
        v.a.g.ItemCancelado = true;
        EXPECT_EQ(CI::CancelaItemGenerico(v.a.ctx, 1, "ARROZ", "1", "20,00", "T01"), "ERRO");
        EXPECT_EQ(v.a.msg.textos(), QStringList{QStringLiteral("Cupom Fiscal Totalizado!")});
        EXPECT_FALSE(v.a.g.ItemCancelado);
        EXPECT_EQ(v.a.g.FechamentoIniciadoECF, 0);
        EXPECT_EQ(retrato(v.a.pasta.banco()), antes);
        EXPECT_EQ(v.disp->impresso(), impresso) << "nothing sent";
    }
}

// The receipt in progress, paid in part twice: cancelled on the device, its rows cancelled, its
// sums taken back, each payment reversed by its own amount, the sale copied, and the operation
// returns.
TEST(CancelaCupomAtual, CadaImpressoraCancelaRegistraECopia) {
    for (const Tecnologia& t : tecnologias) {
        if (QByteArray(t.nome) == "NFC-e")
            continue;
        SCOPED_TRACE(t.nome);
        Venda v(t.nome, t.dispositivo());
        const QSqlDatabase db = v.a.pasta.banco();
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "5,00", "01", true).toString(), "OK") << v.a.msg.textos().join(u'|').toStdString();
        v.a.g.ValorPago = Dinheiro::centavos(500);
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "2,50", "02", true).toString(), "OK");
        Copias c;
        v.a.g.NumeroItem = QStringLiteral("3");
        const QString r = CI::CancelaCupomAtual(v.a.ctx, c.rotinas);
        EXPECT_EQ(r, QByteArray(t.nome) == "DARUMA" ? "1" : "OK") << v.a.msg.textos().join(u'|').toStdString();
        EXPECT_EQ(v.cupom()["STATUS"].toInt(), 1);
        for (const QVariantMap& i : v.itens())
            EXPECT_EQ(i["STATUS"].toInt(), 1);
        EXPECT_EQ(somas(db, 1), Somas{});
        EXPECT_EQ(somas(db, 2), Somas{});
        const auto p = v.pagamentos();
        ASSERT_EQ(p.size(), 2);
        EXPECT_EQ(p[0]["ID_ESTORNO"].toInt(), 1);
        EXPECT_DOUBLE_EQ(p[0]["VALOR_ESTORNO"].toDouble(), 5);
        EXPECT_EQ(p[1]["ID_ESTORNO"].toInt(), 1);
        EXPECT_DOUBLE_EQ(p[1]["VALOR_ESTORNO"].toDouble(), 2.5);
        EXPECT_EQ(c.copias, 1);
        EXPECT_EQ(v.a.g.NumeroItem, "1");
        EXPECT_FALSE(v.a.g.CupomAberto);

        // Nothing is in progress any more: nothing is sent, nothing changes.
        const QString antes = retrato(db);
        v.a.msg.caixas.clear();
        EXPECT_EQ(CI::CancelaCupomAtual(v.a.ctx, c.rotinas), "");
        EXPECT_EQ(retrato(db), antes);
        EXPECT_EQ(c.copias, 1);
    }
}

TEST(CancelaCupomAtual, RecusaDeixaOCupomCorrendo) {
    Venda v("BEMATECH", bematech(QStringLiteral("[Falhas]\nBematech_FI_CancelaCupom=0\n")));
    Copias c;
    v.a.g.NumeroItem = QStringLiteral("3");
    EXPECT_EQ(CI::CancelaCupomAtual(v.a.ctx, c.rotinas), "");
    EXPECT_EQ(v.a.msg.textos(), QStringList{QStringLiteral("Erro ao cancelar cupom fiscal!")});
    EXPECT_EQ(v.cupom()["STATUS"].toInt(), 0);
    EXPECT_EQ(v.a.g.NumeroItem, "3") << "the next item keeps its number";
    EXPECT_EQ(c.copias, 0);
    // Only the receipt's totals, taken before the attempt, were written.
    for (const QVariantMap& i : v.itens())
        EXPECT_EQ(i["STATUS"].toInt(), 0);
    EXPECT_DOUBLE_EQ(v.cupom()["SUBTOTAL"].toDouble(), 24.5);
    EXPECT_EQ(somas(v.a.pasta.banco(), 1), (Somas{10000, 20000000, 10000}));
}

TEST(CancelaCupomAtual, PrevendaSemBaixaNaoCopiaENFCeEntregaACancelamentoDaVenda) {
    {
        Venda v("BEMATECH", bematech());
        v.a.g.FaturandoPrevenda = 1;
        v.a.g.BaixaEstoqueAtiva = 0;
        Copias c;
        EXPECT_EQ(CI::CancelaCupomAtual(v.a.ctx, c.rotinas), "OK");
        EXPECT_EQ(c.copias, 0);
    }
    {
        Venda v("NFC-e", nfce());
        TelaSubtotalVenda tela(v.a.ctx, QStringLiteral("24,50"));
        EXPECT_EQ(CI::CancelaCupomAtual(v.a.ctx), "OK") << "the NFC-e sale cancellation runs";
        EXPECT_TRUE(v.a.msg.caixas.isEmpty());
        v.a.g.CupomTotalizado = 1;
        const QString antes = retrato(v.a.pasta.banco());

        Copias c;
        int vendas = 0;
        c.rotinas.Cancela_Venda_NFCe = [&](Contexto&) {
            ++vendas;
            return ResultadoOperacao::feito();
        };
        EXPECT_EQ(CI::CancelaCupomAtual(v.a.ctx, c.rotinas), "OK");
        EXPECT_EQ(vendas, 1);
        EXPECT_EQ(v.a.g.NumeroItem, "0");
        EXPECT_EQ(v.a.g.CupomTotalizado, 0);
        EXPECT_EQ(retrato(v.a.pasta.banco()), antes) << "no printer writer runs in NFC-e mode";
    }
}

// The last receipt, closed on a Bematech whose server does not answer: the device cancels it,
// the local rows still there are cancelled, and the cancellation waits in the queue, once.
TEST(CancelaUltimoCupom, ForaDoArFicaNaFilaUmaVez) {
    Venda v("BEMATECH", bematech());
    const QSqlDatabase db = v.a.pasta.banco();
    ASSERT_EQ(CI::Finalizadora(v.a.ctx, "30,00", "01", true).toString(), "OK");
    ASSERT_EQ(CI::FechaCupom(v.a.ctx, false), "OK");
    v.a.g.IPServidor.clear(); // no address: the ping cannot answer
    v.a.g.StatusServidor = 11010;
    const QVariantMap cupom = v.cupom();
    EXPECT_EQ(CI::CancelaUltimoCupom(v.a.ctx), "OK");
    EXPECT_EQ(v.a.g.RetornoECF.toInt(), 1);
    EXPECT_EQ(v.a.g.CancelamentoEmFila, 1);
    EXPECT_EQ(v.a.g.NumeroItem, "1");
    EXPECT_EQ(v.cupom()["STATUS"].toInt(), 1);
    EXPECT_EQ(somas(db, 1), (Somas{0, 0, 0}));
    EXPECT_EQ(v.pagamentos()[0]["ID_ESTORNO"].toInt(), 1);
    EXPECT_DOUBLE_EQ(v.pagamentos()[0]["VALOR_ESTORNO"].toDouble(), 30);
    auto fila = linhasVenda(db, QStringLiteral("SELECT * FROM Tb_Cancela_CF"));
    ASSERT_EQ(fila.size(), 1);
    EXPECT_EQ(fila[0]["COO"].toString(), cupom["COO"].toString().trimmed());
    EXPECT_EQ(fila[0]["CCF"], cupom["CCF"]);
    EXPECT_EQ(fila[0]["S_FISCAL"].toString(), "SERIE0000000000001");

    // A second cancellation: the printer refuses it; the writer run again for the same receipt
    // queues nothing more.
    const QVariant coo = v.a.g.NumeroCOO;
    const double ccf = v.a.g.ContadorCCF;
    const QString antes = retrato(db);
    EXPECT_EQ(CI::CancelaUltimoCupom(v.a.ctx), "");
    EXPECT_EQ(retrato(db), antes);
    v.a.g.NumeroCOO = coo;
    v.a.g.ContadorCCF = ccf;
    EXPECT_TRUE(Sintegra::Cancela_Ultimo_Cupom(v.a.ctx));
    EXPECT_EQ(linhasVenda(db, QStringLiteral("SELECT * FROM Tb_Cancela_CF")).size(), 1);
}

// The NCR reports both counters ("30" the COO, "38" the CCF): each goes to its own column, and
// the last receipt is found by them when it is cancelled.
TEST(CancelaUltimoCupom, NCRGuardaCOOECCFCadaUmNaSuaColuna) {
    Venda v("NCR", ncr());
    auto& sim = static_cast<SerialVenda<pares::SimuladorNCR>&>(*v.disp).sim();
    ASSERT_EQ(CI::Finalizadora(v.a.ctx, "24,50", "01", true).toString(), "OK");
    ASSERT_EQ(CI::FechaCupom(v.a.ctx, false), "OK");
    ASSERT_EQ(CI::LeituraX(v.a.ctx), "OK") << "a document that moves the COO and not the CCF";
    // The sale screen's clearing between two receipts.
    v.a.g.ValorPago = Dinheiro();
    v.a.g.CupomAberto = false;
    ASSERT_EQ(CI::VendeItem(v.a.ctx, "1", "ARROZ", "1,000", "2,00", "2,00", "01", "0"), "OK");
    const auto cupons = linhasVenda(v.a.pasta.banco(), QStringLiteral("SELECT COO, CCF FROM Tb_Cupom ORDER BY Cod_Cupom"));
    ASSERT_EQ(cupons.size(), 2);
    const auto contadores = [&sim] {
        const auto trava = sim.travar();
        return sim.nucleo().contadores();
    }();
    EXPECT_NE(contadores.coo, contadores.ccf);
    EXPECT_EQ(cupons[1]["COO"].toString().trimmed().toInt(), contadores.coo);
    EXPECT_EQ(cupons[1]["CCF"].toLongLong(), contadores.ccf);
    ASSERT_EQ(CI::Finalizadora(v.a.ctx, "2,00", "01", true).toString(), "OK");
    ASSERT_EQ(CI::FechaCupom(v.a.ctx, false), "OK");
    v.a.g.IPServidor.clear(); // no address: the ping cannot answer
    v.a.g.StatusServidor = 11010;
    EXPECT_EQ(CI::CancelaUltimoCupom(v.a.ctx), "OK") << v.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(linhasVenda(v.a.pasta.banco(), QStringLiteral("SELECT Status FROM Tb_Cupom ORDER BY Cod_Cupom"))
                  .value(1)["STATUS"].toInt(),
              1);
}

// A serial printer whose counters cannot be read: the receipt cannot be told, so nothing is
// cancelled, on the printer or in the rows, and the box says why.
TEST(CancelaUltimoCupom, LeituraDeContadorQueFalhaNaoCancela) {
    Venda v("NCR", ncr());
    auto& sim = static_cast<SerialVenda<pares::SimuladorNCR>&>(*v.disp).sim();
    ASSERT_EQ(CI::Finalizadora(v.a.ctx, "24,50", "01", true).toString(), "OK");
    ASSERT_EQ(CI::FechaCupom(v.a.ctx, false), "OK");
    const QString antes = retrato(v.a.pasta.banco());
    const int cooAntes = [&sim] {
        const auto trava = sim.travar();
        return sim.nucleo().contadores().coo;
    }();
    // The counter readings answer nothing readable until a cancellation reaches the printer.
    bool mudo = true;
    sim.roteiro = [&mudo](const QByteArray& comando) -> std::optional<QByteArray> {
        if (comando.startsWith("02"))
            mudo = false;
        if (mudo && (comando == "30" || comando == "38"))
            return QByteArray("?");
        return std::nullopt;
    };
    v.a.msg.caixas.clear();
    EXPECT_NE(CI::CancelaUltimoCupom(v.a.ctx), "OK");
    EXPECT_TRUE(mudo) << "the cancellation reached the printer";
    EXPECT_EQ(retrato(v.a.pasta.banco()), antes);
    {
        const auto trava = sim.travar();
        EXPECT_EQ(sim.nucleo().contadores().coo, cooAntes) << "no document since";
    }
    ASSERT_FALSE(v.a.msg.caixas.isEmpty());
    EXPECT_TRUE(v.a.msg.textos().last().startsWith(QStringLiteral("Cupom não cancelado: ")))
        << v.a.msg.textos().join(u'|').toStdString();
}

TEST(CancelaUltimoCupom, NFCeNaoMarcaNotaQueAAutoridadeTem) {
    Venda v("NFC-e", nfce());
    const QString antes = retrato(v.a.pasta.banco());
    EXPECT_EQ(CI::CancelaUltimoCupom(v.a.ctx), "Erro");
    EXPECT_EQ(v.a.msg.caixas.size(), 1);
    EXPECT_EQ(retrato(v.a.pasta.banco()), antes) << "no number used up, no row marked";
}

} // namespace
