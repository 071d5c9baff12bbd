// The reply-code tables of the serial printers.
#include "base/Variaveis_Globais.h"
#include "device/MensagensErroSerial.h"

#include <gtest/gtest.h>

namespace lumivo {
namespace {

using Funcoes_Genericas::MensagemErroImpressora;

// Looks up printer reply codes in the table chosen by the technology in EstadoGlobal, with no
// serial link involved. Codes go in as text for YANCO and as numbers for NCR. A code without a row
// gives an empty text, which callers must keep apart from the "OK" of a good reply.
TEST(MensagemErroImpressora, TabelasPorTecnologia) {
    EXPECT_EQ(Funcoes_Genericas::TabelaErrosYanco().size(), 44u);
    EXPECT_EQ(Funcoes_Genericas::TabelaErrosNCR().size(), 65u);

    EstadoGlobal g;
    g.TecnologiaECF = QStringLiteral("YANCO");
    EXPECT_EQ(MensagemErroImpressora(g, QStringLiteral("00")), QStringLiteral("OK"));
    EXPECT_EQ(MensagemErroImpressora(g, QStringLiteral("62")), QStringLiteral("(62)Memória Fiscal Esgotada"));
    EXPECT_EQ(MensagemErroImpressora(g, QStringLiteral("16")), QStringLiteral("(16)Comandoenviado pelo PC inválido."));
    // The match is on the exact text: "09" has a row, but "9" and " 9" are neither padded nor
    // trimmed to reach it.
    for (const char* nada : {"01", "9", " 9", ""})
        EXPECT_EQ(MensagemErroImpressora(g, QString::fromLatin1(nada)), QString()) << nada;

    g.TecnologiaECF = QStringLiteral("NCR");
    EXPECT_EQ(MensagemErroImpressora(g, 61), QStringLiteral("OK"));
    EXPECT_EQ(MensagemErroImpressora(g, 34), QStringLiteral("Fim do Papel"));
    EXPECT_EQ(MensagemErroImpressora(g, 32), QStringLiteral("Reservado para uso futuro"));
    EXPECT_EQ(MensagemErroImpressora(g, 64), QStringLiteral("Reservado para uso futuro"));
    EXPECT_EQ(MensagemErroImpressora(g, -1),
              QStringLiteral("Impressora não responde. (Desligada ou Cabo serial desconectado)"));
    // 31 and 96 lie just outside the numeric codes, so the lookup must not run off either end.
    EXPECT_EQ(MensagemErroImpressora(g, 31), QString());
    EXPECT_EQ(MensagemErroImpressora(g, 96), QString());

    // The technology name is compared with its case, so "yanco" selects no table.
    for (const char* outra : {"BEMATECH", "DARUMA", "NFC-e", "yanco"}) {
        g.TecnologiaECF = QString::fromLatin1(outra);
        EXPECT_EQ(MensagemErroImpressora(g, QStringLiteral("00")), QString()) << outra;
        EXPECT_EQ(MensagemErroImpressora(g, 61), QString()) << outra;
    }
}

} // namespace
} // namespace lumivo
