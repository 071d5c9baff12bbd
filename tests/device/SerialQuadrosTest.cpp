// The frames each serial technology puts on a real pseudo-terminal link, byte for byte, against
// vectors worked out by hand from the protocol layouts.
#include "SerialLigacao.h"

#include "device/PacoteBematech.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"

#include <QThread>

namespace lumivo::teste {
namespace {

using namespace Funcoes_Genericas;

// The simulator has the whole frame once the exchange answered; allow the reader thread a beat
// (the limit is only for a frame that never comes).
QByteArray recebidosAte(pares::SimuladorBase& sim, qsizetype tamanho) {
    QElapsedTimer t;
    t.start();
    while (sim.recebidos().size() < tamanho && t.elapsed() < 30000)
        QThread::msleep(5);
    return sim.recebidos();
}

struct VetorYanco {
    qint32 sequenciaAntes;
    const char* comando;
    QByteArray quadro;
};

// sum = STX + four sequence digits + command + ETX, high byte then low byte.
const VetorYanco kVetoresYanco[] = {
    // 2 + (48+48+48+49) + (50+53) + 3 = 301 = 1*256 + 45
    {0, "25", bytes({2, '0', '0', '0', '1', '2', '5', 3, 1, 45})},
    // a connect that drew 1000: the first packet carries 1001; 2 + 194 + 114 + 3 = 313
    {1000, "1A", bytes({2, '1', '0', '0', '1', '1', 'A', 3, 1, 57})},
    // payment "02" of 12,50: thirteen digits ending in 12500; 2 + 194 + 200 + 632 + 3 = 1031
    {1, "1502" "0000000012500",
     QByteArray("\x02" "0002" "1502" "0000000012500" "\x03") + bytes({4, 7})},
    // subtotal discount of 1,5 by value
    {2, "1B" "0000000001500" "0000" "0", QByteArray("\x02" "0003" "1B00000000015000000" "0" "\x03") + bytes({4, 161})},
    // subtotal surcharge of 2,5 %
    {3, "1B" "0000000000000" "0250" "3", QByteArray("\x02" "0004" "1B00000000000000250" "3" "\x03") + bytes({4, 166})},
    // the last sequence with four digits; the next packet starts again at 1
    {9999, "25", bytes({2, '0', '0', '0', '1', '2', '5', 3, 1, 45})},
};

using QuadrosYanco = LigacaoSerial<pares::SimuladorYanco>;

TEST_F(QuadrosYanco, PacotesSaemComoCalculadosAMao) {
    amb.g.TecnologiaECF = QStringLiteral("YANCO");
    for (const auto& v : kVetoresYanco) {
        SCOPED_TRACE(v.comando);
        amb.g.SequenciaYanco = v.sequenciaAntes;
        sim->limparRecebidos();
        const QByteArray pacote = MontaPacoteYanco(amb.g, QString::fromLatin1(v.comando));
        EXPECT_EQ(hex(pacote), hex(v.quadro));
        const QString r = EnviaComandoYanco(amb.g, porta, pacote, 5, 1, false);
        EXPECT_NE(r, QStringLiteral("Impressora não responde"));
        EXPECT_EQ(hex(recebidosAte(*sim, v.quadro.size())), hex(v.quadro));
    }
}

struct VetorNCR {
    const char* comando;
    QByteArray quadro;
};

// sum = STX + command + ETX, modulo 256.
const VetorNCR kVetoresNCR[] = {
    {"30", bytes({2, '3', '0', 3, 104})},                                   // 2 + 51 + 48 + 3
    {"2501\\1250", QByteArray("\x02" "2501\\1250" "\x03") + bytes({241})}, // 497 - 256
    {"150001", QByteArray("\x02" "150001" "\x03") + bytes({44})},           // 300 - 256
    {"10----------------------------------------\\",
     QByteArray("\x02" "10----------------------------------------\\" "\x03") +
         bytes({(2 + 49 + 48 + 40 * 45 + 92 + 3) % 256})},
};

using QuadrosNCR = LigacaoSerial<pares::SimuladorNCR>;

TEST_F(QuadrosNCR, EnquiryEQuadroSaemComoCalculadosAMao) {
    amb.g.TecnologiaECF = QStringLiteral("NCR");
    for (const auto& v : kVetoresNCR) {
        SCOPED_TRACE(v.comando);
        sim->limparRecebidos();
        EXPECT_EQ(hex(MontaPacoteSerial(QString::fromLatin1(v.comando))), hex(v.quadro));
        const QString r = EnviaComandoSerial(amb.ctx, porta, QString::fromLatin1(v.comando), 2, 1, false);
        EXPECT_NE(r, QStringLiteral("Erro"));
        QByteArray visto = recebidosAte(*sim, v.quadro.size() + 1);
        // One ENQ per enquiry before the frame.
        ASSERT_FALSE(visto.isEmpty());
        EXPECT_EQ(visto.at(0), NCR::ENQ);
        while (!visto.isEmpty() && visto.at(0) == NCR::ENQ)
            visto.remove(0, 1);
        EXPECT_EQ(hex(visto), hex(v.quadro));
    }
}

struct VetorBematech {
    const char* comando;
    QByteArray pacote;
};

// STX, length of the command bytes + 2 (low, high), ESC and the bytes, their sum (low, high).
const VetorBematech kVetoresBematech[] = {
    {"19", bytes({2, 4, 0, 27, 19, 46, 0})},
    {"72|01", bytes({2, 6, 0, 27, 72, '0', '1', 196, 0})},
    {"229|", bytes({2, 4, 0, 27, 229, 0, 1})}, // 27 + 229 = 256
    // 27 + 8 + the thirteen characters (576 + 13 + 73) = 697 = 2*256 + 185
    {"08|010120311220I", QByteArray("\x02\x11\x00\x1b\x08" "010120311220I", 18) + bytes({185, 2})},
    // card payment of 12,50 with form 01: 27 + 72 + 777 = 876 = 3*256 + 108
    {"72|0100000000001250", QByteArray("\x02\x14\x00\x1b\x48" "0100000000001250", 21) + bytes({108, 3})},
};

using QuadrosBematech = LigacaoSerial<pares::RespondedorBematech>;

TEST_F(QuadrosBematech, PacotesSaemComoCalculadosAMao) {
    for (const auto& v : kVetoresBematech) {
        SCOPED_TRACE(v.comando);
        sim->limparRecebidos();
        EXPECT_EQ(hex(MontaPacoteBematech(QString::fromLatin1(v.comando), 1)), hex(v.pacote));
        (void)EnviaComandoBematech(porta, QString::fromLatin1(v.comando), 3, 5, 1, false);
        EXPECT_EQ(hex(recebidosAte(*sim, v.pacote.size())), hex(v.pacote));
    }
}

TEST(PacoteBematech, ConversaoDoComando) {
    // Without the conversion switch the text goes unchanged, without ESC.
    EXPECT_EQ(*ComandoBematech(QStringLiteral("72|01"), 0), QByteArray("72|01"));
    EXPECT_EQ(*ComandoBematech(QStringLiteral("1|2|AB"), 1), QByteArray("\x1b\x01\x02" "AB"));
    // A number that is no byte cannot be sent.
    EXPECT_FALSE(ComandoBematech(QStringLiteral("300|"), 1).has_value());
    EXPECT_TRUE(MontaPacoteBematech(QStringLiteral("300|"), 1).isEmpty());
}

} // namespace
} // namespace lumivo::teste
