// The totals per payment form kept before each Z reduction (Tb_Finalizadoras), read from the
// Bematech and Daruma library stand-ins into a real if.db.

#include "device/Comandos_Impressora.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalday/Grava_Finalizadoras.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/LinhasBanco.h"
#include "support/VendaTeste.h"

namespace lumivo::teste {
namespace {

// Five forms, then fifteen slots named as a printer answers an unprogrammed one (0xFF bytes).
QString formasFinalizadoras() {
    // The five names cover the ways a form gets its Tp_Doc: no suffix (Dinheiro, CARTAO), suffix 1
    // (CHEQUE, Cartao) and suffix 0 (VALE). CARTAO and Cartao differ only in case and in the
    // suffix, which separates a match by name from a match by flag.
    QString ini = QStringLiteral("[FormasPagamento]\nForma1=Dinheiro\nForma2=CHEQUE;1\nForma3=CARTAO\n"
                                 "Forma4=VALE;0\nForma5=Cartao;1\n");
    // Slots 6 to 20 must yield no rows: the tests expect exactly five, one for each named form.
    for (int i = 6; i <= 20; ++i)
        ini += QStringLiteral("Forma%1=%2\n").arg(i).arg(QString(15, QChar(0xFF)));
    return ini;
}

// Fixture for both printer libraries over one database. A test picks a library with usar, starts
// the day, makes receipts with venda, then compares the table through linhas; escreverFormas
// changes the clock or injects failures in between.
class Finalizadoras : public ImpressoraBiblioteca {
protected:
    Finalizadoras() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        apontaCursoresVenda(a);
        escreverFormas();
        // The serial that ends up in NFiscal; rows planted with another serial belong to another
        // printer.
        a.g.NumeroSerieECF = QStringLiteral("BE0123");
    }
    // Rewrites the whole configuration, so a call without arguments also drops earlier failures
    // and puts the clock back to 16 December. `falhas` goes last because it opens a section of its
    // own.
    void escreverFormas(const QString& falhas = {}, const QString& relogio = QStringLiteral("2026-12-16T10:00:00")) {
        escreverConfiguracao(QStringLiteral("[Relogio]\nFixo=") + relogio + u'\n' + formasFinalizadoras() + falhas);
    }
    void usar(const char* tecnologia) {
        // Any text other than BEMATECH selects Daruma.
        QLatin1String(tecnologia) == QLatin1String("BEMATECH") ? usarBematech() : usarDaruma();
    }
    // One receipt of `valor` (cents) paid with `forma`, on the library in use.
    void venda(const char* forma, qint64 valor) {
        const QByteArray preco = Exato::texto(valor, 2).toLatin1();
        // Bematech takes the payment as 14 digits of cents: 1250 becomes 00000000001250. The
        // Daruma branch passes the same text as the item price.
        const QByteArray pago = QStringLiteral("%1").arg(valor, 14, 10, QLatin1Char('0')).toLatin1();
        // Both libraries may have been loaded by the same test, so a non-null `bema` is not
        // enough: the driver and the global technology must point to it too.
        if (bema && driver.bematech == bema.get() && a.g.TecnologiaECF == QLatin1String("BEMATECH")) {
            ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
            // One unit at the full price, so the single payment below covers the receipt exactly.
            ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", preco.constData(), "1,000", "0", "0",
                                                              "01", "UN"),
                      1);
            ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
            ASSERT_EQ(bema->Bematech_FI_EfetuaFormaPagamento(forma, pago.constData()), 1);
            ASSERT_EQ(bema->Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        } else {
            ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
            ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, preco.constData(), "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_IniciaFechamentoCupom("D", "$", "0"), 1);
            ASSERT_EQ(dar->Daruma_FI_EfetuaFormaPagamento(forma, preco.constData()), 1);
            ASSERT_EQ(dar->Daruma_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        }
    }
    QStringList linhas() const {
        // Ordering by serial, then Z, then ID keeps each set together, in the order its rows were
        // given their IDs.
        return linhasSql(a.pasta.banco(), QStringLiteral("SELECT Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z FROM "
                                                         "Tb_Finalizadoras ORDER BY NFiscal, Z, ID_Finalizadora"));
    }
    // The value 9.99 and the date of 15 December match no sale made here, so a planted row that
    // survives is easy to tell from a written one.
    void linha(const char* nome, const char* serie, const char* z) {
        executaSql(a.pasta.banco(),
                   QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                  "VALUES (?, 'CUPOM FISCAL', 9.99, ?, ?, ?)"),
                   {QLatin1String(nome), QDate(2026, 12, 15), QLatin1String(serie), QLatin1String(z)});
    }
};

