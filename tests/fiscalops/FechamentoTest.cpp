// The close of a paid receipt on every technology: what each device is sent, the net totals the
// receipt row gets once the device took the close (and only then), and the NFC-e outcomes with
// a scripted issue.

#include "base/TributosAproximados.h"
#include "device/DispositivosVenda.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;

// Closes receipts through FechaCupom on test devices and compares the text the device received,
// the receipt row and the global state left behind. The printer cases build a Venda, set globals,
// usually pay with Finalizadora, then close and read the row back through cupom(). Roteiro swaps
// the routines the close calls for lambdas that append to one list, so both the calls and their
// order can be compared. rodapes supplies the MD-5, footer lines and tax rate from which the
// expected texts are built.
void rodapes(EstadoGlobal& g) {
    g.MD5Programa = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    g.RodapeCupom1 = QStringLiteral("OBRIGADO PELA PREFERENCIA");
    g.RodapeCupom2 = QStringLiteral("VOLTE SEMPRE");
    g.RodapeCupom3 = QStringLiteral("TROCAS EM 7 DIAS");
    g.RodapeCupom4 = QStringLiteral("WWW.LOJA.COM.BR");
    g.IndiceICMS = 13.45;
}

// Routines the close calls by name, recorded.
struct Roteiro {
    RotinasVenda rotinas;
    QStringList chamadas;
    // Read when Emite_NFCe runs, not when the lambda is built, so a test may change it at any time
    // before the close.
    Funcoes_NFCe::EmissaoNFCe emissao = Funcoes_NFCe::EmissaoNFCe::Autorizada;
    // The lambdas capture this. A copied Roteiro would still append to the list of the original,
    // so keep each one in place and pass only its rotinas.
    Roteiro() {
        // Starts from the standard set so that routines not replaced below keep their usual
        // behaviour.
        rotinas = RotinasVenda::padrao();
        rotinas.Emite_NFCe = [this](Contexto&, qint16& serie) {
            chamadas << QStringLiteral("Emite_NFCe %1").arg(serie);
            return emissao;
        };
        rotinas.AcumulaFinalizadoras = [this](Contexto&) { chamadas << QStringLiteral("AcumulaFinalizadoras"); };
        rotinas.ImprimeCupomAdicional = [this](Contexto&) { chamadas << QStringLiteral("ImprimeCupomAdicional"); };
        rotinas.Sincroniza_Rede = [this](Contexto&) { chamadas << QStringLiteral("Sincroniza_Rede"); };
    }
};

// Amounts round to the nearest cent with halves going up: 24,50 at 13,45 % is 3,29525 and prints
// 3,30, and 0,125 at 100 % prints 0,13. The rate prints without padding zeros. A zero or negative
// rate gives 0,00 but is still shown as it stands.
TEST(TributosAproximados, DuasCasasEATaxaComoEla) {
    struct Caso {
        double subtotal, indice;
        const char* linha;
    };
    const Caso casos[] = {
        {24.5, 13.45, "Val Aprox dos Tributos:R$3,30(13,45%)Fonte IBPT"},  // 3,29525
        {100, 34.6, "Val Aprox dos Tributos:R$34,60(34,6%)Fonte IBPT"},
        {0.125, 100, "Val Aprox dos Tributos:R$0,13(100%)Fonte IBPT"},
        {24.5, 0, "Val Aprox dos Tributos:R$0,00(0%)Fonte IBPT"},
        {24.5, -1, "Val Aprox dos Tributos:R$0,00(-1%)Fonte IBPT"},
    };
    for (const Caso& c : casos) {
        EstadoGlobal g;
        g.SubTotalECF = c.subtotal;
        g.IndiceICMS = c.indice;
        // A leftover amount from an earlier receipt: a calculation that returned early on a zero
        // or negative rate would print 9,99 here.
        g.TributosAproximados = Dinheiro::centavos(999);
        Funcoes_Genericas::CalculaTributosAproximados(g);
        EXPECT_EQ(Funcoes_Genericas::LinhaTributosAproximados(g), QString::fromUtf8(c.linha));
    }
}

