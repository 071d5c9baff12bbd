// The receipt-row writers on a fresh if.db in NFC-e mode (the pseudo-device's counters live in
// the same file): the row a receipt begins with, its total once, its discount and surcharge in
// money, and its net total at the close.
#include "salerecord/Grava_Cupom.h"
#include "support/VendaTeste.h"

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Each test begins a receipt with Grava_Cupom, calls the later writers on it and reads the row
// back from the local database. The writers take their input from the shared globals in a.g and
// find the receipt through the CCF held there, so a CCF without a row is how the tests provoke a
// failure. The order matters: the total is written before the discounts, surcharges and net total
// that build on it.
class GravaCupom : public ::testing::Test {
protected:
    void SetUp() override {
        apontaCursoresVenda(a);
        identidadeVenda(a.g, QStringLiteral("NFC-e"));
        executaSql(db(), QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
    }
    QSqlDatabase db() const { return a.pasta.banco(); }
    QVariantMap cupom() {
        const auto l = linhasVenda(db(), QStringLiteral("SELECT * FROM Tb_Cupom"));
        // With two receipts in the table, the last row read is taken as the newest; an empty table
        // gives an empty map, whose values all read as null.
        return l.isEmpty() ? QVariantMap() : l.last();
    }
    AmbienteTeste a;
};

TEST_F(GravaCupom, LinhaDoCupomComContadoresDoDispositivo) {
    // With access control on, the operator's name goes into OP_CAIXA. The second receipt turns it
    // off and expects null there.
    a.g.ControleAcesso = 1;
    a.g.NomeUsuario = QStringLiteral("MARIA");
    a.g.VendedorObrigatorio = 1;
    a.g.VendedorCupom = QStringLiteral(" JOAO ");
    a.g.CodigoPrevenda = 42;
    ASSERT_TRUE(Sintegra::Grava_Cupom(a.ctx));
    const QVariantMap c = cupom();
    EXPECT_EQ(c["COO"].toString(), "0000");
    EXPECT_EQ(c["CCF"].toInt(), 1);
    EXPECT_EQ(c["S_FISCAL"].toString(), "SERIE0000000000001");
    EXPECT_EQ(c["CX"].toString(), "0005");
    EXPECT_EQ(c["DATA"].toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(c["HORA"].toString(), "10:00:00");
    EXPECT_EQ(c["MODELO"].toString(), "MP-4000 TH FI");
    EXPECT_EQ(c["USUARIO"].toString(), "03");
    EXPECT_EQ(c["OP_CAIXA"].toString(), "MARIA");
    EXPECT_EQ(c["VENDEDOR"].toString(), "JOAO");
    EXPECT_EQ(c["ID_PEDIDO"].toInt(), 42);
    EXPECT_EQ(c["STATUS"].toInt(), 0);
    EXPECT_EQ(a.g.CodigoCupom.toInt(), c["COD_CUPOM"].toInt());
    // The number is used up with the row.
    EXPECT_EQ(linhasVenda(db(), QStringLiteral("SELECT nCOO FROM Tb_ECF")).first()["NCOO"].toInt(), 2);

    // The second receipt covers the blanks: no seller gives null rather than an empty text, and a
    // user number of spaces becomes 00.
    a.g.ControleAcesso = 0;
    a.g.VendedorCupom.clear();
    a.g.NumeroUsuarioECF = QStringLiteral("  ");
    ASSERT_TRUE(Sintegra::Grava_Cupom(a.ctx));
    const QVariantMap d = cupom();
    EXPECT_EQ(d["CCF"].toInt(), 2);
    EXPECT_EQ(d["USUARIO"].toString(), "00");
    EXPECT_TRUE(d["OP_CAIXA"].isNull());
    EXPECT_TRUE(d["VENDEDOR"].isNull());
}

// Subtotal, discount in money and customer go in once per receipt; a missing row says so.
TEST_F(GravaCupom, TotalUmaVezPorCupom) {
    ASSERT_TRUE(Sintegra::Grava_Cupom(a.ctx));
    a.g.SubTotalECF = 125.5;
    a.g.DescontoSubTotalValor = 5;
    a.g.ClienteCupom[0] = QStringLiteral(" 123.456.789-09 ");
    a.g.ClienteCupom[1] = QStringLiteral("ANA");
    a.g.ConsumidorEmail = QStringLiteral("ana@exemplo.com.br ");
    ASSERT_TRUE(PAF::Grava_Total_Cupom(a.ctx));
    EXPECT_EQ(a.g.CupomTotalizado, 1);
    // CupomTotalizado is already 1, so the second call succeeds without writing: neither 99 nor
    // OUTRA may reach the row.
    a.g.SubTotalECF = 99;
    a.g.ClienteCupom[1] = QStringLiteral("OUTRA");
    ASSERT_TRUE(PAF::Grava_Total_Cupom(a.ctx));
    const QVariantMap c = cupom();
    EXPECT_DOUBLE_EQ(c["SUBTOTAL"].toDouble(), 125.5);
    EXPECT_DOUBLE_EQ(c["VALOR_DESCONTO"].toDouble(), 5);
    EXPECT_EQ(c["DOC"].toString(), "123.456.789-09");
    EXPECT_EQ(c["NOME"].toString(), "ANA");
    EXPECT_EQ(c["EMAIL_DANFE"].toString(), "ana@exemplo.com.br");

    // Clearing the flag makes the writer try again, and no receipt has CCF 99. The call fails with
    // a single box but still sets the flag, so the same error is not raised again for this
    // receipt.
    a.g.CupomTotalizado = 0;
    a.g.ContadorCCF = 99;
    EXPECT_FALSE(PAF::Grava_Total_Cupom(a.ctx));
    EXPECT_EQ(a.g.CupomTotalizado, 1);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas.first(), (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Erro ao Gravar Total do Cupom Fiscal!"),
                                           Icone::Critico, Botoes::Ok, 1}));
}

