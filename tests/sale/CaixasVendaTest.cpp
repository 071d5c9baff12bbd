// The entry boxes: the code box's filter and quantity multiplier, the item total, the amount
// boxes' change rules, the clock and the wait banner.

#include "VendaTeste.h"
#include "sale/CaixasVenda.h"

namespace lumivo::teste {
namespace {

// Types the text into the code box as the window forwards it, key by key.
QString digitar(TelaVenda& t, const QString& teclas) {
    // Collects the keys that passed the filter. It can differ from what the box holds at the end,
    // because a multiplier key empties the box.
    QString aceitas;
    for (QChar c : teclas) {
        // The handler runs before the key joins the text, so on an "x" the box still holds just
        // the number typed so far.
        if (t.v.txtCodigo_KeyPress(c)) {
            aceitas += c;
            t.v.definirTexto(QStringLiteral("txtCodigo"), t.t("txtCodigo") + c);
        }
    }
    return aceitas;
}

TEST(CaixasVenda, MultiplicadorDaQuantidade) {
    // Upper or lower case X and * all multiply, and a lone point or comma marks the decimals.
    // "1,2,3" is no number and passes as typed; 0,0004 becomes 0,000 at three decimals without a
    // refusal.
    const struct {
        const char* teclas;
        const char* quantidade;
    } casos[] = {
        {"3X", "3,000"}, {"1.5*", "1,500"}, {"2,25x", "2,250"}, {"1,2,3x", "1,2,3"}, {"0,0004x", "0,000"},
    };
    for (const auto& c : casos) {
        TelaVenda t;
        QString focado;
        // Each focus request overwrites the last, so the check sees where the focus ended up.
        t.v.focar = [&focado](const QString& nome) { focado = nome; };
        t.v.LimpaTela();
        digitar(t, QString::fromLatin1(c.teclas));
        EXPECT_EQ(t.t("txtQuantidade"), QString::fromLatin1(c.quantidade)) << c.teclas;
        EXPECT_EQ(t.t("txtCodigo"), "") << c.teclas;
        EXPECT_EQ(focado, "txtCodigo") << c.teclas;
        EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << c.teclas;
    }
    // A quantity that is no number gives an item total of zero.
    TelaVenda t;
    // The price is in place before the multiplier runs, so the zero total comes from the quantity
    // and not from a missing price.
    t.v.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("2,99"));
    digitar(t, QStringLiteral("1,2,3x"));
    EXPECT_EQ(t.t("txtTotal"), "0,00");
}

TEST(CaixasVenda, MultiplicadorSemCodigoRecusaComMensagem) {
    TelaVenda t;
    t.v.LimpaTela();
    // Set after LimpaTela, so the check can tell a quantity left alone from one overwritten by the
    // refused multiplier.
    t.v.definirTexto(QStringLiteral("txtQuantidade"), QStringLiteral("2,000"));
    digitar(t, QStringLiteral("x"));
    EXPECT_EQ(t.t("txtQuantidade"), "2,000");
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo PDV"),
                                       QStringLiteral("Quantidade não poder ser um valor nulo !"), Icone::Critico,
                                       Botoes::Ok, 1}));
}

TEST(CaixasVenda, FiltroDoCodigo) {
    TelaVenda t;
    t.v.LimpaTela();
    // Letters, Enter, signs and the space are refused, so no negative quantity can be typed ahead
    // of a multiplier.
    EXPECT_EQ(digitar(t, QStringLiteral("7a8B9.,\r-+ ")), "789.,");
    QChar tab = u'\t', volta = u'\b';
    EXPECT_TRUE(t.v.txtCodigo_KeyPress(tab));
    EXPECT_TRUE(t.v.txtCodigo_KeyPress(volta));
    // The quantity box refuses even a digit.
    EXPECT_FALSE(t.v.txtQuantidade_KeyPress(QChar(u'5')));

    t.a.g.EntradaBloqueada = true;
    // The box still holds "789.,", so the "x" has a number before it and is refused by the lock
    // alone, as is the backspace accepted above.
    for (QChar c : QStringLiteral("5x\b"))
        EXPECT_FALSE(t.v.txtCodigo_KeyPress(c)) << "while a card receipt prints nothing is typed";
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
}