// Paid and closed on each printer: the closing lines sent, and the receipt row with its net
// total, its subtotal back to 0 and no subtotal discount.
TEST(FechaCupom, CadaImpressoraFechaERegistraOTotalLiquido) {
    // 13,45 % of the 24,50 receipt. The line has 47 characters, so it fits the 48 columns of the
    // Daruma journal but must be split for the 42 of the Yanco and the 40 of the NCR.
    const QString linhaTributos = QStringLiteral("Val Aprox dos Tributos:R$3,30(13,45%)Fonte IBPT");
    struct Caso {
        const char* tecnologia;
        // A factory rather than a device: the table is const and a unique_ptr cannot be copied out
        // of it, and each case needs a device with an empty journal.
        std::function<std::unique_ptr<Dispositivo>()> dispositivo;
        // Runs after rodapes and before the payment, so it can rely on the footer and MD-5
        // globals.
        std::function<void(Venda&)> antes;
        std::function<void(const QString&)> enviado;
    };
    const Caso casos[] = {
        {"BEMATECH", [] { return bematech(); }, [](Venda&) {},
         [&](const QString& j) {
             EXPECT_TRUE(j.contains(QStringLiteral("MD-5: 0123456789ABCDEF0123456789ABCDEF\n \n") + linhaTributos +
                                    QStringLiteral("\n \nOBRIGADO PELA PREFERENCIA\nVOLTE SEMPRE")))
                 << j.toStdString();
         }},
        // The library prints the MD-5 line it keeps (stored as the console does): the close
        // does not send it again.
        {"DARUMA", [] { return daruma(); }, [](Venda& v) { CI::ConfiguraMensagensPAF(v.a.ctx); },
         [&](const QString& j) {
             EXPECT_TRUE(j.contains(QString(48, u'-') + u'\n' + linhaTributos +
                                    QStringLiteral("\n \nOBRIGADO PELA PREFERENCIA\nVOLTE SEMPRE")))
                 << j.toStdString();
             EXPECT_EQ(j.count(QStringLiteral("MD-5: 0123456789ABCDEF0123456789ABCDEF")), 1) << j.toStdString();
         }},
        {"DARUMA", [] { return daruma(); },
         [](Venda& v) {
             v.a.g.ClienteCupom[0] = QStringLiteral(" 123.456.789-09");
             v.a.g.ClienteCupom[1] = QStringLiteral("FULANO DE TAL ");
         },
         [](const QString& j) {
             EXPECT_TRUE(j.contains(QStringLiteral("123.456.789-09\nFULANO DE TAL"))) << j.toStdString();
             // Unlike the case above, this one does not call ConfiguraMensagensPAF, so no MD-5 is
             // expected from either the library or the close.
             EXPECT_FALSE(j.contains(QStringLiteral("MD-5"))) << "customer lines alone";
             EXPECT_FALSE(j.contains(QStringLiteral("VOLTE SEMPRE")));
         }},
        // Fields of 42 columns: the MD-5, the taxes on two lines (too wide for the roll), the
        // footer of the settings; lines 3 and 4 of the footer are not the settings'.
        {"YANCO", [] { return yanco(); }, [](Venda&) {},
         [](const QString& e) {
             QString linhas;
             for (const char* l : {"MD-5: 0123456789ABCDEF0123456789ABCDEF", "Val Aprox dos Tributos:R$3,30",
                                   "(13,45%)Fonte IBPT", "OBRIGADO PELA PREFERENCIA", "VOLTE SEMPRE"})
                 linhas += QString::fromLatin1(l).leftJustified(42);
             EXPECT_TRUE(e.contains(QStringLiteral("1600") + linhas + u'\x03')) << e.toStdString();
         }},
        {"YANCO", [] { return yanco(); },
         [](Venda& v) {
             // Slots 0 to 4 are left unset: the expected text starts directly with this line, so
             // empty slots must not produce blank lines.
             v.a.g.ClienteCupom[5] = QStringLiteral("RUA A, 10");
             v.a.g.ClienteCupom[6] = QStringLiteral("CENTRO");
         },
         [](const QString& e) {
             QString linhas;
             for (const char* l : {"RUA A, 10", "CENTRO", "MD-5: 0123456789ABCDEF0123456789ABCDEF"})
                 linhas += QString::fromLatin1(l).leftJustified(42);
             EXPECT_TRUE(e.contains(QStringLiteral("1600") + linhas)) << e.toStdString();
             // On the Yanco, customer lines come before the MD-5 and the footer still ends the
             // text; the Daruma and NCR cases drop the footer instead.
             EXPECT_TRUE(e.contains(QStringLiteral("VOLTE SEMPRE").leftJustified(42) + u'\x03'));
         }},
        // The sale screen marks its empty customer block as chosen when it loads: without
        // consumer lines the footer is printed all the same.
        {"NCR", [] { return ncr(); }, [](Venda& v) { v.a.g.ClienteSelecionado = 1; },
         [](const QString& e) {
             // A backslash separates lines here, doubled after the dashes. The MD-5 line goes
             // unpadded at 38 characters, while the tax and footer lines are padded to 40.
             QString texto = QStringLiteral("190") + QString(40, u'-') + QStringLiteral("\\\\MD-5: 0123456789ABCDEF0123456789ABCDEF");
             for (const char* l : {"Val Aprox dos Tributos:R$3,30", "(13,45%)Fonte IBPT", "OBRIGADO PELA PREFERENCIA",
                                   "VOLTE SEMPRE"})
                 texto += u'\\' + QString::fromLatin1(l).leftJustified(40);
             EXPECT_TRUE(e.contains(texto + u'\x03')) << e.toStdString();
         }},
        {"NCR", [] { return ncr(); },
         [](Venda& v) {
             v.a.g.ClienteCupom[0] = QStringLiteral("12345678909");
             v.a.g.ClienteSelecionado = 1;
         },
         [](const QString& e) {
             // With a real customer line the text ends at the MD-5: the end mark follows at once,
             // leaving no room for taxes or footer. The flag alone, as in the case above, does not
             // have this effect.
             EXPECT_TRUE(e.contains(QStringLiteral("190") + QString(40, u'-') +
                                    QStringLiteral("\\\\12345678909\\MD-5: 0123456789ABCDEF0123456789ABCDEF\x03")))
                 << e.toStdString();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecnologia);
        Venda v(c.tecnologia, c.dispositivo());
        // Must come before antes: the Daruma case stores the MD-5 in the library from these
        // globals.
        rodapes(v.a.g);
        c.antes(v);
        // Set to true so that the false checked after the close shows a real release.
        v.a.g.EntradaBloqueada = true;
        QList<bool> bloqueios;
        // Only devices with a library driver have this hook. It is installed before the payment,
        // so the list checked below covers Finalizadora as well as the close.
        if (v.a.ctx.driverECF)
            v.a.ctx.driverECF->BlockInput = [&bloqueios](bool b) { bloqueios << b; };
        // Pays 30,00 on a receipt of 24,50. The 5,50 of change must not leak into the net total,
        // which is checked as 24,50 below.
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "30,00", "01", true).toString(), "OK");
        EXPECT_DOUBLE_EQ(v.cupom()["SUBTOTAL"].toDouble(), 24.5);
        // Null until the device accepts the close: a payment alone must not make the receipt look
        // closed.
        EXPECT_TRUE(v.cupom()["VALOR_LIQUIDO"].isNull());
        // Any value other than 1 would do; it makes the reset checked after the close visible.
        v.a.g.NumeroItem = QStringLiteral("3");
        EXPECT_EQ(CI::FechaCupom(v.a.ctx, false), "OK") << v.a.msg.textos().join(u'|').toStdString();
        c.enviado(v.disp->impresso());
        const QVariantMap r = v.cupom();
        EXPECT_DOUBLE_EQ(r["SUBTOTAL"].toDouble(), 24.5); // the subtotal stays with the closed receipt
        EXPECT_DOUBLE_EQ(r["VALOR_LIQUIDO"].toDouble(), 24.5);
        EXPECT_DOUBLE_EQ(r["DESCONTO_ST"].toDouble(), 0);
        EXPECT_EQ(v.a.g.NumeroItem, "1");
        EXPECT_EQ(v.a.g.CupomTotalizado, 0);
        EXPECT_EQ(v.a.g.ClienteSelecionado, 0);
        EXPECT_FALSE(v.a.g.EntradaBloqueada);
        if (v.a.ctx.driverECF) {
            EXPECT_EQ(bloqueios, (QList<bool>{false, false})) << "freed at the start and at the end";
        }
        EXPECT_TRUE(v.a.msg.caixas.isEmpty()) << v.a.msg.textos().join(u'|').toStdString();
    }
}

