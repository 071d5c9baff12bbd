// The item writer on a fresh if.db: the item row with its exact values per technology, the
// day's sum per product, tax code and device, the stock still to take out, and a database
// failure that leaves nothing behind.
#include "base/ParametrosBD.h"
#include "salerecord/Grava_Item.h"
#include "support/VendaTeste.h"

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// An item sale leaves its code, quantity, price and tax code as text in the shared globals, and
// Grava_Item turns them into an item row, a sum for the day in Tb_60D and a stock movement in
// Movimento. The tests read all three tables back, since they must be written together or not at
// all. A successful call also moves NumeroItem on and clears the tax code, so each sale has to
// hand over its values again.
class GravaItem : public ::testing::Test {
protected:
    void SetUp() override {
        apontaCursoresVenda(a);
        identidadeVenda(a.g, QStringLiteral("NFC-e"));
        a.g.CodigoCupom = 1;
        a.g.ContadorCCF = 7;
        produtoVenda(db(), 789, QStringLiteral("tomate italiano"), QStringLiteral("01"));
    }
    QSqlDatabase db() const { return a.pasta.banco(); }
    // The hand-over the item sale leaves, in the form of the technology.
    bool vender(const QString& codigo, const QString& quantidade, const QString& preco, const QString& situacao) {
        // The texts are passed on unchanged, so callers must use the NFC-e form set up here:
        // decimal commas and no zero padding. The tax code is set on every call because the
        // previous successful sale cleared it.
        a.g.ItemCodigo = codigo;
        a.g.ItemQuantidade = quantidade;
        a.g.ItemPrecoUnitario = preco;
        a.g.CodigoSituacaoTributaria = situacao;
        return Sintegra::Grava_Item(a.ctx);
    }
    AmbienteTeste a;
};

// 1,37 x 2,700 on every technology, in the form each one hands it over.
TEST_F(GravaItem, ValorLiquidoExatoPorTecnologia) {
    struct Caso {
        const char* tecnologia;
        const char* codigo;
        const char* quantidade;
        const char* preco;
        double liquido;
    };
    // The exact product is 3.699. BEMATECH, YANCO and NCR cut it to 3.69, NFC-e rounds it to 3.70
    // and DARUMA keeps all three decimals. The first two hand over digits without a separator,
    // counted in thousandths: 0002700 is 2.700 and 00001370 is 1.370. Their zero-padded codes must
    // still end up as product 789.
    const Caso casos[] = {
        {"BEMATECH", "00000000000789", "0002700", "00001370", 3.69},
        {"YANCO", "0000000000789", "0002700", "000001370", 3.69},
        {"NCR", "00000000000789", "2,700", "1,37", 3.69},
        {"NFC-e", "789", "2,700", "1,37", 3.70},
        {"DARUMA", "789", "2,700", "1,37", 3.699},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecnologia);
        // Each technology gets its own environment, so the item number starts at 1 and the tables
        // hold just the one sale.
        AmbienteTeste b;
        apontaCursoresVenda(b);
        identidadeVenda(b.g, QString::fromLatin1(c.tecnologia));
        b.g.CodigoCupom = 4;
        b.g.ContadorCCF = 7;
        produtoVenda(b.pasta.banco(), 789, QStringLiteral("tomate"), QStringLiteral("01"));
        b.g.ItemCodigo = QString::fromLatin1(c.codigo);
        b.g.ItemQuantidade = QString::fromLatin1(c.quantidade);
        b.g.ItemPrecoUnitario = QString::fromLatin1(c.preco);
        b.g.CodigoSituacaoTributaria = QStringLiteral("01");
        ASSERT_TRUE(Sintegra::Grava_Item(b.ctx)) << (b.msg.textos().join(u'|')).toStdString();
        const auto itens = linhasVenda(b.pasta.banco(), QStringLiteral("SELECT * FROM Tb_ItemXCupom"));
        ASSERT_EQ(itens.size(), 1);
        const QVariantMap& i = itens.first();
        EXPECT_DOUBLE_EQ(i["VALOR_LIQUIDO"].toDouble(), c.liquido);
        EXPECT_DOUBLE_EQ(i["VALOR_VENDA"].toDouble(), 1.37);
        EXPECT_DOUBLE_EQ(i["QD"].toDouble(), 2.7);
        EXPECT_EQ(i["COD_PRODUTO"].toLongLong(), 789);
        EXPECT_EQ(i["COD_CUPOM"].toInt(), 4);
        EXPECT_EQ(i["ID_ITEM"].toInt(), 1);
        EXPECT_EQ(i["STATUS"].toInt(), 0);
        EXPECT_EQ(i["CCF"].toInt(), 7);
        EXPECT_EQ(i["ST"].toString(), "1800");
        EXPECT_EQ(i["TP_ST"].toString(), "T01");
        EXPECT_EQ(i["DESCRICAO"].toString(), "TOMATE");
        EXPECT_EQ(i["USUARIO"].toString(), "03");
        EXPECT_EQ(i["MODELO"].toString(), "MP-4000 TH FI");
        EXPECT_EQ(i["MF"].toString(), "A");
        EXPECT_EQ(i["DATA"].toDate(), QDate(2026, 12, 16));
        EXPECT_EQ(i["UN"].toString(), "KG");
        // Zero marks an item whose stock had not been taken out before the sale.
        EXPECT_EQ(i["BMOV"].toInt(), 0);
        const auto dia = linhasVenda(b.pasta.banco(), QStringLiteral("SELECT * FROM Tb_60D"));
        ASSERT_EQ(dia.size(), 1);
        // The day's sum keeps the exact product on every technology, even where the item row holds
        // 3.69 or 3.70. Summing the item rows would therefore not always give this value.
        EXPECT_DOUBLE_EQ(dia.first()["VAL_LIQ"].toDouble(), 3.699);
        EXPECT_EQ(dia.first()["ST"].toString(), "01");
        EXPECT_EQ(dia.first()["DATA_MOV"].toDate(), QDate(2026, 12, 16));
        EXPECT_EQ(b.g.NumeroItem, "2");
        EXPECT_TRUE(b.g.CodigoSituacaoTributaria.isEmpty());
    }
}

