// The virtual fiscal printer core on its own: number texts, the day and receipt rules and the
// memory file.

#include "EcfVirtual.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace ecfvirtual;

// Values are whole numbers in the smallest unit: with 2 decimals "12,50" is 1250, with 3 decimals
// "1,000" is 1000.
TEST(EcfVirtualTextos, DecimalTexts) {
    struct Caso {
        const char* texto;
        int casas;
        std::optional<qint64> esperado;
    };
    // A dot followed by three digits groups thousands, so "1.234" is 123400, while "12.5" takes it
    // as the decimal mark. Surplus decimals round half up: "2,345" gives 235 and "0,0005" gives 1.
    // Empty text, letters, a second comma or a misplaced group give no value at all.
    const Caso casos[] = {
        {"12,50", 2, 1250},       {"1.234,56", 2, 123456}, {"12.5", 2, 1250},   {"12.50", 2, 1250},
        {"1.234", 2, 123400},     {"7", 2, 700},           {"1,000", 3, 1000},  {"0,0005", 3, 1},
        {"2,345", 2, 235},        {",5", 2, 50},           {"", 2, std::nullopt}, {"1,2,3", 2, std::nullopt},
        {"12a", 2, std::nullopt}, {"1.23,4", 2, std::nullopt}, {"um", 3, std::nullopt}, {"1,5.0", 2, std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(lerDecimal(QString::fromUtf8(c.texto), c.casas), c.esperado) << c.texto;
    // lerValor takes bare digits as already being in the smallest unit, so this stays 1250;
    // lerDecimal would multiply it by 100. With a comma both read alike.
    EXPECT_EQ(lerValor(QStringLiteral("00000000001250"), 2), 1250);
    EXPECT_EQ(lerValor(QStringLiteral("10,00"), 2), 1000);
    EXPECT_EQ(lerValor(QStringLiteral("12x"), 2), std::nullopt);
    EXPECT_EQ(digitos(1250, 14), QStringLiteral("00000000001250"));
    // Quantity and unit price both come in thousandths and the total in cents: 1500 x 1990 stands
    // for 2,985, which becomes 299.
    EXPECT_EQ(totalItem(1500, 1990), 299) << "1,5 x 1,99 = 2,985 rounds half up";
}

// Runs the core on a private folder with a clock the test moves by hand: changing agora changes
// what the printer sees at its next look.
class Nucleo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        agora = QDateTime(QDate(2026, 3, 10), QTime(9, 0, 0));
        ecf = criar();
    }
    // Uses the same folder and name at each call, so a second core picks up the memory the first
    // one left.
    std::unique_ptr<EcfVirtual> criar() {
        Configuracao c;
        c.pasta = tmp.path();
        c.nome = QStringLiteral("Teste");
        c.relogio = [this] { return agora; };
        return std::make_unique<EcfVirtual>(c);
    }
    // Sells one unit (1000 thousandths) at a price in thousandths, so the default 1000 adds 100
    // cents. A receipt must be open. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void vender(qint64 preco = 1000) {
        ASSERT_EQ(ecf->venderItem(QStringLiteral("1"), QStringLiteral("ITEM"), QStringLiteral("01"), 1000, preco, 0,
                                  QStringLiteral("UN")),
                  Erro::Nenhum);
    }
    // Goes through a whole receipt paid exactly, with no change. Dividing by 10 turns thousandths
    // into cents (2500 becomes 250), so preco should be a multiple of 10.
    void cupomPago(qint64 preco = 1000) {
        ASSERT_EQ(ecf->abrirCupom({}, {}, {}), Erro::Nenhum);
        vender(preco);
        ASSERT_EQ(ecf->iniciarFechamento({}), Erro::Nenhum);
        ASSERT_EQ(ecf->efetuarPagamento(QStringLiteral("dinheiro"), preco / 10), Erro::Nenhum);
        ASSERT_EQ(ecf->terminarFechamento({}), Erro::Nenhum);
    }
    // Declared before ecf, so the folder is removed only after the core is gone.
    QTemporaryDir tmp;
    QDateTime agora;
    std::unique_ptr<EcfVirtual> ecf;
};

