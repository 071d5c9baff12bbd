// The raw Bematech packet exchange over a real serial link: status answers, refusal, and the
// answers that are never taken.
#include "SerialLigacao.h"

#include "device/Comandos_Impressora.h"
#include "device/PacoteBematech.h"

namespace lumivo::teste {
namespace {

using namespace Funcoes_Genericas;
using pares::Falha;

using PacoteBematechSerial = LigacaoSerial<pares::RespondedorBematech>;

TEST_F(PacoteBematechSerial, RespostasDeStatus) {
    QByteArray resposta;
    sim->roteiro = [&resposta](const QByteArray&) -> std::optional<QByteArray> { return resposta; };
    struct Caso {
        QByteArray resposta;
        QString esperado;
    };
    const Caso casos[] = {
        {bytes({6, 0, 0}), QStringLiteral("OK")},
        {bytes({6, 64, 0}), QStringLiteral("OK")}, // paper low only
        {bytes({6, 0, 8}), QStringLiteral("000-008")},
        {bytes({6, 128, 0}), QStringLiteral("128-000")},
    };
    for (const auto& c : casos) {
        resposta = c.resposta;
        EXPECT_EQ(EnviaComandoBematech(porta, QStringLiteral("19"), 3, 5, 1, false), c.esperado) << hex(c.resposta);
    }
    // In the data mode an answer ending with ETX is the answer.
    resposta = QByteArray("\x06" "ABC\x03");
    EXPECT_EQ(EnviaComandoBematech(porta, QStringLiteral("35|"), 3, 5, 1, true), QString::fromLatin1(resposta));
}

TEST_F(PacoteBematechSerial, PagamentoComCartaoNaImpressoraSimulada) {
    {
        auto trava = sim->travar();
        auto& n = sim->nucleo();
        ASSERT_EQ(n.leituraX(), ecfvirtual::Erro::Nenhum);
        ASSERT_EQ(n.abrirCupom({}, {}, {}), ecfvirtual::Erro::Nenhum);
        ASSERT_EQ(n.venderItem(QStringLiteral("1"), QStringLiteral("ARROZ"), QStringLiteral("01"), 1000, 12500, 0,
                               QStringLiteral("UN")),
                  ecfvirtual::Erro::Nenhum);
    }
    EXPECT_EQ(EnviaComandoBematech(porta, QStringLiteral("72|0500000000001250"), 3, 20, 1, false), QStringLiteral("OK"));
    // Paying again past the total is refused by the printer: its status comes back.
    EXPECT_EQ(EnviaComandoBematech(porta, QStringLiteral("72|0500000000001250"), 3, 20, 1, false),
              QStringLiteral("000-008"));
}

TEST_F(PacoteBematechSerial, ComandoQueAImpressoraNaoTemEhRecusado) {
    // "Comando Inexistente." in ST1: never an "OK" for a command nothing carried out.
    EXPECT_EQ(EnviaComandoBematech(porta, QStringLiteral("19"), 3, 5, 1, false), QStringLiteral("004-000"));
    EXPECT_EQ(StatusBematechTexto(QStringLiteral("004-000")), QStringLiteral("\nComando Inexistente."));
}

TEST_F(PacoteBematechSerial, RecusaEncerraNaHora) {
    sim->injetar(Falha::Nak, -1);
    Cronometro t{porta};
    EXPECT_EQ(EnviaComandoBematech(porta, QStringLiteral("19"), 3, 5, 3, false), QStringLiteral("Erro"));
    EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(PacoteBematechSerial, SilencioRespostaPelaMetadeOuSemAckAcabamNoTempo) {
    QByteArray semAck = bytes({0x15 + 1, 0, 0});
    struct Caso {
        std::optional<Falha> falha;
        std::optional<QByteArray> roteiro;
    };
    const Caso casos[] = {{Falha::Silencio, std::nullopt}, {Falha::Parcial, std::nullopt}, {std::nullopt, semAck}};
    for (const auto& c : casos) {
        if (c.falha)
            sim->injetar(*c.falha, -1);
        sim->roteiro = [r = c.roteiro](const QByteArray&) { return r; };
        Cronometro t{porta};
        EXPECT_EQ(EnviaComandoBematech(porta, QStringLiteral("19"), 3, 1, 2, false), QStringLiteral("Erro"));
        EXPECT_GE(t.elapsed(), 2000);
        EXPECT_LT(t.elapsed(), 3500);
        sim->limparFalhas();
    }
}

} // namespace
} // namespace lumivo::teste