// Each discount and surcharge keeps its own money value, whatever came before it.
TEST_F(GravaCupom, DescontoEAcrescimoEmDinheiro) {
    ASSERT_TRUE(Sintegra::Grava_Cupom(a.ctx));
    a.g.SubTotalECF = 100;
    // The percentages need this subtotal of 100 on the receipt: 10 % gives 10.00.
    ASSERT_TRUE(PAF::Grava_Total_Cupom(a.ctx));
    struct Passo {
        bool desconto;
        const char* texto;
        const char* tipo;
        double valorDado;
        const char* coluna;
        double esperado;
    };
    // The steps run in this order on one receipt, and the fourth depends on the third: 100 - 3.25
    // is 96.75, and 5 % of that is 4.8375, stored as 4.84. Moving a step changes the expected
    // values.
    const Passo passos[] = {
        {true, "10", "P", 0, "VALOR_DESCONTO", 10.00},  // a percentage given outside the dialog
        {true, "10", "P", 7.5, "VALOR_DESCONTO", 7.50}, // the money value the caller worked out
        {true, "3,25", "V", 0, "VALOR_DESCONTO", 3.25},
        {false, "5", "P", 0, "VALOR_ACRESCIMO", 4.84},   // 5 % of 100 - 3,25, to the cent
        {false, "2,5", "V", 0, "VALOR_ACRESCIMO", 2.50}, // after a discount: its own value
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.texto);
        a.g.DescontoSubTotalTexto = QString::fromLatin1(p.texto);
        a.g.TipoDescontoSubTotal = QString::fromLatin1(p.tipo);
        // Zero means the value is worked out from the text and its type. Any other value wins over
        // the text: in the second step 7.50 is stored although 10 % would be 10.00.
        a.g.DescontoSubTotalValor = p.valorDado;
        ASSERT_TRUE(p.desconto ? Sintegra::Grava_Desconto_SubTotal(a.ctx) : Sintegra::Grava_Acrescimo_SubTotal(a.ctx));
        const QVariantMap c = cupom();
        EXPECT_DOUBLE_EQ(c[QString::fromLatin1(p.coluna)].toDouble(), p.esperado);
        EXPECT_EQ(c["ID_MOV"].toString(), p.desconto ? "D" : "A");
        EXPECT_EQ(c[p.desconto ? "TP_DESC" : "TP_ACRE"].toString(), QString::fromLatin1(p.tipo));
    }
    // These columns hold the latest surcharge and the latest discount, not sums: 2.5 and not 4.84
    // + 2.5, 3.25 and not 7.5 + 3.25.
    EXPECT_DOUBLE_EQ(cupom()["ACRE_SUBTOTAL"].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(cupom()["DESCONTO_ST"].toDouble(), 3.25);
}

TEST_F(GravaCupom, TotalLiquidoNoFechamento) {
    ASSERT_TRUE(Sintegra::Grava_Cupom(a.ctx));
    a.g.SubTotalECF = 7.39;
    ASSERT_TRUE(PAF::Grava_Total_Cupom(a.ctx));
    for (const char* v : {"3.69", "3.70"})
        executaSql(db(), QStringLiteral("INSERT INTO Tb_ItemXCupom (S_Fiscal, CCF, Valor_Liquido, Desconto_Item) "
                                        "VALUES ('SERIE0000000000001', 1, ?, 0.25)"),
                   {QString::fromLatin1(v)});
    // The net total comes from the item rows with this serial and CCF: 3.69 + 3.70 = 7.39, and
    // their discounts 0.25 + 0.25 = 0.5. The subtotal written before goes back to 0.
    ASSERT_TRUE(PAF::Grava_Total_Liquido_Cupom(a.ctx));
    const QVariantMap c = cupom();
    EXPECT_DOUBLE_EQ(c["VALOR_LIQUIDO"].toDouble(), 7.39);
    EXPECT_DOUBLE_EQ(c["DESCONTO_ST"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(c["SUBTOTAL"].toDouble(), 0);

    // No receipt has CCF 50, so the close fails. It must still release the input lock, or the
    // terminal would stay blocked after the error.
    a.g.ContadorCCF = 50;
    a.g.EntradaBloqueada = true;
    EXPECT_FALSE(PAF::Grava_Total_Liquido_Cupom(a.ctx));
    EXPECT_FALSE(a.g.EntradaBloqueada);
    ASSERT_FALSE(a.msg.caixas.isEmpty());
    EXPECT_EQ(a.msg.caixas.last().texto, "Erro ao Gravar Total Liquido do Cupom Fiscal!");
}

} // namespace
