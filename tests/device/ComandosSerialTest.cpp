// The driver on the Yanco and NCR technologies: the console's serial port on one end of a
// pseudo-terminal pair, a printer simulator on the other.

#include "SerialLigacao.h"
#include "device/Comandos_Impressora.h"

#include <QRegularExpression>

namespace lumivo::teste {
namespace {

namespace CI = lumivo::Comandos_Impressora;
namespace FG = lumivo::Funcoes_Genericas;
using pares::Falha;

// Connects the serial link to the Yanco simulator and selects that technology. The sequence starts
// from the same number in each test, so no test depends on how many commands another one sent.
class YancoDriver : public LigacaoSerial<pares::SimuladorYanco> {
protected:
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("YANCO");
        amb.g.SequenciaYanco = 10;
    }
};

// The same link with the NCR simulator. The tests send commands through the real driver code and
// change the printer's answers by a script (roteiro) or by injected faults.
class NCRDriver : public LigacaoSerial<pares::SimuladorNCR> {
protected:
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("NCR");
    }
};

TEST_F(YancoDriver, StatusReplyFillsTheTwelveFields) {
    EstadoGlobal& g = amb.g;
    // The preset 9 must stay. On Yanco StatusCupom returns 5 and leaves EstadoCupom alone, and its
    // useful effect is the set of status fields checked next.
    g.EstadoCupom = 9;
    EXPECT_EQ(CI::StatusCupom(amb.ctx).toInt(), 5) << "Yanco refreshes the status instead";
    EXPECT_EQ(g.EstadoCupom, 9);
    EXPECT_EQ(g.StatusMemoriaFiscal, "0");
    EXPECT_EQ(g.StatusImpressora, "0");
    EXPECT_EQ(g.StatusGaveta, "1");
    EXPECT_EQ(g.StatusCupomECF, "1");
    // The simulator supplies the time and date, so the test checks just their shape: four digits
    // and six digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}$")).match(g.HoraStatusECF).hasMatch()) << g.HoraStatusECF.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(g.DataStatusECF).hasMatch());
    EXPECT_EQ(CI::VerificaImpressora(amb.ctx), "OK");
    // The drawer answer follows the flag 1 just read, while the paper answer is 3, the same value
    // an unknown technology gets.
    EXPECT_EQ(CI::VerificaEstadoGaveta(amb.ctx), 1);
    EXPECT_EQ(CI::VerificaEstadoPapel(amb.ctx), 3);
    EXPECT_TRUE(amb.msg.caixas.isEmpty());
    // Most getters have no Yanco branch; the reduction counter comes from the parameter block.
    EXPECT_EQ(CI::NumeroLoja(amb.ctx), "");
    EXPECT_EQ(CI::ClicheProprietario(amb.ctx), "Erro");
    EXPECT_EQ(CI::NumeroReducoes(amb.ctx), "0000");
}

TEST_F(YancoDriver, ParameterBlockFillsThePrinterParameters) {
    EstadoGlobal& g = amb.g;
    // Preset so that the test can see where the payment names of the block end: entry 0 is filled
    // from the printer and entry 30 must keep this text.
    g.FormasPagamento[30] = QStringLiteral("TRIGESIMA");
    ASSERT_TRUE(FG::LeParametrosYanco(amb.ctx));
    // The lock is taken after the exchange with the printer is over, then held to the end of the
    // test while the expected values are read from the simulator's core.
    const auto lock = sim->travar();
    const auto& id = sim->nucleo().identificacao();
    // Yanco numbers are padded to three digits, so store 1 would read 001, where NCR gives 0001.
    EXPECT_EQ(g.NumeroLoja, QString::number(id.loja).rightJustified(3, u'0'));
    EXPECT_EQ(g.NumeroCaixa, QString::number(id.caixa).rightJustified(3, u'0'));
    EXPECT_EQ(g.CasasDecimais, 2);
    EXPECT_EQ(g.CabecalhoECF1.size(), 42);
    EXPECT_EQ(g.FormasPagamento[0].trimmed(), sim->nucleo().formas().value(0).nome);
    EXPECT_EQ(g.FormasPagamento[30], "TRIGESIMA") << "entry 30 is not in the block";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}-\\d\\d:\\d\\d:\\d\\d$")).match(g.DataHoraParametroECF).hasMatch())
        << g.DataHoraParametroECF.toStdString();
    EXPECT_EQ(g.ReducoesParametroECF, "0000");
}

