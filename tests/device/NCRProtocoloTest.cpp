// The NCR exchange over a real serial link: enquiry and busy, acknowledgements, data blocks and
// their sum byte, the status reading with every status of the NCR table, and the faults that
// end in "Erro" within the 20-second windows.
#include "SerialLigacao.h"

#include "device/MensagensErroSerial.h"
#include "device/ProtocoloNCR.h"

namespace lumivo::teste {
namespace {

using namespace Funcoes_Genericas;
using pares::Falha;

class NCRSerial : public LigacaoSerial<pares::SimuladorNCR> {
protected:
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("NCR");
        amb.g.PortaECF = 1;
    }
    QString enviar(const QString& comando, int tentativas = 1, bool dados = false) {
        return EnviaComandoSerial(amb.ctx, porta, comando, 2, tentativas, dados);
    }
    QString status() {
        int espera = 3;
        return StatusComandoSerial(amb.ctx, porta, espera);
    }
};

TEST_F(NCRSerial, ComandoAceitoEDadosLidos) {
    EXPECT_EQ(enviar(QStringLiteral("21")), QStringLiteral("OK"));
    // The parameter readings come back as fields separated by "\".
    EXPECT_EQ(enviar(QStringLiteral("37"), 1, true), QStringLiteral("0001\\0001\\"));
    EXPECT_EQ(enviar(QStringLiteral("43"), 1, true), QStringLiteral("R$\\2\\"));
    EXPECT_EQ(enviar(QStringLiteral("40"), 1, true).count(QLatin1Char('\\')), 8);

    int espera = 3;
    EXPECT_EQ(StatusComandoSerial(amb.ctx, porta, espera), QStringLiteral("OK"));
    EXPECT_EQ(espera, 10);
}

TEST_F(NCRSerial, RespostaDoStatus30TemStatusCOOESubtotal) {
    EXPECT_EQ(enviar(QStringLiteral("010\\0001\\0")), QStringLiteral("OK"));
    EXPECT_EQ(status(), QStringLiteral("OK"));
    EXPECT_EQ(enviar(QStringLiteral("10") + QString(40, QLatin1Char('-')) + QStringLiteral("\\")), QStringLiteral("OK"));
    EXPECT_EQ(status(), QStringLiteral("OK"));
    EXPECT_EQ(enviar(QStringLiteral("1100000000000123\\ARROZ               \\1,000\\1.99\\199\\T01")),
              QStringLiteral("OK"));
    EXPECT_EQ(status(), QStringLiteral("OK"));
    const QString r30 = enviar(QStringLiteral("30"), 1, true);
    // Status byte, six-digit COO, then the subtotal between the first two "\".
    ASSERT_GE(r30.size(), 8) << r30.toStdString();
    EXPECT_EQ(r30.at(0), QLatin1Char('='));
    EXPECT_EQ(r30.mid(1, 6), QStringLiteral("%1").arg(sim->nucleo().contadores().coo, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(r30.section(QLatin1Char('\\'), 1, 1), QStringLiteral("199"));

    EXPECT_EQ(enviar(QStringLiteral("14199")), QStringLiteral("OK"));
    EXPECT_EQ(enviar(QStringLiteral("2501\\199")), QStringLiteral("OK"));
    EXPECT_EQ(status(), QStringLiteral("OK"));
    EXPECT_EQ(enviar(QStringLiteral("190OBRIGADO")), QStringLiteral("OK"));
    EXPECT_EQ(status(), QStringLiteral("OK"));
    auto trava = sim->travar();
    EXPECT_EQ(sim->nucleo().contadores().ccf, 1);
}

TEST_F(NCRSerial, CadaStatusDaTabelaVoltaComoMensagem) {
    for (const auto& linha : TabelaErrosNCR()) {
        const int byte = QByteArray(linha.codigo).toInt();
        if (byte < 0)
            continue; // -1 is the driver's own "no answer", never a byte on the line
        sim->definirStatus(byte);
        EXPECT_EQ(status(), QString::fromUtf8(linha.mensagem)) << byte;
    }
    sim->definirStatus(34);
    EXPECT_EQ(status(), QStringLiteral("Fim do Papel"));
    sim->definirStatus(10);
    EXPECT_EQ(status(), QString());
    // A status answer without a status byte is a failed reading.
    sim->roteiro = [](const QByteArray&) -> std::optional<QByteArray> { return QByteArray(); };
    EXPECT_EQ(status(), QStringLiteral("Erro"));
}

TEST_F(NCRSerial, OcupadaDuasVezesEsperaEDepoisEnvia) {
    sim->injetar(Falha::Ocupada, 2);
    Cronometro t{porta};
    EXPECT_EQ(enviar(QStringLiteral("21")), QStringLiteral("OK"));
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(NCRSerial, BlocoComSomaErradaOuRecusadoEErroSemEsperarAJanela) {
    for (Falha f : {Falha::SomaErrada, Falha::Nak}) {
        sim->injetar(f, -1);
        Cronometro t{porta};
        EXPECT_EQ(enviar(QStringLiteral("37"), 2, true), QStringLiteral("Erro")) << int(f);
        EXPECT_LT(t.elapsed(), 3000);
        sim->limparFalhas();
    }
    // One bad block, then a good one on the second try.
    sim->injetar(Falha::SomaErrada, 1);
    EXPECT_EQ(enviar(QStringLiteral("37"), 2, true), QStringLiteral("0001\\0001\\"));
}

// The phases keep their fixed 20-second windows, timed on the port's clock: the silences pass
// without real waiting.
TEST_F(NCRSerial, ImpressoraMudaDuasTentativasSaoQuarentaSegundos) {
    sim->injetar(Falha::Silencio, -1);
    Cronometro t{porta};
    EXPECT_EQ(enviar(QStringLiteral("21"), 2), QStringLiteral("Erro"));
    EXPECT_GE(t.elapsed(), 40000);
    EXPECT_LT(t.elapsed(), 43000);
}

TEST_F(NCRSerial, BlocoPelaMetadeEOcupadaSemFimAcabamEmErroNaJanela) {
    for (Falha f : {Falha::Parcial, Falha::Ocupada}) {
        sim->injetar(f, -1);
        Cronometro t{porta};
        EXPECT_EQ(enviar(QStringLiteral("37"), 1, true), QStringLiteral("Erro")) << int(f);
        EXPECT_GE(t.elapsed(), 20000);
        EXPECT_LT(t.elapsed(), 22500);
        sim->limparFalhas();
    }
}

TEST_F(NCRSerial, SoConfirmacaoQuandoSeEsperamDadosEErro) {
    Cronometro t{porta};
    EXPECT_EQ(enviar(QStringLiteral("21"), 1, true), QStringLiteral("Erro"));
    EXPECT_GE(t.elapsed(), 20000);
    EXPECT_LT(t.elapsed(), 22500);
}

TEST_F(NCRSerial, PortaQueFalhaPerguntaSeContinuaENuncaEncerraOPrograma) {
    porta.desconectar();
    amb.msg.responder(Resposta::Sim);
    EXPECT_EQ(enviar(QStringLiteral("21")), QStringLiteral("Erro"));
    ASSERT_EQ(amb.msg.caixas.size(), 1);
    const Caixa esperada{QStringLiteral("ERRO"),
                         QStringLiteral("FOI ENCONTRADO PROBLEMAS DE COMUNICAÇÃO COM A IMPRESSORA NCR NA PORTA COM1 "
                                        "!\n\nFavor contactar Suporte.\n\nDeseja continuar mesmo assim ?"),
                         Icone::Critico, Botoes::SimNao, 2};
    EXPECT_EQ(amb.msg.caixas.at(0), esperada);
    // "Não" gives the same failure text back to the caller; the program goes on.
    amb.msg.responder(Resposta::Nao);
    EXPECT_EQ(enviar(QStringLiteral("21")), QStringLiteral("Erro"));
    EXPECT_EQ(amb.msg.caixas.size(), 2);
}

} // namespace
} // namespace lumivo::teste