// The day's sum has one row per day, product, tax code and device; the stock one per product.
// The item's ST is its slot's rate in hundredths of a percent on every technology, the slots
// loaded from their settings rows by the start-up's own reader: whole rates ("T18,00" loads as
// 18) as well as fractional ones. A Daruma row registered in hundredths keeps its value.
TEST(GravaItemAliquota, TaxaDoSlotEmCentesimosPorTecnologia) {
    struct Linha {
        int slot;
        const char* valor;
        const char* st;
    };
    // The expected text is the percentage times 100, padded to four digits: 2,5 becomes 0250 and
    // 4,50 becomes 0450. The letter in front of the rate, T or S, does not appear in it.
    const Linha linhas[] = {
        {1, "T18,00", "1800"}, {2, "T07,00", "0700"}, {3, "T12,00", "1200"}, {4, "S04,50", "0450"},
        {5, "T25,00", "2500"}, {6, "T17,00", "1700"}, {7, "T2,5", "0250"},   {8, "T00,00", "0000"},
    };
    struct Tecnologia {
        const char* nome;
        const char* quantidade;
        const char* preco;
    };
    const Tecnologia tecnologias[] = {
        {"BEMATECH", "0001000", "00001370"}, {"YANCO", "0001000", "000001370"}, {"NCR", "1,000", "1,37"},
        {"NFC-e", "1,000", "1,37"},          {"DARUMA", "1,000", "1,37"},
    };
    for (const Tecnologia& t : tecnologias) {
        SCOPED_TRACE(t.nome);
        const bool daruma = QByteArray(t.nome) == "DARUMA";
        AmbienteTeste b;
        apontaCursoresVenda(b);
        identidadeVenda(b.g, QString::fromLatin1(t.nome));
        const QSqlDatabase db = b.pasta.banco();
        executaSql(db, QStringLiteral("INSERT INTO Tb_ECF (PORTACOM, Marca, CodNacECF) VALUES (1, ?, '990001')"),
                   {QString::fromLatin1(t.nome)});
        for (const Linha& l : linhas)
            executaSql(db, QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR) VALUES (?, ?)"),
                       {QStringLiteral("ALIQUOTA%1").arg(l.slot), QString::fromLatin1(l.valor)});
        // This value has no comma and is already in hundredths. Multiplying it again would give
        // 180000 instead of 1800.
        if (daruma)
            executaSql(db, QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR) VALUES ('ALIQUOTA9', 'T1800')"));
        // The rates are loaded here, so the device and rate rows must be in the database before
        // this call.
        ASSERT_TRUE(Funcoes_Genericas::LeParametrosBD(b.ctx));
        ASSERT_TRUE(b.msg.caixas.isEmpty()) << b.msg.textos().join(" | ").toStdString();
        ASSERT_EQ(b.g.TecnologiaECF, QString::fromLatin1(t.nome));
        b.g.CodigoCupom = 4;
        b.g.ContadorCCF = 7;
        produtoVenda(db, 789, QStringLiteral("tomate"), QStringLiteral("01"));

        QStringList esperado;
        for (const Linha& l : linhas)
            esperado << QStringLiteral("%1|%2").arg(l.slot).arg(QLatin1String(l.st));
        if (daruma)
            esperado << QStringLiteral("9|1800");
        // One item is sold per slot, in slot order. Item numbers also start at 1 and rise by one,
        // so the slot number in the expected list doubles as Id_Item.
        for (int slot = 1; slot <= esperado.size(); ++slot) {
            b.g.ItemCodigo = QStringLiteral("789");
            b.g.ItemQuantidade = QString::fromLatin1(t.quantidade);
            b.g.ItemPrecoUnitario = QString::fromLatin1(t.preco);
            // The tax code is the slot number in two digits, so slot 1 is handed over as 01.
            b.g.CodigoSituacaoTributaria = QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(Sintegra::Grava_Item(b.ctx)) << slot;
        }
        QStringList gravado;
        for (const QVariantMap& i : linhasVenda(db, QStringLiteral("SELECT Id_Item, ST FROM Tb_ItemXCupom ORDER BY Id_Item")))
            gravado << i["ID_ITEM"].toString() + u'|' + i["ST"].toString();
        EXPECT_EQ(gravado, esperado);
    }
}