TEST_F(Finalizadoras, ReplaceTheSetOfTheNextReductionOnly) {
    for (const char* tecnologia : {"BEMATECH", "DARUMA"}) {
        SCOPED_TRACE(tecnologia);
        // Both passes share one database; without this the Bematech rows would show up in the
        // Daruma comparison.
        executaSql(a.pasta.banco(), QStringLiteral("DELETE FROM Tb_Finalizadoras"));
        usar(tecnologia);
        ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
        // One reduction already made today's counter 0001: the totals belong to Z 2.
        ASSERT_EQ(a.g.TecnologiaECF == QLatin1String("BEMATECH") ? bema->Bematech_FI_ReducaoZ("", "")
                                                                    : dar->Daruma_FI_ReducaoZ(" ", " "),
                  1);
        // Moves the printer to the next day, whose date the written rows must carry.
        escreverFormas({}, QStringLiteral("2026-12-17T10:00:00"));
        ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
        venda("Dinheiro", 1250);
        venda("CARTAO", 2000);
        venda("CHEQUE", 300);
        // ANTIGA has the serial and Z about to be written and must vanish. Each of the other two
        // differs in one of those keys and must stay.
        linha("ANTIGA", "BE0123", "000002");
        linha("OUTRO Z", "BE0123", "000001");
        linha("OUTRA SERIE", "XX9999", "000002");

        EXPECT_TRUE(PAF::Grava_Finalizadoras(a.ctx));
        const bool bematech = a.g.TecnologiaECF == QLatin1String("BEMATECH");
        // Daruma's reading has no linked-receipt flags: only the name CARTAO is TEF there.
        const QString cheque = bematech ? QStringLiteral("TEF") : QStringLiteral("CUPOM FISCAL");
        // Cartao is TEF only through its flag; on Daruma it stays CUPOM FISCAL, so the name match
        // is case-sensitive.
        const QString cartao = bematech ? QStringLiteral("TEF") : QStringLiteral("CUPOM FISCAL");
        // Rows follow the slot order, not the order of sale: CHEQUE precedes CARTAO though it was
        // sold later. Forms without sales still get a row with 0, and 1250 cents reads 12.5.
        EXPECT_EQ(linhas().join(u'\n').toStdString(), QStringList({"OUTRO Z|CUPOM FISCAL|9.99|2026-12-15|BE0123|000001",
                                         "Dinheiro|CUPOM FISCAL|12.5|2026-12-17|BE0123|000002",
                                         "CHEQUE|" + cheque + "|3|2026-12-17|BE0123|000002",
                                         "CARTAO|TEF|20|2026-12-17|BE0123|000002",
                                         "VALE|CUPOM FISCAL|0|2026-12-17|BE0123|000002",
                                         "Cartao|" + cartao + "|0|2026-12-17|BE0123|000002",
                                         "OUTRA SERIE|CUPOM FISCAL|9.99|2026-12-15|XX9999|000002"})
                                                           .join(u'\n')
                                                           .toStdString());
        EXPECT_EQ(a.g.NumeroReducao, "0");

        // A second run before the same Z leaves one set, with the values read then.
        venda("Dinheiro", 100);
        // Dinheiro is now 1250 + 100 = 1350 cents, hence 13.5; the rows are replaced, not added
        // to.
        EXPECT_TRUE(PAF::Grava_Finalizadoras(a.ctx));
        EXPECT_EQ(linhasSql(a.pasta.banco(), QStringLiteral("SELECT Finalizadora, Valor FROM Tb_Finalizadoras WHERE "
                                                            "NFiscal = 'BE0123' AND Z = '000002' ORDER BY ID_Finalizadora")),
                  QStringList({"Dinheiro|13.5", "CHEQUE|3", "CARTAO|20", "VALE|0", "Cartao|0"}));
        // Sets the clock back to the 16th so that the next technology starts from the same day.
        escreverFormas();
    }
}

// A reading that failed keeps the set already written: stale or empty totals never replace it.
TEST_F(Finalizadoras, FailedReadingWritesNothing) {
    const char* falhas[] = {"Bematech_FI_DataHoraUltimoDocumentoMFD=0", "Bematech_FI_VerificaFormasPagamentoMFD=0",
                            "Bematech_FI_NumeroReducoes=0", "Desligada=1"};
    usarBematech();
    ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    venda("Dinheiro", 1250);
    ASSERT_TRUE(PAF::Grava_Finalizadoras(a.ctx));
    const QStringList antes = linhas();
    // Makes sure the later comparisons are against a full set, not between two empty lists.
    ASSERT_EQ(antes.size(), 5);
    for (const char* falha : falhas) {
        SCOPED_TRACE(falha);
        // The library is not loaded again, so the case relies on it picking up the rewritten file.
        // Each rewrite also removes the previous failure.
        escreverFormas(QStringLiteral("[Falhas]\n") + QLatin1String(falha) + u'\n');
        // Drops the forms held in the global state, so a list from the good run cannot stand in
        // for the failed reading.
        a.g.FormasPagamentoECF = {};
        EXPECT_FALSE(PAF::Grava_Finalizadoras(a.ctx));
        EXPECT_EQ(linhas(), antes);
        // The failure is told by the return value alone, with no message box.
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
    }
}

} // namespace
} // namespace lumivo::teste
