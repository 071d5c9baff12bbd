// The four adjustment dialogs: the rounding and limits of the totals, the calculator entry, the
// confirmation's refusals and what a confirmed adjustment leaves on the sale screen and in the
// shared state, with the driver scripted; then, on each technology's real device through the
// sale keys, a discount and a surcharge reaching the device and the receipt row.

#include "TelaLogica.h"
#include "TerminalVenda.h"
#include "sale/AjusteVenda.h"
#include "salerecord/ReplicacaoTeste.h"

namespace lumivo::teste {
namespace {

using namespace CodigosTecla;

// Turns a literal such as "32,10" into money. The result is unwrapped without a check, so pass
// well-formed Brazilian amounts and nothing else.
Dinheiro reais(const char* texto) { return dinheiroBrasil(QString::fromLatin1(texto)).value(); }

// Types keys into the figure box as the window hands them over: a key the logic leaves to the
// box edits the text as a box would (Backspace deletes, a letter is appended).
void digita(AjusteLogica& l, const QString& teclas) {
    for (QChar c : teclas) {
        // The selection is read before the key is handed over, because both the logic and the edit
        // below must see the box as it was when the key arrived.
        const bool selecionado = l.figuraSelecionada();
        // A false return means the logic dealt with the key itself, as with the digits the
        // calculator consumes or a letter it drops; editing the text here as well would apply the
        // key twice.
        if (!l.txtFigura_KeyPress(c, selecionado))
            continue;
        // Typing over a selection replaces it, so the edit starts from an empty text; Backspace on
        // a selection therefore just empties the box, which is how a test reaches the "not a
        // number" refusal.
        QString t = selecionado ? QString() : l.txtFigura();
        if (c != u'\b')
            t += c;
        else if (!selecionado)
            t.chop(1);
        // The logic hears of the edit as it would from a real box, with the whole new text and not
        // the single key.
        l.txtFigura_Change(t);
    }
}

// ---- the arithmetic ----

struct CasoTotal {
    TipoAjuste tipo;
    const char* base;
    // The figure as it stands in the box, so it may be empty, negative or no number.
    const char* figura;
    // True reads the figure as a percentage of the base, false as money.
    bool percentual;
    const char* total;
};

class TotalAjuste : public ::testing::TestWithParam<CasoTotal> {};

// The comparison is on the formatted text, so a wrong cent and a wrong decimal format both fail.
TEST_P(TotalAjuste, ArredondamentoELimites) {
    const CasoTotal& c = GetParam();
    EXPECT_EQ(textoBrasil(AjusteLogica::Total(c.tipo, reais(c.base), QString::fromLatin1(c.figura), c.percentual)),
              QString::fromLatin1(c.total));
}

using T = TipoAjuste;
// Each row reads: base, figure, and the total after the adjustment. For an item of 1,25 at 10 %
// the share 0,125 becomes 0,12, giving 1,13 with a discount and 1,37 with an increase; for 1,35
// the share becomes 0,14 and leaves 1,21. Total does not refuse a figure: 32,10 off 32,10 gives
// 0,00 here, while the subtotal dialog's confirmation turns it down.
INSTANTIATE_TEST_SUITE_P(
    Casos, TotalAjuste,
    ::testing::Values(
        // 3 % of 10,99 is 0,3297: the discount never goes up to the next cent, the surcharge does
        // at three decimals.
        CasoTotal{T::DescontoSubTotal, "10,99", "3,00", true, "10,67"},
        CasoTotal{T::AcrescimoSubTotal, "10,99", "3,00", true, "11,32"},
        CasoTotal{T::DescontoSubTotal, "32,10", "5,00", false, "27,10"},
        CasoTotal{T::AcrescimoSubTotal, "32,10", "5,00", false, "37,10"},
        // 2,5 % of 0,99 is 0,02475: four decimals give 0,0248, whose cents 0,02 are not above it.
        CasoTotal{T::DescontoSubTotal, "0,99", "2,50", true, "0,97"},
        // 3,33 % of 10,00 is 0,333, cut to 0,33.
        CasoTotal{T::AcrescimoSubTotal, "10,00", "3,33", true, "10,33"},
        CasoTotal{T::AcrescimoSubTotal, "32,10", "100,00", true, "64,20"},
        // On an item halves go to the even cent: 0,125 -> 0,12, 0,135 -> 0,14.
        CasoTotal{T::DescontoItem, "10,00", "10,00", true, "9,00"},
        CasoTotal{T::DescontoItem, "1,25", "10,00", true, "1,13"},
        CasoTotal{T::AcrescimoItem, "1,25", "10,00", true, "1,37"},
        CasoTotal{T::DescontoItem, "1,35", "10,00", true, "1,21"},
        // A figure that is no number leaves the base; a negative one counts by its size.
        CasoTotal{T::DescontoSubTotal, "32,10", "", false, "32,10"},
        CasoTotal{T::DescontoItem, "5,00", "1,0a", false, "5,00"},
        CasoTotal{T::DescontoItem, "5,00", "-1,00", false, "4,00"},
        CasoTotal{T::DescontoSubTotal, "32,10", "32,10", false, "0,00"}));

// A receipt line is 42 columns: the label, the percentage in brackets when there is one, blanks,
// and the amount flush right. For 5,00 off the subtotal that is 14 + 23 + 5; with "(10,00%)" the
// label part grows to 22 and the blanks shrink to 15.
TEST(AjusteVenda, LinhasDoCupom) {
    const QString d = AjusteLogica::LinhaAjuste(T::DescontoSubTotal, false, "5,00", -reais("5,00"));
    EXPECT_EQ(d, QStringLiteral("DESCONTO  ST. ") + QString(23, u' ') + QStringLiteral("-5,00"));
    EXPECT_EQ(d.size(), 42);
    EXPECT_EQ(AjusteLogica::LinhaAjuste(T::DescontoSubTotal, true, "10,00", -reais("3,21")),
              QStringLiteral("DESCONTO  ST. (10,00%)") + QString(15, u' ') + QStringLiteral("-3,21"));
    EXPECT_EQ(AjusteLogica::LinhaAjuste(T::AcrescimoSubTotal, false, "1,00", reais("1,00")),
              QStringLiteral("ACRESCIMO ST.") + QString(25, u' ') + QStringLiteral("1,00"));
    // The sign printed is that of the amount handed in: a subtotal discount is passed negative, an
    // item discount positive.
    EXPECT_EQ(AjusteLogica::LinhaAjuste(T::DescontoItem, true, "10,00", reais("1,00")),
              QStringLiteral("DESCONTO       (10,00%)") + QString(15, u' ') + QStringLiteral("1,00"));
    EXPECT_EQ(AjusteLogica::LinhaAjuste(T::AcrescimoItem, false, "0,50", reais("0,50")).left(15),
              QStringLiteral("ACRESCIMO      "));
}

// Digits enter from the right, as on a till: "0" with 5 is 0,05, then 0 makes it 0,50. The flag
// says whether the current text is selected and so replaced. Thousands points are dropped from the
// result, and nullopt means the digit gives no new text. "99999999999,99" already has 13 digits,
// so a fourteenth is refused.
TEST(AjusteVenda, CalculadoraConsomeODigito) {
    EXPECT_EQ(AjusteLogica::Calculadora("0", true, u'5'), "0,05");
    EXPECT_EQ(AjusteLogica::Calculadora("0,05", false, u'0'), "0,50");
    EXPECT_EQ(AjusteLogica::Calculadora("1.234,56", false, u'7'), "12345,67");
    EXPECT_EQ(AjusteLogica::Calculadora("", false, u'1'), "0,01");
    EXPECT_EQ(AjusteLogica::Calculadora("1,0a", false, u'1'), std::nullopt) << "letters stay, the digit is lost";
    EXPECT_EQ(AjusteLogica::Calculadora("99999999999,99", false, u'1'), std::nullopt) << "13 digits at most";
}

// ---- the dialogs with the driver scripted ----

class DialogoAjuste : public ::testing::Test {
protected:
    // Tests also call this by hand to start a second case in the same body. It puts back the
    // technology, the subtotal, the last item and the row mark, but not the recorded calls, the
    // message boxes, the scripted answers or the shared discount state; a case that depends on
    // those must reset them itself.
    void SetUp() override {
        EstadoGlobal& g = t.a.g;
        g.TecnologiaECF = QStringLiteral("DARUMA");
        g.SimboloMoeda = QStringLiteral("R$");
        g.SubTotalCupom = reais("32,10");
        g.ValorUltimoItem = reais("10,00");
        t.v.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("32,10"));
        linhasAntes = t.v.lstCupom().size();
    }
    // A dialog whose driver answers `resposta` and records what it was handed.
    std::unique_ptr<AjusteLogica> abre(TipoAjuste tipo, const QString& resposta = QStringLiteral("OK")) {
        // The driver operations are replaced before Form_Load runs, so whatever the dialog asks of
        // the driver while loading is recorded too. The lambdas capture the fixture, which must
        // outlive the dialog.
        auto l = std::make_unique<AjusteLogica>(t.a.ctx, t.v, tipo);
        l->op.StatusCupom = [this](Contexto&) {
            chamadas << QStringLiteral("StatusCupom");
            // The status call reports through the shared state, so the script writes the flag
            // there as well as returning a value.
            t.a.g.FechamentoIniciadoECF = fechamentoIniciado;
            return QVariant(2);
        };
        l->op.SubTotal = [this](Contexto&) {
            chamadas << QStringLiteral("SubTotal");
            return QString();
        };
        // The three figures recorded are the value, 1 for a percentage or 0 for money, and a third
        // text that holds the money a percentage is worth and is empty for a discount in money.
        l->op.DescontoSubTotal = [this, resposta](Contexto&, const QString& v, int k, const QString& m) {
            chamadas << QStringLiteral("DescontoSubTotal %1 %2 %3").arg(v).arg(k).arg(m);
            return resposta;
        };
        l->op.AcrescimoSubTotal = [this, resposta](Contexto&, const QString& v, int k) {
            chamadas << QStringLiteral("AcrescimoSubTotal %1 %2").arg(v).arg(k);
            return resposta;
        };
        l->op.DescontoItem = [this, resposta](Contexto&, const QString& v, int k) {
            chamadas << QStringLiteral("DescontoItem %1 %2").arg(v).arg(k);
            return resposta;
        };
        l->op.AcrescimoItem = [this, resposta](Contexto&, const QString& v, int k) {
            chamadas << QStringLiteral("AcrescimoItem %1 %2").arg(v).arg(k);
            return resposta;
        };
        // Records the shared state as it stands at the moment of the call, not its arguments: this
        // proves that the base, the money and the percentage are filled in before the discount is
        // spread over the items.
        l->op.Rateia_Desconto_SubTotal = [this](Contexto& ctx) {
            const EstadoGlobal& g = *ctx.g;
            chamadas << QStringLiteral("Rateia %1 %2 %3")
                            .arg(textoBrasil(g.BaseDescontoSubTotal))
                            .arg(g.ValorAuxiliar)
                            .arg(g.DescontoSubTotalPercentual.textoExato());
            return rateio;
        };
        l->Form_Load();
        return l;
    }
    // The texts of the rows added since the last SetUp; it relies on the list growing at its end.
    QStringList linhasNovas() const {
        QStringList r;
        for (qsizetype i = linhasAntes; i < t.v.lstCupom().size(); ++i)
            r << t.v.lstCupom()[i].texto;
        return r;
    }
    // Nothing of the sale changed.
    void nadaMudou() {
        // The expected values are the ones SetUp left. The last two checks hold only while no
        // subtotal discount has been confirmed in the test, since SetUp does not clear that state.
        EXPECT_EQ(t.t("txtSubTotal"), "32,10");
        EXPECT_EQ(t.a.g.SubTotalCupom, reais("32,10"));
        EXPECT_TRUE(linhasNovas().isEmpty());
        EXPECT_TRUE(t.a.g.BaseDescontoSubTotal.zero());
        EXPECT_EQ(t.a.g.ValorAuxiliar, 0);
    }

