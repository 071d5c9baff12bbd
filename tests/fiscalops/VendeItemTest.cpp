// The item sale on every technology, against the real device stand-ins (the printer libraries,
// the Yanco and NCR simulators on a pseudo-terminal) and a fresh if.db: the first item opens the
// receipt and records its row, every accepted item lands in the sale tables with its exact net
// value, and a refused item leaves rows and subtotal as they were.

#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "fiscalops/OperacoesFiscais.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;

struct Caso {
    const char* tecnologia;
    std::function<std::unique_ptr<Dispositivo>()> dispositivo;
    double liquidoPesado; // 1,37 x 2,700
    QString marcaTomate;  // how the weighed item shows in the journal or the frames
};

class VendeItem : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        apontaCursoresVenda(a);
        identidadeVenda(a.g, QString::fromLatin1(GetParam().tecnologia));
        a.g.UnidadeProduto = QStringLiteral("UN");
        const QSqlDatabase db = a.pasta.banco();
        produtoVenda(db, 1, QStringLiteral("ARROZ"), QStringLiteral("01"));
        produtoVenda(db, 2, QStringLiteral("FEIJAO"), QStringLiteral("02"));
        produtoVenda(db, 3, QStringLiteral("TOMATE"), QStringLiteral("01"));
        disp = GetParam().dispositivo();
        ASSERT_TRUE(disp->preparar(a));
    }
    QString vender(const char* codigo, const char* descricao, const char* qtd, const char* preco, const char* total,
                   const char* st) {
        return CI::VendeItem(a.ctx, QString::fromLatin1(codigo), QString::fromLatin1(descricao), QString::fromLatin1(qtd),
                             QString::fromLatin1(preco), QString::fromLatin1(total), QString::fromLatin1(st),
                             QStringLiteral("0"));
    }
    AmbienteTeste a;
    std::unique_ptr<Dispositivo> disp;
};