// A close the device refused leaves the receipt open and unrecorded.
TEST(FechaCupom, RecusaNaoRegistraNemCopia) {
    {
        SCOPED_TRACE("Bematech");
        Venda v("BEMATECH", bematech(QStringLiteral("[Falhas]\nBematech_FI_TerminaFechamentoCupom=0\n")));
        // Network mode is on because that is when a successful Bematech close makes the copy;
        // otherwise the empty call list below would prove nothing.
        v.a.g.ModoRede = true;
        Roteiro r;
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "30,00", "01", true).toString(), "OK");
        EXPECT_EQ(CI::FechaCupom(v.a.ctx, false, r.rotinas), "Erro");
        EXPECT_TRUE(v.cupom()["VALOR_LIQUIDO"].isNull());
        EXPECT_DOUBLE_EQ(v.cupom()["SUBTOTAL"].toDouble(), 24.5);
        EXPECT_TRUE(r.chamadas.isEmpty()) << "no copy of an open receipt";
        // The Bematech refusal shows no message, while the Daruma one below shows exactly one.
        EXPECT_TRUE(v.a.msg.caixas.isEmpty());
        EXPECT_EQ(v.a.g.NumeroItem, "1");
    }
    // Both return codes must count as a refusal; testing only for zero would let -1 record the
    // receipt as closed.
    for (const char* resposta : {"0", "-1"}) {
        SCOPED_TRACE(resposta);
        Venda v("DARUMA", daruma(QStringLiteral("[Falhas]\nDaruma_FI_TerminaFechamentoCupom=%1\n").arg(resposta)));
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "30,00", "01", true).toString(), "OK");
        EXPECT_EQ(CI::FechaCupom(v.a.ctx, false), "Erro");
        EXPECT_EQ(v.a.msg.textos(), QStringList{QStringLiteral("Erro ao Fechar Cupom Fiscal")});
        EXPECT_TRUE(v.cupom()["VALOR_LIQUIDO"].isNull());
    }
    {
        SCOPED_TRACE("NCR sem pagamento");
        Venda v("NCR", ncr());
        // Closing without any payment must fail; the exact return text is left open.
        EXPECT_NE(CI::FechaCupom(v.a.ctx, false), "OK");
        EXPECT_TRUE(v.cupom()["VALOR_LIQUIDO"].isNull());
    }
}