    TelaLogica t;
    // Number of receipt rows on the screen before the dialog acts.
    qsizetype linhasAntes = 0;
    QStringList chamadas;
    // What the scripted status puts in FechamentoIniciadoECF; 1 plays a receipt whose closing has
    // already begun on the printer.
    int fechamentoIniciado = 0;
    // The outcome the scripted spreading gives back; success unless a test changes it.
    ResultadoOperacao rateio = ResultadoOperacao::feito();
};

TEST_F(DialogoAjuste, DescontoEmValorNoSubTotal) {
    auto l = abre(T::DescontoSubTotal);
    EXPECT_EQ(l->legenda(), "DESCONTO SOBRE SUB-TOTAL");
    EXPECT_EQ(l->txtSubTotal(), "32,10");
    EXPECT_EQ(l->Label6(), "(R$)");
    EXPECT_FALSE(l->percentual());
    // 5 gives 0,05, the x changes nothing, and the two zeros shift it to 0,50 and 5,00.
    digita(*l, QStringLiteral("5x00"));
    EXPECT_EQ(l->txtFigura(), "5,00") << "the letter is dropped";
    EXPECT_EQ(l->txtTotal(), "27,10");
    l->Command1_Click();
    EXPECT_TRUE(l->fechado());
    // The order matters: the printer's status is asked before the discount is sent, and the
    // subtotal is read again afterwards. The entry ending in a blank has an empty third text,
    // because the discount is in money.
    EXPECT_EQ(chamadas, (QStringList{"SubTotal", "StatusCupom", "DescontoSubTotal 5 0 ", "SubTotal"}));
    EXPECT_EQ(t.t("txtSubTotal"), "27,10");
    EXPECT_EQ(t.a.g.SubTotalCupom, reais("27,10"));
    // Two rows are added: a rule of 18 dashes ending at column 46, then the 42-column line after
    // four blanks, so both end at the same column.
    EXPECT_EQ(linhasNovas(), (QStringList{QString(28, u' ') + QString(18, u'-'),
                                          QStringLiteral("    DESCONTO  ST. ") + QString(23, u' ') + "-5,00"}));
    EXPECT_EQ(t.v.lstCupomSelecionada(), t.v.lstCupom().size() - 1);
    const EstadoGlobal& g = t.a.g;
    EXPECT_EQ(g.TipoDescontoSubTotal, "V");
    // The base is the subtotal before the discount, though SubTotalCupom already holds the reduced
    // one.
    EXPECT_EQ(g.BaseDescontoSubTotal, reais("32,10"));
    EXPECT_EQ(g.ValorAuxiliar, 5);
    EXPECT_EQ(g.DescontoSubTotalValor, 5);
    // A discount in money is also kept as a percentage of the base, 5 / 32,10, with its full
    // decimals; this is the figure the spreading finds in the state.
    EXPECT_EQ(g.DescontoSubTotalPercentual.textoExato(), "15.5763239875389") << "not cut to cents";
    EXPECT_TRUE(t.a.msg.caixas.isEmpty());
}

TEST_F(DialogoAjuste, DescontoPercentualEValorEnviadoPorTecnologia) {
    struct Caso {
        const char* tecnologia;
        const char* enviado;
    };
    // The same 10 % reaches the drivers in different forms: BEMATECH gets the figure with its two
    // decimals, the other two a bare 10. The last text is the money, 10 % of 32,10.
    for (const Caso c : {Caso{"DARUMA", "DescontoSubTotal 10 1 3,21"}, Caso{"BEMATECH", "DescontoSubTotal 10,00 1 3,21"},
                         Caso{"NCR", "DescontoSubTotal 10 1 3,21"}}) {
        SCOPED_TRACE(c.tecnologia);
        // The previous round took its discount, so the subtotal and the row mark must be set
        // again; the recorded calls are cleared separately because SetUp keeps them.
        SetUp();
        chamadas.clear();
        t.a.g.TecnologiaECF = QString::fromLatin1(c.tecnologia);
        auto l = abre(T::DescontoSubTotal);
        l->optPercent_Click();
        EXPECT_EQ(l->Label6(), "(%)");
        // With the figure selected, the first digit typed next replaces the old text instead of
        // being added to it.
        EXPECT_TRUE(l->figuraSelecionada()) << "the focus goes back to the figure";
        digita(*l, QStringLiteral("1000"));
        EXPECT_EQ(l->txtTotal(), "28,89");
        l->Command1_Click();
        EXPECT_TRUE(chamadas.contains(QString::fromLatin1(c.enviado))) << chamadas.join(" | ").toStdString();
        EXPECT_EQ(t.a.g.TipoDescontoSubTotal, "P");
        // Row 0 is the rule of dashes, so the discount line is row 1.
        EXPECT_TRUE(linhasNovas().value(1).startsWith(QStringLiteral("    DESCONTO  ST. (10,00%)")));
    }
}

// Each refusal must show exactly one box, keep the dialog open with the figure selected for
// retyping, and send no adjustment to the driver.
TEST_F(DialogoAjuste, RecusasDeixamODialogoAbertoENadaMuda) {
    struct Caso {
        TipoAjuste tipo;
        const char* teclas;
        const char* texto;
        const char* titulo;
    };
    // The limits differ by dialog. A subtotal discount must leave something, so 32,10 off 32,10 is
    // refused; an item discount may reach the whole 10,00 and is refused from 10,01; a surcharge
    // may equal its base and is refused from 32,11.
    for (const Caso c : {
             Caso{T::DescontoSubTotal, "\b", "Entre com um dado numérico", "ERRO"},
             Caso{T::DescontoSubTotal, "0", "Item sem Desconto", "AVISO"},
             Caso{T::AcrescimoSubTotal, "0", "Item sem acréscimo", "AVISO"},
             // The whole subtotal is refused; a surcharge one cent over 100 % too.
             Caso{T::DescontoSubTotal, "3210", "Desconto excedeu o limite", "ERRO"},
             Caso{T::AcrescimoSubTotal, "3211", "Acréscimo excedeu o limite", "ERRO"},
             Caso{T::DescontoItem, "1001", "Desconto excedeu o limite", "ERRO"},
             Caso{T::DescontoItem, "1,00a", "Entre com um dado numérico", "ERRO"},
             Caso{T::AcrescimoItem, "0", "Item sem Acréscimo", "AVISO"},
         }) {
        SCOPED_TRACE(c.texto);
        t.a.msg.caixas.clear();
        chamadas.clear();
        auto l = abre(c.tipo);
        digita(*l, QString::fromUtf8(c.teclas));
        l->Command1_Click();
        EXPECT_FALSE(l->fechado());
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QString::fromLatin1(c.titulo), QString::fromUtf8(c.texto), Icone::Nenhum,
                                            Botoes::Ok, 1}));
        EXPECT_TRUE(l->figuraSelecionada());
        // Reading the status or the subtotal is allowed before a refusal, so the check looks for
        // the adjustment commands by name instead of asking for an empty list.
        EXPECT_FALSE(chamadas.join(u' ').contains(QStringLiteral("Desconto"))) << "nothing sent";
        EXPECT_FALSE(chamadas.join(u' ').contains(QStringLiteral("Acrescimo")));
        nadaMudou();
    }
}