TEST_F(YancoDriver, ShortBlockAndRefusalChangeNothing) {
    EstadoGlobal& g = amb.g;
    g.NumeroLoja = QStringLiteral("ANTES");
    // A script returns the reply to send for a command, or nullopt to let the simulator answer as
    // usual. Here the parameter command gets 699 bytes, one short of the 700 used in the second
    // case, and the load must fail before the store number is touched.
    sim->roteiro = [](const QByteArray& c) -> std::optional<QByteArray> {
        if (c.startsWith("2E"))
            return QByteArray(699, '1');
        return std::nullopt;
    };
    EXPECT_FALSE(FG::LeParametrosYanco(amb.ctx));
    EXPECT_EQ(g.NumeroLoja, "ANTES");
    // A block whose decimals are not a digit is not taken either.
    sim->roteiro = [](const QByteArray& c) -> std::optional<QByteArray> {
        // The length is right this time, so the refusal has to come from the content.
        if (c.startsWith("2E"))
            return QByteArray(700, 'X');
        return std::nullopt;
    };
    EXPECT_FALSE(FG::LeParametrosYanco(amb.ctx));
    EXPECT_EQ(g.NumeroLoja, "ANTES");
    // The script is removed so that the faults below meet an otherwise normal printer.
    sim->roteiro = nullptr;

    sim->injetar(Falha::Nak);
    EXPECT_FALSE(FG::LeStatusYanco(amb.ctx));
    EXPECT_EQ(amb.msg.textos().value(0), "Problema de comunicação");
    // One refusal was used up by the call before, so the next status request needs a new one.
    sim->injetar(Falha::Nak);
    EXPECT_EQ(CI::VerificaImpressora(amb.ctx), "Erro") << "a refused status is not a ready printer";
}

TEST_F(YancoDriver, SilentPrinterAnswersWithinTheTimeLimit) {
    sim->injetar(Falha::Silencio);
    Cronometro t{porta};
    EXPECT_FALSE(FG::LeStatusYanco(amb.ctx));
    // This is an upper limit for giving up on a silent line, not the expected duration. The wait
    // must end with exactly one box.
    EXPECT_LT(t.elapsed(), 23000);
    EXPECT_EQ(amb.msg.textos(), QStringList{"Impressora não responde"});
    EXPECT_EQ(amb.msg.caixas[0].icone, Icone::Nenhum);
}

TEST_F(NCRDriver, StatusFlagsAndCounters) {
    EstadoGlobal& g = amb.g;
    ASSERT_TRUE(FG::LeStatusNCR(amb.ctx));
    EXPECT_EQ(g.StatusMemoriaFiscal, "0");
    EXPECT_EQ(g.StatusImpressora, "0");
    EXPECT_EQ(g.StatusGaveta, "1");
    EXPECT_EQ(g.StatusPapel, "0");
    EXPECT_EQ(g.StatusCupomECF, "1");
    EXPECT_EQ(CI::StatusCupom(amb.ctx).toInt(), 1);
    EXPECT_EQ(g.EstadoCupom, 1);
    EXPECT_EQ(CI::VerificaImpressora(amb.ctx), "OK");
    EXPECT_EQ(CI::VerificaEstadoGaveta(amb.ctx), 1);
    ASSERT_TRUE(CI::NumeroCupom(amb.ctx));
    EXPECT_EQ(g.NumeroCOO.toString(), "000000");

    // Flags scripted: receipt open, no paper.
    sim->roteiro = [](const QByteArray& c) -> std::optional<QByteArray> {
        // Only the status command is scripted. The calls below ask the printer again, so they see
        // these flags and not the ones stored earlier.
        if (c == "31")
            return QByteArray("101010000200");
        return std::nullopt;
    };
    EXPECT_EQ(CI::StatusCupom(amb.ctx).toInt(), 2);
    // State 2 also sets CupomAberto, so code that looks at either value gets the same picture.
    EXPECT_TRUE(g.CupomAberto);
    EXPECT_EQ(CI::VerificaImpressora(amb.ctx), "2") << "an unknown paper flag is the status text itself";
    EXPECT_EQ(CI::VerificaEstadoGaveta(amb.ctx), 0);
    EXPECT_TRUE(amb.msg.caixas.isEmpty());
}