// Four sales of one product show what each table groups by. The first two share day and tax code
// and are added together, the third differs in tax code and the fourth in day.
TEST_F(GravaItem, SomaDoDiaEMovimentoPorChave) {
    ASSERT_TRUE(vender(QStringLiteral("789"), QStringLiteral("2,700"), QStringLiteral("1,37"), QStringLiteral("01")));
    ASSERT_TRUE(vender(QStringLiteral("789"), QStringLiteral("2,700"), QStringLiteral("1,37"), QStringLiteral("01")));
    ASSERT_TRUE(vender(QStringLiteral("789"), QStringLiteral("1,000"), QStringLiteral("2,00"), QStringLiteral("14")));
    // The day's sum takes its date from DataECF, so changing it is enough to open a new row for
    // the same product and tax code.
    a.g.DataECF = QStringLiteral("17/12/2026");
    ASSERT_TRUE(vender(QStringLiteral("789"), QStringLiteral("1,000"), QStringLiteral("2,00"), QStringLiteral("01")));

    const auto dia = linhasVenda(db(), QStringLiteral("SELECT * FROM Tb_60D ORDER BY ID"));
    ASSERT_EQ(dia.size(), 3);
    // Two sales of 2.700 give 5.4, and their exact values 3.699 + 3.699 give 7.398. Adding values
    // already rounded to 3.70 would give 7.40.
    EXPECT_DOUBLE_EQ(dia[0]["QD"].toDouble(), 5.4);
    EXPECT_DOUBLE_EQ(dia[0]["VAL_LIQ"].toDouble(), 7.398);
    EXPECT_EQ(dia[1]["ST"].toString(), "F");
    EXPECT_EQ(dia[2]["DATA_MOV"].toDate(), QDate(2026, 12, 17));
    const auto mov = linhasVenda(db(), QStringLiteral("SELECT * FROM Movimento"));
    // Movimento ignores day and tax code: 2.7 + 2.7 + 1 + 1 = 7.4 in a single row.
    ASSERT_EQ(mov.size(), 1);
    EXPECT_DOUBLE_EQ(mov.first()["QD"].toDouble(), 7.4);

    const auto f = linhasVenda(db(), QStringLiteral("SELECT ST, Tp_ST, Id_Item FROM Tb_ItemXCupom WHERE Id_Item = 3"));
    ASSERT_EQ(f.size(), 1);
    // Code 14 is stored as F in both columns: it carries no rate, unlike a slot such as 01, which
    // gives 1800 and T01.
    EXPECT_EQ(f.first()["ST"].toString(), "F");
    EXPECT_EQ(f.first()["TP_ST"].toString(), "F");
}

// An item whose stock the pre-sale billing already took out adds nothing to Movimento.
TEST_F(GravaItem, ItemDePrevendaNaoMovimentaEstoque) {
    // The mark holds for one item only. The sale uses it up and records it as bMov 1, so the next
    // sale of the same product moves stock again; if it stayed set, later items would never leave
    // the stock.
    a.g.EstoqueJaMovimentado = 1;
    ASSERT_TRUE(vender(QStringLiteral("789"), QStringLiteral("1,000"), QStringLiteral("1,37"), QStringLiteral("01")));
    EXPECT_EQ(a.g.EstoqueJaMovimentado, 0);
    EXPECT_EQ(contaLinhas(db(), QStringLiteral("Movimento")), 0);
    EXPECT_EQ(linhasVenda(db(), QStringLiteral("SELECT bMov FROM Tb_ItemXCupom")).first()["BMOV"].toInt(), 1);
    ASSERT_TRUE(vender(QStringLiteral("789"), QStringLiteral("1,000"), QStringLiteral("1,37"), QStringLiteral("01")));
    EXPECT_EQ(contaLinhas(db(), QStringLiteral("Movimento")), 1);
}