// The accepted side of the limits above: 32,09 off leaves 0,01, and 100 % more doubles 32,10 to
// 64,20.
TEST_F(DialogoAjuste, UmCentavoDentroDoLimiteEAceito) {
    auto d = abre(T::DescontoSubTotal);
    digita(*d, QStringLiteral("3209"));
    d->Command1_Click();
    EXPECT_TRUE(d->fechado());
    EXPECT_EQ(t.t("txtSubTotal"), "0,01");

    // The discount left a subtotal of 0,01; without this the surcharge would be worked out on that
    // cent instead of 32,10.
    SetUp();
    auto a = abre(T::AcrescimoSubTotal);
    a->optPercent_Click();
    digita(*a, QStringLiteral("10000"));
    a->Command1_Click();
    EXPECT_TRUE(a->fechado()) << "100 % is the limit";
    EXPECT_EQ(t.t("txtSubTotal"), "64,20");
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
}

// When the status says the closing has begun, a subtotal adjustment must stop there with a
// message, whichever its direction.
TEST_F(DialogoAjuste, CupomTotalizadoNaImpressora) {
    fechamentoIniciado = 1;
    for (TipoAjuste tipo : {T::DescontoSubTotal, T::AcrescimoSubTotal}) {
        t.a.msg.caixas.clear();
        chamadas.clear();
        auto l = abre(tipo);
        digita(*l, QStringLiteral("100"));
        l->Command1_Click();
        EXPECT_EQ(t.a.msg.textos(), QStringList{"Cupom Fiscal Totalizado!"});
        // The script set the flag to 1, so 0 here shows that the dialog puts it back after
        // refusing.
        EXPECT_EQ(t.a.g.FechamentoIniciadoECF, 0);
        // With the status as the last call, neither the adjustment nor a later subtotal read went
        // to the driver.
        EXPECT_EQ(chamadas.last(), "StatusCupom");
        nadaMudou();
    }
}