TEST(CaixasVenda, TotalDoItemERegrasDasCaixas) {
    // The product is rounded to the cent with halves going up: 0,333 x 3,00 = 0,999 gives 1,00,
    // and 0,005 x 1,00 gives 0,01. In "1.234,5" the point groups thousands, unlike the "1.5*" of
    // the code box.
    const struct {
        const char* quantidade;
        const char* preco;
        const char* total;
    } itens[] = {
        {"1,000", "2,99", "2,99"}, {"2,000", "2,99", "5,98"}, {"0,333", "3,00", "1,00"}, {"0,005", "1,00", "0,01"},
        {"abc", "2,99", "0,00"},   {"3", "1.234,5", "3.703,50"}, {"1,000", "", "0,00"},
    };
    for (const auto& i : itens) {
        TelaVenda t;
        // Setting the texts is enough: the change of a box recalculates the total, with no
        // explicit call.
        t.v.definirTexto(QStringLiteral("txtQuantidade"), QString::fromLatin1(i.quantidade));
        t.v.definirTexto(QStringLiteral("txtPrUnitario"), QString::fromLatin1(i.preco));
        EXPECT_EQ(t.t("txtTotal"), QString::fromLatin1(i.total)) << i.quantidade << " x " << i.preco;
    }

    // A negative amount turns to zero only from -1 down: "-1,50" gives 0,00 while "-0,50" stays.
    // This matches LeituraInicial, which stops at the comma and reads -1 and 0. Text that is no
    // number is left as typed, and an already formatted amount comes out the same.
    const struct {
        const char* escrito;
        const char* mostrado;
    } regras[] = {
        {"1234,5", "1.234,50"}, {"-1,50", "0,00"}, {"-0,50", "-0,50"}, {"0", "0,00"},       {"1.234,50", "1.234,50"},
        {"abc", "abc"},         {"12", "12,00"},   {"0,125", "0,13"},  {"-2", "0,00"},      {"1234567,891", "1.234.567,89"},
    };
    for (const char* caixa : {"txtTotal", "txtSubTotal"})
        for (const auto& r : regras) {
            TelaVenda t;
            t.v.definirTexto(QString::fromLatin1(caixa), QString::fromLatin1(r.escrito));
            EXPECT_EQ(t.t(caixa), QString::fromLatin1(r.mostrado)) << caixa << " " << r.escrito;
        }
}

TEST(CaixasVenda, TotalDoItemAoCentavo) {
    // A negative half cent rounds away from zero, to -1. All three decimals of the quantity count:
    // 1,355 x 6,99 = 9,47145 gives 947, where a quantity first rounded to 1,36 would give 951.
    const struct {
        const char *quantidade, *preco;
        qint64 centavos;
    } casos[] = {
        {"0,333", "3,00", 100}, {"2,000", "2,99", 598}, {"0,005", "1,00", 1},
        {"-0,005", "1,00", -1}, {"1,355", "6,99", 947}, {"abc", "2,99", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CaixasVenda::TotalItem(QString::fromLatin1(c.quantidade), QString::fromLatin1(c.preco)).emCentavos(),
                  c.centavos)
            << c.quantidade << " x " << c.preco;
}

TEST(CaixasVenda, LeituraDoNumeroInicial) {
    // The reading takes the point as decimal, skips blanks even between digits and stops at the
    // first other character. So "1.234,50" reads as 1.234, which is 1234 thousandths, and "1 2"
    // reads as 12.
    const struct {
        const char* texto;
        qint64 milesimos;
    } casos[] = {
        {"-1,50", -1000}, {"-0,50", 0}, {"1.234,50", 1234}, {"  12.5x", 12500}, {"abc", 0}, {"", 0}, {"1 2", 12000},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CaixasVenda::LeituraInicial(QString::fromLatin1(c.texto)).arredondado(3), c.milesimos) << c.texto;
}

TEST(CaixasVenda, RelogioDaBarraDeStatus) {
    TelaVenda t;
    // At 59 seconds the minute must still be 05, so seconds are cut and not rounded. Day 7 and
    // month 3 differ, which would expose a swapped order.
    t.v.tmrTempo_Timer(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 59)));
    EXPECT_EQ(t.t("lbHora"), "09:05");
    EXPECT_EQ(t.t("lbData"), "07/03/2026");
}

TEST(CaixasVenda, FaixaAguardeTravaOCodigo) {
    TelaVenda t;
    t.v.AguardeOn();
    EXPECT_TRUE(t.v.aguardeVisivel());
    EXPECT_EQ(t.t("txtAguarde"), "Aguarde...");
    EXPECT_TRUE(t.v.controle(QStringLiteral("txtCodigo")).somenteLeitura);
    // A second raise while the banner is up replaces its text.
    t.v.AguardeOn(QStringLiteral("Produto indisponível para venda"));
    EXPECT_EQ(t.t("txtAguarde"), "Produto indisponível para venda");
    // Raises are not counted: the first drop takes the banner off.
    t.v.AguardeOff();
    EXPECT_FALSE(t.v.aguardeVisivel());
    // Dropping the banner must also release the code box, or nothing more could be entered.
    EXPECT_FALSE(t.v.controle(QStringLiteral("txtCodigo")).somenteLeitura);
}

} // namespace
} // namespace lumivo::teste