// Walks one receipt through its states and tries the calls each state must refuse.
TEST_F(Nucleo, ReceiptStateMachine) {
    EXPECT_EQ(ecf->terminarFechamento({}), Erro::EstadoInvalido);
    ASSERT_EQ(ecf->abrirCupom(QStringLiteral("123"), {}, {}), Erro::Nenhum);
    EXPECT_EQ(ecf->status().cupom, EstadoCupom::Vendendo);
    EXPECT_EQ(ecf->iniciarFechamento({}), Erro::EstadoInvalido) << "nothing sold";
    vender(2000);
    vender(3000);
    EXPECT_EQ(ecf->cancelarItemAnterior(), Erro::Nenhum);
    // The items were worth 200 and 300 cents; cancelling the latest leaves 200.
    EXPECT_EQ(ecf->subtotal(), 200);
    // The rate is in hundredths of a percent: 1000 on 200 adds 20, giving 220.
    ASSERT_EQ(ecf->iniciarFechamento({true, true, 1000}), Erro::Nenhum); // 10 % surcharge
    EXPECT_EQ(ecf->subtotal(), 220);
    EXPECT_EQ(ecf->status().cupom, EstadoCupom::Totalizado);
    EXPECT_EQ(ecf->cancelarItem(1), Erro::EstadoInvalido);
    ASSERT_EQ(ecf->efetuarPagamento(QStringLiteral("CHEQUE"), 100), Erro::Nenhum);
    EXPECT_EQ(ecf->status().cupom, EstadoCupom::Pagando);
    // Only 100 of 220 is paid so far, so the receipt cannot end.
    EXPECT_EQ(ecf->terminarFechamento({}), Erro::ValorInsuficiente);
    ASSERT_EQ(ecf->efetuarPagamento(QStringLiteral("Dinheiro"), 200), Erro::Nenhum); // 0,80 change
    EXPECT_EQ(ecf->efetuarPagamento(QStringLiteral("Dinheiro"), 1), Erro::EstadoInvalido) << "already paid";
    ASSERT_EQ(ecf->terminarFechamento(QStringLiteral("obrigado")), Erro::Nenhum);
    // Payments of 100 and 200 exceed 220 by 80, so cash keeps 200 - 80 = 120.
    EXPECT_EQ(ecf->formas()[0].acumuladoDia, 120) << "change comes out of the last form";
    EXPECT_EQ(ecf->totaisDia().acrescimos, 20);
    EXPECT_EQ(ecf->totaisDia().cancelamentos, 300);
    EXPECT_EQ(ecf->totaisDia().aliquotas[0], 200);
    // The grand total never goes back for a cancelled item: 200 + 300 + 20 surcharge = 520.
    EXPECT_EQ(ecf->grandeTotal(), 520);
}

TEST_F(Nucleo, LastReceiptCancelsOnlyWhileNothingElseCame) {
    cupomPago();
    EXPECT_EQ(ecf->abrirVinculado(QStringLiteral("Dinheiro"), 0), Erro::FormaNaoProgramada)
        << "cash takes no linked receipt";
    // The withdrawal becomes the latest document, so the receipt before it can no longer be
    // cancelled.
    ASSERT_EQ(ecf->sangria(50), Erro::Nenhum);
    EXPECT_EQ(ecf->cancelarCupom(), Erro::CancelamentoNaoPermitido);
    cupomPago(500);
    const int coo = ecf->contadores().coo;
    EXPECT_EQ(ecf->cancelarCupom(), Erro::Nenhum);
    // The cancellation takes a document number of its own.
    EXPECT_EQ(ecf->contadores().coo, coo + 1);
    EXPECT_EQ(ecf->contadores().cfd, 1);
    // Cash held 100 + 50 from two receipts; cancelling the second leaves 100. The withdrawal of 50
    // does not lower this total.
    EXPECT_EQ(ecf->formas()[0].acumuladoDia, 100) << "the cancelled receipt's cash is taken back";
}