// The whole list is compared, so this also proves that a Bematech close calls none of the NFC-e
// routines that Roteiro records.
TEST(FechaCupom, BematechCopiaSoEmRede) {
    for (bool rede : {false, true}) {
        Venda v("BEMATECH", bematech());
        v.a.g.ModoRede = rede;
        Roteiro r;
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "24,50", "01", true).toString(), "OK");
        EXPECT_EQ(CI::FechaCupom(v.a.ctx, false, r.rotinas), "OK");
        EXPECT_EQ(r.chamadas, rede ? QStringList{QStringLiteral("Sincroniza_Rede")} : QStringList{});
    }
}

// NFC-e: the taxes of the receipt, then the issue; authorised and contingency close the sale,
// a note not issued leaves it on screen for a new payment.
TEST(FechaCupom, NFCeSegueOResultadoDaEmissao) {
    using E = Funcoes_NFCe::EmissaoNFCe;
    struct Caso {
        E emissao;
        const char* resultado;
        QStringList depois;
        // Tells the two failures apart: a note not issued clears the amount paid so that payment
        // can start again, while an undefined outcome keeps the 24,50, although both return Erro.
        qint64 valorPago; // cents
    };
    const Caso casos[] = {
        {E::Autorizada, "OK", {"AcumulaFinalizadoras", "ImprimeCupomAdicional", "Sincroniza_Rede"}, 2450},
        {E::Contingencia, "OK", {"AcumulaFinalizadoras", "ImprimeCupomAdicional", "Sincroniza_Rede"}, 2450},
        {E::NaoEmitida, "Erro", {}, 0},
        {E::Indefinida, "Erro", {}, 2450},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.emissao));
        Venda v("NFC-e", nfce());
        // In NFC-e mode no printer keeps a subtotal, so the sale screen has to supply the 24,50;
        // the object must outlive the close.
        TelaSubtotalVenda tela(v.a.ctx, QStringLiteral("24,50"));
        v.a.g.ModoRede = true;
        v.a.g.CupomAdicional = 1;
        v.a.g.SerieNFCe = QStringLiteral("002");
        Roteiro r;
        r.emissao = c.emissao;
        ASSERT_EQ(CI::Finalizadora(v.a.ctx, "24,50", "01", true).toString(), "OK");
        // Set by hand to a nonzero amount, so that keeping it and clearing it give different
        // results.
        v.a.g.ValorPago = Dinheiro::centavos(2450);
        v.a.g.OperacaoAceitaECF = 1;
        EXPECT_EQ(CI::FechaCupom(v.a.ctx, false, r.rotinas), c.resultado);
        // The series text 002 reaches the routine as the number 2. Later steps must follow the
        // issue, in this order, and must be absent when it fails.
        EXPECT_EQ(r.chamadas, QStringList{QStringLiteral("Emite_NFCe 2")} + c.depois);
        EXPECT_EQ(v.a.g.ValorPago, Dinheiro::centavos(c.valorPago));
        EXPECT_EQ(v.a.g.NumeroItem, "1");
        EXPECT_EQ(v.a.g.OperacaoAceitaECF, 0);
        // The taxes and the net total are on the row before the note is built.
        const QVariantMap cupom = v.cupom();
        // Checked for all four outcomes: unlike a printer receipt, the row has its net total even
        // when the note was not issued.
        EXPECT_DOUBLE_EQ(cupom["VALOR_LIQUIDO"].toDouble(), 24.5);
        EXPECT_DOUBLE_EQ(cupom["VALOR_TOTAL_NFCE"].toDouble(), 24.5);
        EXPECT_FALSE(cupom["CFOP_DESCRICAO"].toString().isEmpty());
    }
}