TEST_P(VendeItem, AbreOCupomEGravaCadaItemAceito) {
    const QSqlDatabase db = a.pasta.banco();
    EXPECT_EQ(vender("1", "ARROZ", "1,000", "2,00", "2,00", "01"), "OK") << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(vender("2", "FEIJAO", "3,000", "1,50", "4,50", "02"), "OK") << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(vender("3", "TOMATE", "2,700", "1,37", "3,69", "01"), "OK") << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(vender("1", "ARROZ", "1,000", "2,00", "2,00", "01"), "OK") << a.msg.textos().join(u'|').toStdString();

    const auto cupons = linhasVenda(db, QStringLiteral("SELECT * FROM Tb_Cupom"));
    ASSERT_EQ(cupons.size(), 1);
    const QVariantMap& c = cupons.first();
    EXPECT_GE(c["CCF"].toInt(), 1);
    EXPECT_FALSE(c["COO"].toString().trimmed().isEmpty());
    EXPECT_EQ(c["S_FISCAL"].toString(), "SERIE0000000000001");
    EXPECT_TRUE(c["DATA"].toDate().isValid());

    const auto itens = linhasVenda(db, QStringLiteral("SELECT * FROM Tb_ItemXCupom ORDER BY Id_Item"));
    ASSERT_EQ(itens.size(), 4);
    for (const QVariantMap& i : itens) {
        EXPECT_EQ(i["COD_CUPOM"], c["COD_CUPOM"]);
        EXPECT_EQ(i["CCF"], c["CCF"]);
    }
    EXPECT_EQ(itens[2]["COD_PRODUTO"].toInt(), 3);
    EXPECT_DOUBLE_EQ(itens[2]["VALOR_LIQUIDO"].toDouble(), GetParam().liquidoPesado);
    EXPECT_DOUBLE_EQ(itens[2]["QD"].toDouble(), 2.7);
    EXPECT_DOUBLE_EQ(itens[2]["VALOR_VENDA"].toDouble(), 1.37);
    EXPECT_DOUBLE_EQ(itens[1]["VALOR_LIQUIDO"].toDouble(), 4.5);
    EXPECT_EQ(itens[3]["ID_ITEM"].toInt(), 4);

    const auto dia = linhasVenda(db, QStringLiteral("SELECT * FROM Tb_60D ORDER BY Cod_Prod"));
    ASSERT_EQ(dia.size(), 3) << "one row for the product sold twice";
    EXPECT_DOUBLE_EQ(dia[0]["QD"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(dia[0]["VAL_LIQ"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(dia[2]["VAL_LIQ"].toDouble(), 3.699);
    EXPECT_EQ(a.g.SubTotalCupom, Dinheiro::centavos(1219));
    // The device's own subtotal, in reais on every technology (the Bematech cuts the weighed item
    // to 3,69 as the checkout records it, the other printers round it to 3,70 on their side;
    // NFC-e: the hidden sale screen).
    a.g.SubTotalECF = -1;
    (void)CI::SubTotal(a.ctx);
    const std::string tecnologia = GetParam().tecnologia;
    EXPECT_DOUBLE_EQ(a.g.SubTotalECF, tecnologia == "NFC-e" ? 0 : tecnologia == "BEMATECH" ? 12.19 : 12.20);
    EXPECT_TRUE(disp->impresso().contains(GetParam().marcaTomate)) << disp->impresso().toStdString();

    // A slot with no rate: refused by the driver (printers that check) or by the device.
    a.msg.caixas.clear();
    EXPECT_NE(vender("2", "FEIJAO", "1,000", "1,50", "1,50", "09"), "OK");
    EXPECT_EQ(contaLinhas(db, QStringLiteral("Tb_ItemXCupom")), 4);
    EXPECT_EQ(contaLinhas(db, QStringLiteral("Tb_60D")), 3);
    EXPECT_EQ(a.g.SubTotalCupom, Dinheiro::centavos(1219));
    // A situation that names no slot never reaches any device.
    const QString antes = disp->impresso();
    a.msg.caixas.clear();
    EXPECT_EQ(vender("2", "FEIJAO", "1,000", "1,50", "1,50", "00"), "");
    EXPECT_EQ(vender("2", "FEIJAO", "1,000", "1,50", "1,50", "X1"), "");
    EXPECT_EQ(a.msg.textos(), QStringList(2, QStringLiteral("Alíquota Não Cadastrada na Impressora Fiscal!")));
    EXPECT_EQ(disp->impresso(), antes);
    EXPECT_EQ(contaLinhas(db, QStringLiteral("Tb_ItemXCupom")), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Tecnologias, VendeItem,
    ::testing::Values(
        Caso{"BEMATECH", [] { return std::make_unique<BibliotecaVenda>(true); }, 3.69, QStringLiteral("TOMATE")},
        Caso{"DARUMA", [] { return std::make_unique<BibliotecaVenda>(false); }, 3.699, QStringLiteral("TOMATE")},
        Caso{"YANCO", [] { return std::make_unique<SerialVenda<pares::SimuladorYanco>>(); }, 3.69,
             QStringLiteral("14") + QStringLiteral("0000000000003") + QStringLiteral("TOMATE").leftJustified(30) +
                 QStringLiteral("000001370") + QStringLiteral("0002700") + QStringLiteral("000000003690") +
                 QStringLiteral("010")},
        Caso{"NCR", [] { return std::make_unique<SerialVenda<pares::SimuladorNCR>>(); }, 3.69,
             QStringLiteral("1100000000000003\\TOMATE              \\2,700\\1,37\\369\\T01")},
        Caso{"NFC-e", [] { return std::make_unique<NFCeVenda>(); }, 3.70, QString()}),
    [](const auto& p) {
        return p.param.tecnologia == std::string("NFC-e") ? std::string("NFCe") : std::string(p.param.tecnologia);
    });

} // namespace