// Here the command does go to the driver and its answer is the refusal. The dialog must show a
// critical box without a title, stay open, and leave the screen and the state as they were, so
// those may change only after the answer is accepted.
TEST_F(DialogoAjuste, RespostaDoDriverRecusada) {
    struct Caso {
        const char* tecnologia;
        TipoAjuste tipo;
        const char* resposta;
        const char* mostrado;
    };
    for (const Caso c : {
             Caso{"BEMATECH", T::DescontoSubTotal, "ERRO", "ERRO"},
             Caso{"BEMATECH", T::DescontoSubTotal, "000-064", "\nComando não executado."},
             Caso{"NCR", T::DescontoSubTotal, "Impressora sem papel", "Impressora sem papel"},
             Caso{"DARUMA", T::AcrescimoSubTotal, "", "Erro ao executar comando!"},
             Caso{"YANCO", T::DescontoItem, "Comando invalido", "Comando invalido"},
         }) {
        SCOPED_TRACE(c.resposta);
        t.a.msg.caixas.clear();
        t.a.g.TecnologiaECF = QString::fromLatin1(c.tecnologia);
        auto l = abre(c.tipo, QString::fromLatin1(c.resposta));
        digita(*l, QStringLiteral("100"));
        l->Command1_Click();
        EXPECT_FALSE(l->fechado());
        ASSERT_EQ(t.a.msg.caixas.size(), 1);
        EXPECT_EQ(t.a.msg.caixas[0].titulo, QString());
        EXPECT_EQ(t.a.msg.caixas[0].icone, Icone::Critico);
        // Plain answers are shown as they came. A coded one must be put into words, so for it the
        // check is that the raw code is absent and the expected text is not compared.
        if (QLatin1String(c.resposta) != QLatin1String("000-064")) {
            EXPECT_EQ(t.a.msg.caixas[0].texto, QString::fromUtf8(c.mostrado));
        } else {
            EXPECT_FALSE(t.a.msg.caixas[0].texto.contains(QStringLiteral("000-064"))) << "told in words";
        }
        nadaMudou();
    }
}