TEST_F(NCRDriver, EightParameterCommands) {
    EstadoGlobal& g = amb.g;
    // As in the Yanco test, an entry beyond those the printer reports must keep its old text.
    g.FormasPagamento[20] = QStringLiteral("VIGESIMA");
    ASSERT_TRUE(FG::LeParametrosNCR(amb.ctx));
    EXPECT_EQ(g.NumeroLoja, "0001");
    EXPECT_EQ(g.NumeroCaixa, "0001");
    EXPECT_EQ(g.CasasDecimais, 2);
    // Entry 8 is checked by width alone, as a sign and four digits. From entry 9 to the last, 15,
    // the table is expected to hold the filler -0000.
    EXPECT_EQ(g.AliquotasECF[8].size(), 5);
    EXPECT_EQ(g.AliquotasECF[9], "-0000");
    EXPECT_EQ(g.AliquotasECF[15], "-0000");
    EXPECT_EQ(g.FormasPagamento[20], "VIGESIMA");
    EXPECT_EQ(g.CabecalhoECF4.size(), 42);
    // Date and time are both plain digits here, whereas the Yanco form has colons in the time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}-\\d{6}$")).match(g.DataHoraParametroECF).hasMatch());
    EXPECT_EQ(g.OrdemOperacaoParametroECF, "000000");
    EXPECT_EQ(g.ReiniciosParametroECF, "0001");
    EXPECT_EQ(g.ReducoesParametroECF, "0000");
}

TEST_F(NCRDriver, GarbageAndRefusalGiveTheFailureAnswers) {
    EstadoGlobal& g = amb.g;
    sim->roteiro = [](const QByteArray& c) -> std::optional<QByteArray> {
        // One of the parameter commands answers with garbage and the others work normally. The
        // whole load must fail, and the store number must still be the old one.
        if (c == "37")
            return QByteArray("LIXO");
        return std::nullopt;
    };
    g.NumeroLoja = QStringLiteral("ANTES");
    EXPECT_FALSE(FG::LeParametrosNCR(amb.ctx)) << "a reply without its separators cannot be cut";
    EXPECT_EQ(g.NumeroLoja, "ANTES");
    sim->roteiro = nullptr;

    // Three refusals are queued for one call, where a single one is enough on Yanco. Clearing the
    // faults before the next batch keeps leftovers from reaching the following call.
    sim->injetar(Falha::Nak, 3);
    EXPECT_FALSE(FG::LeStatusNCR(amb.ctx));
    EXPECT_EQ(amb.msg.textos().value(0), "Impressora Não Responde");
    sim->limparFalhas();
    sim->injetar(Falha::Nak, 3);
    // On NCR a failed reading is stored as well as returned: EstadoCupom goes from 4 to 5. Yanco
    // and unknown technologies return 5 but keep the old state.
    g.EstadoCupom = 4;
    EXPECT_EQ(CI::StatusCupom(amb.ctx).toInt(), 5);
    EXPECT_EQ(g.EstadoCupom, 5);
    sim->limparFalhas();
    sim->injetar(Falha::Nak, 3);
    // The receipt number is treated the other way round: a failure returns false and the last
    // known number stays.
    g.NumeroCOO = QStringLiteral("000123");
    EXPECT_FALSE(CI::NumeroCupom(amb.ctx));
    EXPECT_EQ(g.NumeroCOO.toString(), "000123");
}

} // namespace
} // namespace lumivo::teste
