// The on-screen receipt: its header, the golden item lines in their fixed columns, the tax labels,
// the zero-total refusal, and what a new receipt and the clearing leave behind.

#include "VendaTeste.h"

namespace lumivo::teste {
namespace {

// Builds a coded item from digit strings. Quantity, price and total carry three implied decimals,
// so "0001500" is 1,500 and "000012500" is 12,50. The description is padded to 30 characters but
// not cut: the 32-character one used below goes in whole, so any shortening seen in a row is the
// screen's doing.
CupomTela::ItemCodificado item(const char* quantidade, const char* preco, const char* total,
                               const char* tributo = "14", const char* descricao = "ARROZ") {
    return {QStringLiteral("00000000000123"), QString::fromUtf8(descricao).leftJustified(30), QStringLiteral("UN"),
            QString::fromLatin1(quantidade), QString::fromLatin1(preco), QString::fromLatin1(total),
            QString::fromLatin1(tributo), QStringLiteral("0")};
}

// Starts at row 5 by default, because IniciaCupomTela leaves five header rows ahead of the items;
// pass 0 to compare the header too.
QStringList textos(const QList<LinhaCupom>& linhas, qsizetype de = 5) {
    QStringList r;
    for (qsizetype i = de; i < linhas.size(); ++i)
        r << linhas[i].texto;
    return r;
}

// Reads the number stored beside each row's text, with the same five-row skip as textos so that
// the two lists line up index by index.
QList<int> dados(const QList<LinhaCupom>& linhas, qsizetype de = 5) {
    QList<int> r;
    for (qsizetype i = de; i < linhas.size(); ++i)
        r << linhas[i].dado;
    return r;
}

// Totals, fields, banner and list are all dirtied first, so the zeros and blanks expected
// afterwards must come from IniciaCupomTela and not from a fresh fixture.
TEST(CupomTela, NovoCupomTemSoOCabecalhoETotaisZerados) {
    TelaVenda t;
    t.a.g.SubTotalCupom = Dinheiro::centavos(4590);
    t.a.g.ValorPago = Dinheiro::centavos(100);
    t.a.g.ValorDesconto = Dinheiro::centavos(5);
    t.a.g.QuantidadeItens = 3;
    t.a.g.CupomAberto = true;
    t.a.g.ClienteCupom[0] = QStringLiteral("123.456.789-09");
    t.v.definirTexto(QStringLiteral("txtDescricao"), QStringLiteral("ARROZ"));
    t.v.AguardeOn(QStringLiteral("Produto indisponível para venda"));
    t.v.AdicionaItemCupomTela(item("0001000", "000012500", "000000012500"));

    t.v.IniciaCupomTela();

    const QStringList cabecalho = {
        QStringLiteral("       C U P O M   F I S C A L   E L E T R Ô N I C O      "),
        QStringLiteral("=========================================================="),
        QStringLiteral("    CODIGO         DESCRICAO        UNIDADE      "),
        QStringLiteral("            QTD.    VALOR UNIT.       ST VALOR   "),
        QStringLiteral("----------------------------------------------------------")};
    // Compared from row 0 and as a whole list, so an item row left from before the call would fail
    // here as well as a wrong header.
    EXPECT_EQ(textos(t.v.lstCupom(), 0), cabecalho);
    EXPECT_EQ(dados(t.v.lstCupom(), 0), QList<int>(5, 0));
    EXPECT_EQ(t.a.g.NumeroItem, "0");
    EXPECT_EQ(t.t("txtSubTotal"), "0,00");
    EXPECT_EQ(t.t("txtDescricao"), "");
    // Only the banner's text goes back to its default; the product message set through AguardeOn
    // must not survive into the new receipt.
    EXPECT_EQ(t.t("txtAguarde"), "Aguarde...");
    EXPECT_TRUE(t.v.aguardeVisivel()) << "the banner keeps its visibility";
    EXPECT_TRUE(t.a.g.SubTotalCupom.zero());
    EXPECT_TRUE(t.a.g.ValorPago.zero());
    EXPECT_TRUE(t.a.g.ValorDesconto.zero());
    EXPECT_EQ(t.a.g.QuantidadeItens, 0);
    EXPECT_FALSE(t.a.g.CupomAberto);
    EXPECT_EQ(t.a.g.ClienteCupom[0], "");
}

// A quantity of exactly 1 gives a single row. Other quantities, fractions below 1 included, give
// two: the product first, then quantity x price = total. Whole quantities print without decimals
// (2), the others with three (1,500).
TEST(CupomTela, LinhasDosItensNasColunasFixas) {
    TelaVenda t;
    t.v.IniciaCupomTela();
    t.v.AdicionaItemCupomTela(item("0001000", "000012500", "000000012500"));
    t.v.AdicionaItemCupomTela(item("0002000", "000012500", "000000025000"));
    t.v.AdicionaItemCupomTela(item("0001500", "000012500", "000000018750"));
    t.v.AdicionaItemCupomTela(item("0000500", "000002000", "000000001000"));
    t.v.AdicionaItemCupomTela(
        item("0001000", "001000000000", "000001000000000", "14", "DESCRICAO MUITO LONGA DO PRODUTO"));

    const QStringList esperadas = {
        QStringLiteral("001-00000000000123 ARROZ           UN     12,50  F1"),
        QStringLiteral("002-00000000000123 ARROZ           UN    "),
        QStringLiteral("            2 x      12,50 =         25,00  F1"),
        QStringLiteral("003-00000000000123 ARROZ           UN    "),
        QStringLiteral("        1,500 x      12,50 =         18,75  F1"),
        QStringLiteral("004-00000000000123 ARROZ           UN    "),
        QStringLiteral("        0,500 x       2,00 =          1,00  F1"),
        QStringLiteral("005-00000000000123 DESCRICAO MUITO UN     1.000.000,00  F1"),
    };
    EXPECT_EQ(textos(t.v.lstCupom()), esperadas);
    // The amount is not padded on a one-row item: it follows five blanks after the unit, so 12,50
    // gives 51 characters while 1.000.000,00 stretches the last row to 58.
    EXPECT_EQ(esperadas[0].size(), 51);
    EXPECT_EQ(esperadas[1].size(), 41);
    // The second row is made of fixed fields: 13 for the quantity, 3 for " x ", 10 for the price,
    // 3 for " = ", 13 for the total and 4 for the label, 46 in all.
    EXPECT_EQ(esperadas[2].size(), 46);
    // The stored number is how many rows the item takes, held on its first row: 1 or 2, with 0 on
    // the continuation row.
    EXPECT_EQ(dados(t.v.lstCupom()), (QList<int>{1, 2, 0, 2, 0, 2, 0, 1}));
    // Counts items, not rows or units: eight rows were added and the quantities sum to 6, yet the
    // count is 5.
    EXPECT_EQ(t.a.g.QuantidadeItens, 5);
    EXPECT_EQ(t.v.lstCupomSelecionada(), t.v.lstCupom().size() - 1) << "the list scrolls to the last line";
}

TEST(CupomTela, PrecoDeUmMilhaoPerdeOsDigitosDaEsquerda) {
    TelaVenda t;
    t.v.IniciaCupomTela();
    // Quantity 2 forces the two-row form, where the price has a fixed width. The total, also 12
    // characters, fits its 13 columns and stays whole.
    t.v.AdicionaItemCupomTela(item("0002000", "001000000000", "000002000000000"));
    // "1.000.000,00" is 12 characters: the 10-column field keeps the rightmost ten.
    EXPECT_EQ(t.v.lstCupom().last().texto, QStringLiteral("            2 x 000.000,00 =  2.000.000,00  F1"));
}

TEST(CupomTela, DoMilesimoItemEmDianteAsColunasAndamUmaCasa) {
    TelaVenda t;
    t.v.IniciaCupomTela();
    // The printed number is this count plus one, so presetting 999 reaches item 1000 without
    // adding the others. Three digits are a minimum: the fourth is kept and pushes the rest of the
    // row right.
    t.a.g.QuantidadeItens = 999;
    t.v.AdicionaItemCupomTela(item("0001000", "000012500", "000000012500"));
    EXPECT_EQ(t.v.lstCupom().last().texto, QStringLiteral("1000-00000000000123 ARROZ           UN     12,50  F1"));
    EXPECT_EQ(t.a.g.QuantidadeItens, 1000);
}

TEST(CupomTela, TotalZeroERecusadoSemLinha) {
    TelaVenda t;
    t.v.IniciaCupomTela();
    // 4 thousandths show as 0,00: the total reads as zero.
    t.v.AdicionaItemCupomTela(item("0001000", "000000004", "000000000004"));
    // Five rows are the header alone. The count must stay at 0 too, or the next accepted item
    // would skip a number.
    EXPECT_EQ(t.v.lstCupom().size(), 5);
    EXPECT_EQ(t.a.g.QuantidadeItens, 0);
    // Stops the test when no box was shown, since the next check indexes the first one.
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo PDV"), QStringLiteral("Valor da Operação é igual a Zero"),
                                       Icone::Nenhum, Botoes::Ok, 1}));
}