// The typed figure would be a valid discount; leaving with Esc must still discard it.
TEST_F(DialogoAjuste, EscSaiSemEfeito) {
    auto l = abre(T::DescontoSubTotal);
    digita(*l, QStringLiteral("500"));
    l->Esc();
    EXPECT_TRUE(l->fechado());
    nadaMudou();
}

// On NFC-e the discount must also be spread over the items, as the last step of the confirmation,
// working from the base before the discount (32,10) and not the new subtotal.
TEST_F(DialogoAjuste, NFCeRateiaODescontoComOEstadoDoDialogo) {
    t.a.g.TecnologiaECF = QStringLiteral("NFC-e");
    auto l = abre(T::DescontoSubTotal);
    digita(*l, QStringLiteral("500"));
    l->Command1_Click();
    EXPECT_EQ(chamadas.last(), "Rateia 32,10 5 15.5763239875389");

    // A spreading that failed is told; the discount the sale took stays.
    SetUp();
    chamadas.clear();
    // SetUp has put the technology back to DARUMA, so it is chosen again before the dialog opens.
    t.a.g.TecnologiaECF = QStringLiteral("NFC-e");
    rateio = ResultadoOperacao::recusa(QStringLiteral("Erro ao gravar o rateio do desconto: x"));
    auto r = abre(T::DescontoSubTotal);
    digita(*r, QStringLiteral("500"));
    r->Command1_Click();
    // By the time the spreading fails the sale has already taken the discount, so the dialog
    // closes and the error is just told.
    EXPECT_TRUE(r->fechado());
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Erro ao gravar o rateio do desconto: x"});
}

TEST_F(DialogoAjuste, AcrescimoNaoTocaOEstadoDoDesconto) {
    auto l = abre(T::AcrescimoSubTotal);
    EXPECT_EQ(l->legenda(), "ACRÉSCIMO SOBRE SUB-TOTAL");
    digita(*l, QStringLiteral("150"));
    l->Command1_Click();
    // The value goes out without trailing zeros, 1,5 for 1,50, and the 0 marks it as money.
    EXPECT_EQ(chamadas, (QStringList{"StatusCupom", "AcrescimoSubTotal 1,5 0"})) << "no subtotal read";
    EXPECT_EQ(t.t("txtSubTotal"), "33,60");
    EXPECT_EQ(linhasNovas().value(1), QStringLiteral("    ACRESCIMO ST.") + QString(25, u' ') + "1,50");
    EXPECT_TRUE(t.a.g.BaseDescontoSubTotal.zero());
    EXPECT_EQ(t.a.g.DescontoSubTotalValor, 0);
    // The letter comes from the subtotal dialog even for a surcharge; the item dialog leaves it
    // empty, as ItemDezPorCento checks. The base and the money of the discount stay untouched.
    EXPECT_EQ(t.a.g.TipoDescontoSubTotal, "V");
}

// The driver's NCR surcharge turns a percentage into money itself: it is handed the percentage.
TEST_F(DialogoAjuste, AcrescimoPercentualNaNCR) {
    t.a.g.TecnologiaECF = QStringLiteral("NCR");
    auto l = abre(T::AcrescimoSubTotal);
    l->optPercent_Click();
    digita(*l, QStringLiteral("1000"));
    l->Command1_Click();
    EXPECT_EQ(chamadas.last(), "AcrescimoSubTotal 10 1");
    // 10 % of 32,10 is 3,21. The screen works out this money itself although the driver was given
    // the percentage.
    EXPECT_EQ(t.t("txtSubTotal"), "35,31");
}

TEST_F(DialogoAjuste, ItemDezPorCento) {
    t.a.g.TecnologiaECF = QStringLiteral("NCR");
    auto l = abre(T::DescontoItem);
    EXPECT_EQ(l->legenda(), "DESCONTO SOBRE ITEM");
    EXPECT_EQ(l->legendaBase(), "Valor do Item");
    EXPECT_EQ(l->txtSubTotal(), "10,00");
    l->optPercent_Click();
    digita(*l, QStringLiteral("1000"));
    EXPECT_EQ(l->txtTotal(), "9,00");
    l->Command1_Click();
    // The 1 sent is money, 10 % of 10,00, while the flag still says the cashier chose a
    // percentage. Contrast the subtotal surcharge on the same technology, which sends the
    // percentage.
    EXPECT_EQ(chamadas, QStringList{"DescontoItem 1 1"}) << "NCR takes the money; no state read";
    // The dialog works on the item's 10,00, but its effect goes to the running subtotal: 32,10 -
    // 1,00.
    EXPECT_EQ(t.a.g.SubTotalCupom, reais("31,10"));
    // An item adjustment adds a single row, with no rule of dashes and five blanks before the
    // line.
    EXPECT_EQ(linhasNovas(), QStringList{QStringLiteral("     DESCONTO       (10,00%)") + QString(15, u' ') + "1,00"});
    EXPECT_TRUE(t.a.g.TipoDescontoSubTotal.isEmpty());

    // The whole item may go.
    SetUp();
    chamadas.clear();
    t.a.g.TecnologiaECF = QStringLiteral("YANCO");
    auto todo = abre(T::DescontoItem);
    digita(*todo, QStringLiteral("1000"));
    todo->Command1_Click();
    EXPECT_TRUE(todo->fechado());
    // 10,00 off an item of 10,00 is accepted and sent, unlike a discount of the whole subtotal.
    EXPECT_EQ(chamadas, QStringList{"DescontoItem 10 0"});

    SetUp();
    auto mais = abre(T::AcrescimoItem);
    EXPECT_EQ(mais->nomeFigura(), "txtAcrescimo");
    digita(*mais, QStringLiteral("125"));
    mais->Command1_Click();
    // 32,10 + 1,25: the surcharge on the item raises the sale's subtotal by the same money.
    EXPECT_EQ(t.a.g.SubTotalCupom, reais("33,35"));
    EXPECT_EQ(linhasNovas(), QStringList{QStringLiteral("     ACRESCIMO      ") + QString(23, u' ') + "1,25"});
}