TEST(FechaCupom, NFCeSemEmissaoNaoMostraVendaEmitida) {
    Venda v("NFC-e", nfce());
    TelaSubtotalVenda tela(v.a.ctx, QStringLiteral("24,50"));
    ASSERT_EQ(CI::Finalizadora(v.a.ctx, "24,50", "01", true).toString(), "OK");
    v.a.g.ValorPago = Dinheiro::centavos(2450);
    // No routines are passed, so the defaults run; the result must match that of a note not
    // issued, with the amount paid back to zero.
    EXPECT_EQ(CI::FechaCupom(v.a.ctx, false), "Erro");
    EXPECT_EQ(v.a.g.ValorPago, Dinheiro());

    // A receipt whose taxes cannot be worked out is not issued.
    Venda s("NFC-e", nfce());
    TelaSubtotalVenda tela2(s.a.ctx, QStringLiteral("24,50"));
    // Changes the stored items after the sale, so the failure arises in the close's tax step and
    // not while selling.
    executaSql(s.a.pasta.banco(), QStringLiteral("UPDATE Tb_ItemXCupom SET CFOP_ECF = '5929'"));
    Roteiro r;
    EXPECT_EQ(CI::FechaCupom(s.a.ctx, false, r.rotinas), "Erro");
    EXPECT_EQ(s.a.msg.textos(), QStringList{QStringLiteral("CFOP 5929 não cadastrado: NFC-e não emitida!")});
    // Even the issue is not attempted: the tax step comes first and stops the close.
    EXPECT_TRUE(r.chamadas.isEmpty());
}

} // namespace