// Codes 14, 15 and 16 have fixed labels. The low codes are one-based positions in the rate table,
// so "01" reads slot 0 and gives T17,00; a rate of 7 is padded to 07,00.
TEST(CupomTela, RotulosDosTributos) {
    EstadoGlobal g;
    g.TipoAliquota[0] = QStringLiteral("T");
    g.ValorAliquota[0] = QStringLiteral("17");
    g.TipoAliquota[1] = QStringLiteral("T");
    g.ValorAliquota[1] = QStringLiteral("7");
    // Slot 15 is where code 16 would land if it were looked up in the table. N1 is expected all
    // the same, which shows that the fixed label wins over a filled slot.
    g.TipoAliquota[15] = QStringLiteral("S");
    g.ValorAliquota[15] = QStringLiteral("2,5");
    const std::pair<const char*, const char*> casos[] = {
        {"14", "F1"}, {"15", "I1"}, {"16", "N1"}, {"01", "T17,00"}, {"02", "T07,00"}, {"3", "00,00"},
    };
    for (const auto& [codigo, rotulo] : casos)
        EXPECT_EQ(CupomTela::RotuloTributo(QString::fromLatin1(codigo), g), QString::fromLatin1(rotulo)) << codigo;
    // Filled only after the loop, because the "3" case there expects 00,00, with no type letter,
    // while this slot is still empty.
    g.ValorAliquota[2] = QStringLiteral("12");
    g.TipoAliquota[2] = QStringLiteral("T");
    EXPECT_EQ(CupomTela::RotuloTributo(QStringLiteral("03"), g), "T12,00");
}