// ---- on the devices, from the sale keys ----

class AjusteNoDispositivo : public ::testing::TestWithParam<const char*> {};

// Closed, the receipt row keeps the adjustment and holds the total paid; so does its copy on the
// server when there is one.
TEST_P(AjusteNoDispositivo, DescontoEAcrescimoChegamAoDispositivoEAoCupom) {
    // Follows one adjustment through the whole sale: keys, dialog, device, the open receipt row,
    // payment, and the closed row.
    const QString tecnologia = QString::fromLatin1(GetParam());
    const bool nfce = tecnologia == QLatin1String("NFC-e");
    for (const bool desconto : {true, false}) {
        SCOPED_TRACE(desconto ? "desconto" : "acréscimo");
        // Each direction has a terminal of its own, so the surcharge starts again from 32,10 and a
        // fresh receipt.
        TerminalVenda t(GetParam(), dispositivo(tecnologia));
        ASSERT_TRUE(t.ok);
        EstadoGlobal& g = t.a.g;
        std::unique_ptr<BancoServidor> servidor;
        SondaFixa sonda;
        // With a test server at hand the sale runs in network mode and its rows are later read
        // from there; without one the same checks run on the local file.
        if (servidorDeTeste()) {
            servidor = std::make_unique<BancoServidor>();
            ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
            g.ModoRede = true;
            g.IPServidor = QStringLiteral("127.0.0.1");
            g.ServidorBD = servidor->config();
            t.sincroniza = [&sonda](Contexto& ctx) { Sintegra::Sincroniza_Rede(ctx, sonda); };
        }
        t.teclas.RoteiroTeste1();
        ASSERT_EQ(textoBrasil(g.SubTotalCupom), "32,10");
        // What the device had printed before the adjustment, to be compared once it is sent.
        const QString antes = t.disp->impresso();
        // Minus with 5,00 in money; plus with 10 %.
        auto janela = [&](TipoAjuste tipo) {
            // The dialog runs start to finish inside the window callback, on the terminal's own
            // context and screen, so the key handler goes on only after the adjustment is
            // confirmed.
            AjusteLogica l(t.a.ctx, t.tela, tipo);
            l.Form_Load();
            if (!desconto)
                l.optPercent_Click();
            digita(l, desconto ? QStringLiteral("500") : QStringLiteral("1000"));
            l.Command1_Click();
            EXPECT_TRUE(l.fechado()) << t.a.msg.textos().join(" | ").toStdString();
        };
        // Both windows are wired although a round presses one key; the key decides which of them
        // opens.
        t.teclas.janelas.frmDescontoSubTotal = [&] { janela(T::DescontoSubTotal); };
        t.teclas.janelas.frmAcrescimoSubTotal = [&] { janela(T::AcrescimoSubTotal); };
        int tecla = desconto ? g.TeclaMenos : g.TeclaMais;
        t.teclas.Form_KeyDown(tecla, 0);
        const QString total = desconto ? QStringLiteral("27,10") : QStringLiteral("35,31");
        EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), total);
        EXPECT_EQ(textoBrasil(g.SubTotalCupom), total);
        // NFC-e is left out of this check; its adjustment is checked on the receipt and item rows
        // instead.
        if (tecnologia != QLatin1String("NFC-e")) {
            EXPECT_NE(t.disp->impresso(), antes) << "the device was sent the adjustment";
        }
        // The row already carries the adjustment while the receipt is still open, before any
        // payment.
        const auto cupom = t.linhas("SELECT * FROM Tb_Cupom").value(0);
        if (desconto) {
            EXPECT_DOUBLE_EQ(cupom["DESCONTO_ST"].toDouble(), 5);
            EXPECT_EQ(cupom["TP_DESC"].toString(), "V");
            EXPECT_DOUBLE_EQ(cupom["VALOR_DESCONTO"].toDouble(), 5);
        } else {
            EXPECT_EQ(cupom["TP_ACRE"].toString(), "P");
            EXPECT_DOUBLE_EQ(cupom["VALOR_ACRESCIMO"].toDouble(), 3.21);
        }
        // Paying the new total exactly closes the receipt with no change.
        t.paga(g.TeclaF1, desconto ? QStringLiteral("2710") : QStringLiteral("3531"));
        // Two equal amounts and a change of zero: the payment is measured against the adjusted
        // total, not 32,10.
        EXPECT_EQ(t.troco, (QStringList{total, total, "0,00"})) << t.a.msg.textos().join(" | ").toStdString();
        EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();

        if (servidor)
            Sintegra::Sincroniza_Rede(t.a.ctx, sonda); // the copy the change window's timer makes
        // In network mode the closed receipt is checked on the server's copy, which proves that
        // the adjustment survives the synchronisation.
        const QSqlDatabase fonte = servidor ? servidor->banco() : t.a.pasta.banco();
        const auto fechado = linhasVenda(fonte, QStringLiteral("SELECT * FROM Tb_Cupom"));
        ASSERT_EQ(fechado.size(), 1) << (servidor ? "on the server" : "local");
        const QVariantMap& c = fechado[0];
        if (desconto) {
            // Amounts are compared as rounded cents, so the way a database stores decimals cannot
            // fail the test.
            EXPECT_EQ(qRound64(c["DESCONTO_ST"].toDouble() * 100), 500);
            EXPECT_EQ(qRound64(c["VALOR_DESCONTO"].toDouble() * 100), 500);
            EXPECT_EQ(c["TP_DESC"].toString(), "V");
        } else {
            // ACRE_SUBTOTAL keeps the figure as typed, here the percentage 10, while
            // VALOR_ACRESCIMO keeps the money, 3,21.
            EXPECT_EQ(qRound64(c["ACRE_SUBTOTAL"].toDouble() * 100), 1000);
            EXPECT_EQ(qRound64(c["VALOR_ACRESCIMO"].toDouble() * 100), 321);
            EXPECT_EQ(c["TP_ACRE"].toString(), "P");
        }
        EXPECT_EQ(qRound64(c["VALOR_LIQUIDO"].toDouble() * 100), desconto ? 2710 : 3531);
        if (nfce) {
            // The note's items carry the adjustment: their shares add up to the receipt's.
            const auto itens = linhasVenda(fonte, QStringLiteral("SELECT SUM(Desconto_Item) AS D, SUM(Acres_Item) AS A, "
                                                                 "SUM(Valor_Liquido) AS L FROM Tb_ItemXCupom WHERE Status = 0"));
            ASSERT_EQ(itens.size(), 1);
            EXPECT_EQ(qRound64(itens[0][desconto ? "D" : "A"].toDouble() * 100), desconto ? 500 : 321);
            EXPECT_EQ(qRound64(itens[0]["L"].toDouble() * 100), desconto ? 2710 : 3531);
        }
        // SUBTOTAL keeps the gross amount and VALOR_LIQUIDO the net: 32,10 - 5,00 = 27,10, or
        // 32,10 + 3,21 = 35,31.
        EXPECT_EQ(qRound64(c["SUBTOTAL"].toDouble() * 100), 3210) << "the subtotal before the adjustment";
    }
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, AjusteNoDispositivo,
                         ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e"));