TEST_F(Nucleo, MemorySurvivesAndBrokenMemoryStopsThePrinter) {
    cupomPago();
    const Contadores antes = ecf->contadores();
    // The new core is built before the old one is destroyed, so this passes only if the memory
    // reached the file during the sale, not at shutdown.
    ecf = criar();
    EXPECT_EQ(ecf->contadores().coo, antes.coo);
    EXPECT_EQ(ecf->grandeTotal(), 100);
    // The old core goes first, so nothing holds the memory while the test spoils the file.
    ecf.reset();
    QFile f(tmp.filePath(QStringLiteral("Teste.mem")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{ quebrado");
    f.close();
    ecf = criar();
    EXPECT_FALSE(ecf->status().ligada);
    EXPECT_EQ(ecf->abrirCupom({}, {}, {}), Erro::Desligada);
    QFile g(tmp.filePath(QStringLiteral("Teste.mem")));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("{ quebrado")) << "a broken memory is never overwritten";
}

// Closes a day and checks that its figures move into the reduction record, leaving the running
// totals at zero.
TEST_F(Nucleo, ReductionRecordsTheDay) {
    cupomPago(2500);
    ASSERT_EQ(ecf->suprimento(1000, QStringLiteral("Dinheiro")), Erro::Nenhum);
    ASSERT_EQ(ecf->reducaoZ(), Erro::Nenhum);
    const auto z = ecf->ultimaReducao();
    ASSERT_TRUE(z.has_value());
    EXPECT_EQ(z->crz, 1);
    EXPECT_EQ(z->dataMovimento, QDate(2026, 3, 10));
    // Only the sale counts as gross: 2500 thousandths are 250 cents, and the 1000 of suprimento is
    // kept apart.
    EXPECT_EQ(z->vendaBruta, 250);
    EXPECT_EQ(z->totais.suprimento, 1000);
    EXPECT_EQ(ecf->totaisDia().suprimento, 0);
    // The clock still shows the same date, so a second reduction and any cash movement are
    // refused.
    EXPECT_EQ(ecf->reducaoZ(), Erro::DiaFechado);
    EXPECT_EQ(ecf->sangria(10), Erro::DiaFechado);
    QString texto;
    ASSERT_EQ(ecf->leituraMemoriaFiscalReducao(1, 1, &texto), Erro::Nenhum);
    EXPECT_TRUE(texto.contains(QStringLiteral("CRZ 0001")));
    // Moving the clock to the next date is enough; no opening call is needed.
    agora = agora.addDays(1);
    EXPECT_EQ(ecf->sangria(10), Erro::Nenhum) << "the next day opens";
}

TEST_F(Nucleo, DaylightSavingOnlyWithTheDayClosed) {
    const QDateTime antes = ecf->agora();
    ASSERT_EQ(ecf->alternarHorarioVerao(), Erro::Nenhum);
    // Only the printer's clock gains the hour; the test's agora has not moved.
    EXPECT_EQ(antes.secsTo(ecf->agora()), 3600);
    // The X reading opens the day, which blocks the switch until the Z closes it.
    ASSERT_EQ(ecf->leituraX(), Erro::Nenhum);
    EXPECT_EQ(ecf->alternarHorarioVerao(), Erro::EstadoInvalido);
    ASSERT_EQ(ecf->reducaoZ(), Erro::Nenhum);
    // Leaving right after the Z is accepted but not carried out.
    EXPECT_EQ(ecf->alternarHorarioVerao(), Erro::Nenhum);
    EXPECT_TRUE(ecf->status().horarioVerao);
    // Leaving sets the clock back 60 minutes, so after 71 minutes it lands 11 minutes past the
    // time of the Z, not before it.
    agora = agora.addSecs(71 * 60);
    EXPECT_EQ(ecf->alternarHorarioVerao(), Erro::Nenhum);
    EXPECT_FALSE(ecf->status().horarioVerao);
}

TEST_F(Nucleo, ProgrammingLimits) {
    // Eleven more rates fit, with the flag alternating; the twelfth finds the table full.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ecf->programarAliquota(100 + i, i % 2 == 0), Erro::Nenhum);
    EXPECT_EQ(ecf->programarAliquota(999, false), Erro::CapacidadeLotada);
    // The table is already full here, so this answer shows that the value is checked before the
    // room left.
    EXPECT_EQ(ecf->programarAliquota(0, false), Erro::ParametroInvalido);
    EXPECT_EQ(ecf->programarFormaPagamento(QStringLiteral("   "), false), Erro::ParametroInvalido);
    EXPECT_EQ(ecf->programarFormaPagamento(QStringLiteral("UM NOME LONGO DEMAIS"), false), Erro::ParametroInvalido);
    EXPECT_EQ(ecf->programarFormaPagamento(QStringLiteral("CARTÃO"), false), Erro::Nenhum);
    // The lookup ignores case and accents, so "cartao" finds "CARTÃO".
    EXPECT_FALSE(ecf->formas()[*ecf->indiceForma(QStringLiteral("cartao"))].vinculado) << "same form, reprogrammed";
    // The reprogrammed form took no new place, so thirteen new names still fit and the fourteenth
    // is refused.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(ecf->programarFormaPagamento(QStringLiteral("FORMA %1").arg(i), false), Erro::Nenhum);
    EXPECT_EQ(ecf->programarFormaPagamento(QStringLiteral("UMA A MAIS"), false), Erro::CapacidadeLotada);
}

} // namespace