TEST(CupomTela, LimpaTelaDeixaCupomESubtotal) {
    TelaVenda t;
    // A reference, not a copy: the values set through g are the ones the screen works on, and the
    // checks at the end read the same state.
    EstadoGlobal& g = t.a.g;
    t.v.IniciaCupomTela();
    t.v.AdicionaItemCupomTela(item("0001000", "000012500", "000000012500"));
    // Given with one decimal on purpose: LimpaTela must keep the amount yet leave it displayed as
    // 12,50.
    t.v.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("12,5"));
    t.v.definirTexto(QStringLiteral("txtCodigo"), QStringLiteral("789"));
    t.v.definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("2,000"));
    t.v.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("3,50"));
    g.ClienteCupom[1] = QStringLiteral("FULANO");
    g.ConsumidorNome = QStringLiteral("FULANO");
    g.ConsumidorCEP = QStringLiteral("70000-000");
    g.ConsumidorEmail = QStringLiteral("f@exemplo.com");
    g.CodigoPrevenda = 12;
    g.PrecoItemPrevenda = QStringLiteral("3,50");
    g.CupomTotalizado = 1;
    g.BaseDescontoSubTotal = Dinheiro::centavos(1000);
    g.DescontoSubTotalPercentual = Decimal::escalado(25, 1);
    g.DescontoSubTotalEnviado = 1;
    g.CupomIniciado = 1;
    g.VendedorSelecionado = 1;
    g.VendedorCupom = QStringLiteral("JOAO");
    g.PagamentosCupom = {QStringLiteral("01|10,00|10,00")};
    // The count is held apart from the payment list, so both have to be reset together or the next
    // receipt would start with them disagreeing.
    g.QtdPagamentosCupom = 1;
    g.XMLNFCe = QStringLiteral("<NFe/>");
    // A copy taken before the call, so the later comparison is against the old rows and not
    // against the list as LimpaTela leaves it.
    const auto linhas = t.v.lstCupom();

    t.v.LimpaTela();

    // This is the difference from IniciaCupomTela, which drops the item rows: here header and item
    // both stay.
    EXPECT_EQ(t.v.lstCupom(), linhas);
    EXPECT_EQ(t.t("txtSubTotal"), "12,50");
    EXPECT_EQ(t.t("txtCodigo"), "");
    // The quantity returns to one unit, not to blank or zero like the fields around it.
    EXPECT_EQ(t.t("txtQuantidade"), "1,000");
    EXPECT_EQ(t.t("txtPrUnitario"), "0,00");
    EXPECT_EQ(t.t("txtTotal"), "0,00");
    EXPECT_EQ(t.t("lbCli2"), "");
    EXPECT_EQ(g.ClienteCupom[1], "");
    EXPECT_EQ(g.ConsumidorNome, "");
    EXPECT_EQ(g.ConsumidorCEP, "");
    EXPECT_EQ(g.ConsumidorEmail, "") << "the next receipt's e-mail";
    EXPECT_EQ(g.CodigoPrevenda, 0);
    EXPECT_EQ(g.PrecoItemPrevenda, "");
    EXPECT_EQ(g.CupomTotalizado, 0);
    EXPECT_TRUE(g.BaseDescontoSubTotal.zero());
    EXPECT_TRUE(g.DescontoSubTotalPercentual.zero());
    EXPECT_EQ(g.DescontoSubTotalEnviado, 0);
    EXPECT_EQ(g.CupomIniciado, 0);
    EXPECT_EQ(g.VendedorSelecionado, 0);
    EXPECT_EQ(g.VendedorCupom, "");
    EXPECT_TRUE(g.PagamentosCupom.isEmpty());
    EXPECT_EQ(g.QtdPagamentosCupom, 0);
    EXPECT_EQ(g.XMLNFCe, "");
}

} // namespace
} // namespace lumivo::teste