// Runs on the four printer technologies; NFC-e is not among its values.
class DescontoPercentualNaImpressora : public ::testing::TestWithParam<const char*> {};

// 10 % off the subtotal from the keys: the receipt row holds the pair the Movimento por ECF file
// writes (the percentage with its "P") and the money it took off, and nets it.
TEST_P(DescontoPercentualNaImpressora, ORegistroGuardaOPercentualEODinheiro) {
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    t.teclas.RoteiroTeste1();
    ASSERT_EQ(textoBrasil(g.SubTotalCupom), "32,10");
    t.teclas.janelas.frmDescontoSubTotal = [&] {
        AjusteLogica l(t.a.ctx, t.tela, T::DescontoSubTotal);
        l.Form_Load();
        l.optPercent_Click();
        digita(l, QStringLiteral("1000"));
        l.Command1_Click();
        EXPECT_TRUE(l.fechado()) << t.a.msg.textos().join(" | ").toStdString();
    };
    int tecla = g.TeclaMenos;
    t.teclas.Form_KeyDown(tecla, 0);
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "28,89");
    t.paga(g.TeclaF1, QStringLiteral("2889"));
    // The closing window must have been reached before the row is read, otherwise the figures
    // below would be those of an open receipt.
    ASSERT_TRUE(t.eventos.contains(QStringLiteral("frmFechaCupom"))) << t.a.msg.textos().join(" | ").toStdString();
    const auto c = t.linhas("SELECT * FROM Tb_Cupom").value(0);
    EXPECT_EQ(c["TP_DESC"].toString(), "P");
    // DESCONTO_ST has no fixed unit: with "P" it is a percentage, here 10, and with "V" it is
    // money, as in the 5,00 discount of the previous suite. Read it together with TP_DESC;
    // VALOR_DESCONTO is money in both cases.
    EXPECT_EQ(qRound64(c["DESCONTO_ST"].toDouble() * 100), 1000) << "the percentage";
    EXPECT_EQ(qRound64(c["VALOR_DESCONTO"].toDouble() * 100), 321) << "the money";
    EXPECT_EQ(qRound64(c["VALOR_LIQUIDO"].toDouble() * 100), 2889);
}