// The product's tax columns come along; codes it lacks stay empty; the description is cut.
TEST_F(GravaItem, ColunasDoProduto) {
    // The description has 91 characters, so it is cut to 80 and the final b is lost. It is also
    // stored in capitals, and the CEST code loses the spaces around it.
    produtoVenda(db(), 55, QString(90, u'a') + QStringLiteral("b"), QStringLiteral("02"),
                 {{QStringLiteral("Codigo_CEST"), QStringLiteral(" 1234567 ")},
                  {QStringLiteral("cBenef"), QStringLiteral("SP123")},
                  {QStringLiteral("CST_PIS"), QStringLiteral("01")},
                  {QStringLiteral("CFOP_ECF"), QStringLiteral("5102")},
                  {QStringLiteral("Aliquota_ICMS"), 18}});
    ASSERT_TRUE(vender(QStringLiteral("55"), QStringLiteral("1,000"), QStringLiteral("9,99"), QStringLiteral("02")));
    // A product of an older file, whose PIS code was never filled.
    executaSql(db(), QStringLiteral("UPDATE PRODUTOS SET CST_PIS = NULL WHERE CODIGO = 789"));
    ASSERT_TRUE(vender(QStringLiteral("789"), QStringLiteral("1,000"), QStringLiteral("1,37"), QStringLiteral("04")));
    const auto i = linhasVenda(db(), QStringLiteral("SELECT * FROM Tb_ItemXCupom ORDER BY Id_Item"));
    ASSERT_EQ(i.size(), 2);
    EXPECT_EQ(i[0]["DESCRICAO"].toString(), QString(80, u'A'));
    EXPECT_EQ(i[0]["CODIGO_CEST"].toString(), "1234567");
    EXPECT_EQ(i[0]["CBENEF"].toString(), "SP123");
    EXPECT_EQ(i[0]["CST_PIS"].toString(), "01");
    EXPECT_EQ(i[0]["CFOP_ECF"].toString(), "5102");
    EXPECT_DOUBLE_EQ(i[0]["ALIQUOTA_ICMS"].toDouble(), 18);
    // Slot 2 is 12 % in this fixture, whereas the rate test above loads 7 % into the same slot.
    EXPECT_EQ(i[0]["ST"].toString(), "1200");
    // Columns the product does not fill must be null in the item row, not empty text.
    EXPECT_TRUE(i[1]["CODIGO_CEST"].isNull());
    EXPECT_TRUE(i[1]["CBENEF"].isNull());
    EXPECT_TRUE(i[1]["CST_PIS"].isNull());
    EXPECT_EQ(i[1]["TP_ST"].toString(), "S04") << "slot 4 is a service rate";
}

// A database that refuses any part leaves no part written, and says so.
TEST_F(GravaItem, FalhaDoBancoNaoDeixaNada) {
    // Without this table the stock movement cannot be written. The item row and the day's sum
    // belong to the same sale, so neither may remain.
    executaSql(db(), QStringLiteral("DROP TABLE Movimento"));
    a.g.NumeroItem = QStringLiteral("3");
    EXPECT_FALSE(vender(QStringLiteral("789"), QStringLiteral("1,000"), QStringLiteral("1,37"), QStringLiteral("01")));
    EXPECT_EQ(contaLinhas(db(), QStringLiteral("Tb_ItemXCupom")), 0);
    EXPECT_EQ(contaLinhas(db(), QStringLiteral("Tb_60D")), 0);
    // The item number stays at 3, so the failed sale uses up no number and a new attempt can take
    // the same one.
    EXPECT_EQ(a.g.NumeroItem, "3");
    ASSERT_FALSE(a.msg.caixas.isEmpty());
    EXPECT_TRUE(a.msg.caixas.last().texto.startsWith(QStringLiteral("Erro ao Gravar Item do Cupom Fiscal!")));
    EXPECT_EQ(a.msg.caixas.last().icone, Icone::Critico);

    // The boxes are cleared so that the count of one below belongs to the second failure alone.
    // That sale hands over 78A, which is not a number and so cannot be a product code.
    a.msg.caixas.clear();
    EXPECT_FALSE(vender(QStringLiteral("78A"), QStringLiteral("1,000"), QStringLiteral("1,37"), QStringLiteral("01")));
    EXPECT_EQ(contaLinhas(db(), QStringLiteral("Tb_ItemXCupom")), 0);
    EXPECT_EQ(a.msg.caixas.size(), 1);
}

} // namespace
