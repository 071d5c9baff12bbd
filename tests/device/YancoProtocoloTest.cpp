// The Yanco exchange over a real serial link: answers, every reply code of the Yanco table,
// and the faults that must end as communication failures within the time-out.
#include "SerialLigacao.h"

#include "device/MensagensErroSerial.h"
#include "device/ProtocoloYanco.h"

namespace lumivo::teste {
namespace {

using namespace Funcoes_Genericas;
using pares::Falha;

// Checks the packet builder and the reply check on plain bytes first, then whole exchanges with a
// simulated printer. In those, enviar numbers and builds a packet, sends it through the port and
// returns the message or data made from the reply. The tests steer the simulator by scripting its
// reply code, changing the free positions or injecting faults. Time limits are measured on the
// port's own clock, while the short sleeps are real ones that let the simulator's thread catch up.
TEST(YancoPacote, SoNaTecnologiaYancoEANumeracaoVoltaAUmDepoisDe9999) {
    EstadoGlobal g;
    g.TecnologiaECF = QStringLiteral("NCR");
    g.SequenciaYanco = 10;
    EXPECT_TRUE(MontaPacoteYanco(g, QStringLiteral("25")).isEmpty());
    // A refused packet must not use up a sequence number.
    EXPECT_EQ(g.SequenciaYanco, 10);
    g.TecnologiaECF = QStringLiteral("YANCO");
    g.SequenciaYanco = 9999;
    // The sequence field has four digits right after STX, so the number after 9999 restarts at 1
    // and not at 10000.
    EXPECT_EQ(MontaPacoteYanco(g, QStringLiteral("25")).mid(1, 4), QByteArray("0001"));
    EXPECT_EQ(g.SequenciaYanco, 1);
}

TEST(YancoResposta, ConfereOQuadroEASomaInteiraENaoAsPosicoesLivres) {
    const QByteArray boa = lumivo::Yanco::montaResposta("0042000", "00");
    // DC4, seven free positions, two code characters, ETX and two sum bytes: 1 + 7 + 2 + 1 + 2 =
    // 13. That puts ETX at index 10 and the sum, high byte first, at 11 and 12. Without a code the
    // frame is 11 bytes and still passes.
    EXPECT_EQ(boa.size(), 13);
    struct Caso {
        const char* nome;
        QByteArray resposta;
        bool passa;
    };
    // Each damaged copy keeps the 13 bytes and changes just one, so its length cannot be the cause
    // of the refusal.
    QByteArray ultimoErrado = boa;
    ultimoErrado[12] = static_cast<char>(ultimoErrado.at(12) + 1);
    QByteArray altoErrado = boa;
    altoErrado[11] = static_cast<char>(altoErrado.at(11) + 1);
    QByteArray semDc4 = boa;
    semDc4[0] = 'X';
    QByteArray semEtx = boa;
    semEtx[10] = '0';
    const Caso casos[] = {
        {"boa", boa, true},
        {"outros bytes nas posicoes 2 a 8", lumivo::Yanco::montaResposta("\x7f\x01ZZ 9!", "00"), true},
        {"nove caracteres", boa.left(9), false},
        {"so o byte baixo da soma errado", ultimoErrado, false},
        {"byte alto da soma errado", altoErrado, false},
        {"sem DC4", semDc4, false},
        {"sem ETX no lugar", semEtx, false},
        {"sem dados, onze caracteres", lumivo::Yanco::montaResposta("0001000", ""), true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConfereRespostaYanco(c.resposta), c.passa) << c.nome;
}

class YancoSerial : public LigacaoSerial<pares::SimuladorYanco> {
protected:
    // The base opens the link and has to run first. Without the technology set here
    // MontaPacoteYanco returns an empty packet; starting from 500, the first packet of a test
    // carries 0501.
    void SetUp() override {
        LigacaoSerial::SetUp();
        amb.g.TecnologiaECF = QStringLiteral("YANCO");
        amb.g.SequenciaYanco = 500;
    }
    // Each call builds a new packet and so takes the next sequence number, even if nothing is
    // sent. tempo is in seconds and applies to each attempt; dados asks for the reply's data in
    // place of "OK".
    QString enviar(const QString& comando, int tempo = 10, int tentativas = 1, bool dados = false) {
        return EnviaComandoYanco(amb.g, porta, MontaPacoteYanco(amb.g, comando), tempo, tentativas, dados);
    }
};

TEST_F(YancoSerial, StatusEParametrosVoltamComoDados) {
    const QString status = enviar(QStringLiteral("25"), 20, 1, true);
    EXPECT_EQ(status.count(QLatin1Char('\\')), 12) << status.toStdString();
    const QString bloco = enviar(QStringLiteral("2E"), 20, 1, true);
    EXPECT_GE(bloco.size(), 700);
    // The offset counts from the start of the answer, whose first two characters are the reply
    // code, so the symbol begins at index 79 of the data proper.
    EXPECT_EQ(bloco.mid(81, 4).trimmed(), QStringLiteral("R$"));
    // A reading command without data wanted answers "OK".
    EXPECT_EQ(enviar(QStringLiteral("25"), 20, 1, false), QStringLiteral("OK"));
}

TEST_F(YancoSerial, UmCupomInteiroNaImpressoraSimulada) {
    EXPECT_EQ(enviar(QStringLiteral("121") + QStringLiteral("SUPERVISOR").leftJustified(13)), QStringLiteral("OK"));
    // Quantity and prices carry three decimals: 2,000 x 1,500 = 3,000, sent as 000002000, 0001500
    // and 000000003000. The register read below answers in cents, hence 300 after the code "00",
    // while the payment is again in thousandths.
    const QString item = QStringLiteral("14") + QStringLiteral("0000000000123") +
                         QStringLiteral("ARROZ").leftJustified(30) + QStringLiteral("000002000") +
                         QStringLiteral("0001500") + QStringLiteral("000000003000") + QStringLiteral("01") +
                         QStringLiteral("0");
    EXPECT_EQ(enviar(item), QStringLiteral("OK"));
    // Register 72 holds the subtotal; with data wanted the answer begins with the code "00".
    EXPECT_EQ(enviar(QStringLiteral("34072"), 1, 1, true), QStringLiteral("000000000000300"));
    EXPECT_EQ(enviar(QStringLiteral("15") + QStringLiteral("01") + QStringLiteral("0000000003000")),
              QStringLiteral("OK"));
    EXPECT_EQ(enviar(QStringLiteral("1600")), QStringLiteral("OK"));
    // The simulator works on its own thread, so its core is read under the lock.
    auto trava = sim->travar();
    EXPECT_EQ(sim->nucleo().contadores().ccf, 1);
    EXPECT_EQ(sim->nucleo().status().cupom, ecfvirtual::EstadoCupom::Fechado);
}

TEST_F(YancoSerial, CadaCodigoDaTabelaVoltaComoMensagem) {
    QByteArray codigo;
    // The script holds codigo by reference: assigning it before a send changes the code in the
    // next reply, and the simulator builds the frame around it.
    sim->roteiro = [&codigo](const QByteArray&) -> std::optional<QByteArray> { return codigo; };
    for (const auto& linha : TabelaErrosYanco()) {
        codigo = linha.codigo;
        const QString esperado = codigo == "00" ? QStringLiteral("OK")
                                                : QStringLiteral("(%1)%2").arg(QLatin1String(linha.codigo),
                                                                               QString::fromUtf8(linha.mensagem));
        EXPECT_EQ(enviar(QStringLiteral("26")), esperado) << linha.codigo;
    }
    // An unknown code comes back as an empty text, neither "OK" nor a communication failure.
    codigo = "01"; // no row
    EXPECT_EQ(enviar(QStringLiteral("26")), QString());
    codigo = "09";
    // This message is written out by hand, because the loop above takes its expected texts from
    // the same table as the code under test.
    EXPECT_EQ(enviar(QStringLiteral("26")), QStringLiteral("(09)Total diário diferente de zero"));
}

TEST_F(YancoSerial, QualquerConteudoNasPosicoesLivresEhAceito) {
    // The last value mixes a control byte and 0xff with text. Its literal is split so that the hex
    // escape does not swallow the "AB" after it.
    for (const QByteArray& livres : {pares::SimuladorYanco::EcoSequencia, QByteArray("0000000"),
                                     QByteArray("\x10\xff" "AB 7z")}) {
        sim->definirPosicoesLivres(livres);
        EXPECT_EQ(enviar(QStringLiteral("26")), QStringLiteral("OK")) << hex(livres);
        EXPECT_EQ(enviar(QStringLiteral("25"), 20, 1, true).count(QLatin1Char('\\')), 12) << hex(livres);
    }
}

TEST_F(YancoSerial, SilencioDaImpressoraNaoRespondeDentroDoTempo) {
    sim->injetar(Falha::Silencio, -1);
    Cronometro t{porta};
    EXPECT_EQ(enviar(QStringLiteral("26"), 1, 2), QStringLiteral("Impressora não responde"));
    // Two attempts of one second each take about 2000 ms; a single attempt would end near 1000 and
    // fail this lower limit.
    EXPECT_GE(t.elapsed(), 1900);
    EXPECT_LT(t.elapsed(), 3500);
}

TEST_F(YancoSerial, ZeroTentativasNaoEnviaNada) {
    EXPECT_EQ(enviar(QStringLiteral("26"), 1, 0), QStringLiteral("Impressora não responde"));
    // Gives a stray byte time to reach the simulator, so that the empty buffer means something.
    QThread::msleep(100);
    EXPECT_TRUE(sim->recebidos().isEmpty());
}

TEST_F(YancoSerial, RespostasCorrompidasSaoFalhaDeComunicacaoNuncaDados) {
    struct Caso {
        Falha falha;
        QString esperado;
    };
    // The two texts differ in more than case: a NAK gives the singular form, a damaged or
    // incomplete reply the plural.
    const Caso casos[] = {
        {Falha::Nak, QStringLiteral("Problema de comunicação")},
        {Falha::SomaErrada, QStringLiteral("Problemas de Comunicação")},
        {Falha::Parcial, QStringLiteral("Problemas de Comunicação")},
    };
    for (const auto& c : casos) {
        sim->injetar(c.falha, -1);
        Cronometro t{porta};
        // A reading command with data wanted: a corrupted reply must not come back as data.
        EXPECT_EQ(enviar(QStringLiteral("25"), 1, 1, true), c.esperado) << int(c.falha);
        EXPECT_LT(t.elapsed(), 1500);
        EXPECT_EQ(enviar(QStringLiteral("26"), 1, 1), c.esperado) << int(c.falha);
        // A fault injected with -1 stays until cleared and would otherwise carry over into the
        // next case.
        sim->limparFalhas();
    }
}

TEST_F(YancoSerial, NovaTentativaReenviaOMesmoPacoteEDescartaRespostaAtrasada) {
    // Only the first reply is spoiled, so the second attempt can succeed.
    sim->injetar(Falha::SomaErrada, 1);
    sim->limparRecebidos();
    // Built here and not through enviar, so the bytes can be compared: the retry repeats the same
    // sequence number, 0501, instead of taking a new one.
    const QByteArray pacote = MontaPacoteYanco(amb.g, QStringLiteral("26"));
    EXPECT_EQ(EnviaComandoYanco(amb.g, porta, pacote, 2, 2, false), QStringLiteral("OK"));
    EXPECT_EQ(sim->recebidos(), pacote + pacote);

    // A reply left over from an earlier exchange waits in the port: it is thrown away before
    // the packet goes, and the answer read is this packet's own.
    sim->enviarAgora(lumivo::Yanco::montaResposta(pacote.mid(1, 4) + "000", "09"));
    // The leftover must already be waiting in the port before the next send, or there would be
    // nothing to throw away.
    QThread::msleep(100);
    EXPECT_EQ(enviar(QStringLiteral("26")), QStringLiteral("OK"));
}

} // namespace
} // namespace lumivo::teste