INSTANTIATE_TEST_SUITE_P(Impressoras, DescontoPercentualNaImpressora,
                         ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR"));

// Item adjustments on the two technologies listed under Serial, checked per item row and on the
// receipt.
class AjusteDoItemSerial : public ::testing::TestWithParam<const char*> {};

// 3 of 7001 with 10 % off the item, then 2 of 7002 with 0,50 more, on a serial printer: each item
// row keeps what the printer took on it and nets it, and the receipt row nets the items.
TEST_P(AjusteDoItemSerial, DescontoEAcrescimoNaLinhaDoItemENoCupom) {
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    auto ajuste = [&](TipoAjuste tipo, bool percentual, const char* digitos) {
        AjusteLogica l(t.a.ctx, t.tela, tipo);
        l.Form_Load();
        if (percentual)
            l.optPercent_Click();
        digita(l, QString::fromLatin1(digitos));
        l.Command1_Click();
        EXPECT_TRUE(l.fechado()) << t.a.msg.textos().join(" | ").toStdString();
    };
    // The order counts: an item dialog adjusts the item just sold, so each adjustment directly
    // follows its sale. 3,00 less 10 % is 2,70, and 2,00 plus 0,50 is 2,50, together 5,20.
    vende(t, 7001, QStringLiteral("3"));
    ajuste(T::DescontoItem, true, "1000");
    vende(t, 7002, QStringLiteral("2"));
    ajuste(T::AcrescimoItem, false, "50");
    EXPECT_EQ(textoBrasil(g.SubTotalCupom), "5,20");
    EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    t.paga(g.TeclaF1, QStringLiteral("1000"));
    ASSERT_TRUE(t.eventos.contains(QStringLiteral("frmFechaCupom"))) << t.a.msg.textos().join(" | ").toStdString();

    // Ordered by item so that row 0 is the discounted one and row 1 the increased one.
    const auto itens = t.linhas("SELECT Desconto_Item, Acres_Item, Valor_Liquido FROM Tb_ItemXCupom ORDER BY Id_Item");
    ASSERT_EQ(itens.size(), 2);
    const auto centavos = [](const QVariant& v) { return qRound64(v.toDouble() * 100); };
    EXPECT_EQ(centavos(itens[0]["DESCONTO_ITEM"]), 30);
    EXPECT_EQ(centavos(itens[0]["ACRES_ITEM"]), 0);
    EXPECT_EQ(centavos(itens[0]["VALOR_LIQUIDO"]), 270);
    EXPECT_EQ(centavos(itens[1]["DESCONTO_ITEM"]), 0);
    EXPECT_EQ(centavos(itens[1]["ACRES_ITEM"]), 50);
    EXPECT_EQ(centavos(itens[1]["VALOR_LIQUIDO"]), 250);
    const auto c = t.linhas("SELECT Valor_Liquido, Desconto_ST FROM Tb_Cupom").value(0);
    EXPECT_EQ(centavos(c["VALOR_LIQUIDO"]), 520);
    // An item discount stays on its item row; the receipt's own discount remains zero, so it is
    // not counted twice, and the net total is simply the sum of the items.
    EXPECT_EQ(centavos(c["DESCONTO_ST"]), 0);
}

// The printer takes 0,50 off the item and the file refuses its row: the cashier is told once, and
// the screen follows the printer (2,50 due).
TEST_P(AjusteDoItemSerial, LinhaNaoGravadaAvisaUmaVezEATelaSegueAImpressora) {
    TerminalVenda t(GetParam(), dispositivo(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(t.ok);
    vende(t, 7001, QStringLiteral("3"));
    // Created after the sale, so the item's row is already stored; from here on an update of that
    // table aborts, which makes saving the adjustment fail after the printer has accepted it.
    executaSql(t.a.pasta.banco(), QStringLiteral("CREATE TRIGGER ajuste_recusado BEFORE UPDATE ON Tb_ItemXCupom "
                                                 "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    AjusteLogica l(t.a.ctx, t.tela, T::DescontoItem);
    l.Form_Load();
    digita(l, QStringLiteral("50"));
    l.Command1_Click();
    // The printer cannot be asked to forget the discount by keeping the dialog open, so it closes
    // as after a success: 3,00 - 0,50 leaves 2,50.
    EXPECT_TRUE(l.fechado());
    EXPECT_EQ(textoBrasil(t.a.g.SubTotalCupom), "2,50");
    ASSERT_EQ(t.a.msg.caixas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(t.a.msg.textos().first().startsWith(QStringLiteral("Erro ao Gravar Desconto do Item!")))
        << t.a.msg.textos().first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Serial, AjusteDoItemSerial, ::testing::Values("YANCO", "NCR"));

TEST(AjusteNoDispositivo, RecusaDaImpressoraNaoMudaNada) {
    // The simulated device is configured to answer 0 to the call that begins the closing, so the
    // discount is refused by the printer itself and not by the dialog's limits.
    TerminalVenda t("BEMATECH", bematech(QStringLiteral("[Falhas]\nBematech_FI_IniciaFechamentoCupomMFD=0\n")));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    t.teclas.RoteiroTeste1();
    const qsizetype linhas = t.tela.lstCupom().size();
    t.teclas.janelas.frmDescontoSubTotal = [&] {
        AjusteLogica l(t.a.ctx, t.tela, T::DescontoSubTotal);
        l.Form_Load();
        digita(l, QStringLiteral("500"));
        l.Command1_Click();
        // The refusal leaves the dialog open, so the test leaves it with Esc, as the cashier
        // would.
        EXPECT_FALSE(l.fechado());
        l.Esc();
    };
    // The D key is used here instead of minus; it opens the same discount window.
    int tecla = g.TeclaD;
    t.teclas.Form_KeyDown(tecla, 0);
    EXPECT_EQ(t.a.msg.textos(), QStringList{"ERRO"});
    EXPECT_EQ(t.tela.texto(QStringLiteral("txtSubTotal")), "32,10");
    EXPECT_EQ(t.tela.lstCupom().size(), linhas);
    const auto cupom = t.linhas("SELECT * FROM Tb_Cupom").value(0);
    // The columns must still be null and not zero: nothing at all was written for the refused
    // discount.
    EXPECT_TRUE(cupom["DESCONTO_ST"].isNull());
    EXPECT_TRUE(cupom["TP_DESC"].isNull());
    EXPECT_TRUE(cupom["SUBTOTAL"].isNull() || cupom["SUBTOTAL"].toDouble() == 0) << "not totalised";
    EXPECT_EQ(g.CupomTotalizado, 0) << "the discount may be tried again";
}

} // namespace
} // namespace lumivo::teste
