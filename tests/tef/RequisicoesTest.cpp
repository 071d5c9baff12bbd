// Requests as the managers receive them: the simulator keeps every file it takes, and each must
// match its line table byte for byte. Also the identification counter and the refusals.

#include "tef/TerminalTef.h"

#include <functional>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

const QByteArray kATV = "000-000 = ATV\r\n001-000 = 0000000001\r\n999-999 = 0";

struct CasoRequisicao {
    const char* nome;
    const char* gerente; // the manager whose folders are in use
    std::function<void(Contexto&)> rotina;
    QStringList comandos; // what the manager takes, in order
    QByteArray ultima;    // the last request, byte for byte
    bool copiaFica;       // the work copy stays in the program folder
    const char* temporizador;
};

TEST(Requisicoes, EachRequestReachesTheManagerByteForByte) {
    const QByteArray crt = "000-000 = CRT\r\n001-000 = 0000000041\r\n002-000 = 4321\r\n003-000 = 1050\r\n"
                           "777-000 = LUMIVO PDV - AUTOMA\xC7\xC3O COMERCIAL\r\n999-999 = 0";
    const CasoRequisicao casos[] = {
        {"ADM", "padrao", Tef::Solicita_ADM, {"ADM"}, "000-000 = ADM\r\n001-000 = 0000000041\r\n999-999 = 0", false,
         "Tmp_Tef=1"},
        // ModoTEF PADRAO: the dial-up activation first (no ATIVO.001: an ATV and its answer).
        {"CRT", "padrao", Tef::Solicita_CRT, {"ATV", "CRT"}, crt, true, "Tmp_Tef=1"},
        // The cheque request always runs the TecBan activation on the folders in use.
        {"CHQ", "tecban", Tef::Solicita_CHQ, {"ATV", "CHQ"},
         "000-000 = CHQ\r\n001-000 = 0000000041\r\n002-000 = 4321\r\n003-000 = 1050\r\n999-999 = 0", true, nullptr},
        {"ATV", "hiper", Tef::Ativa_Gerenciador, {"ATV"}, kATV, false, nullptr},
    };
    for (const CasoRequisicao& c : casos) {
        SCOPED_TRACE(c.nome);
        TerminalTef t;
        t.habilitaTodos();
        t.cenario("");
        t.inicia(QStringLiteral("padrao,tecban,hiper"));
        const QString gerente = QLatin1String(c.gerente);
        t.usa(gerente);
        t.a.g.ModoTEF = QStringLiteral("PADRAO");
        t.a.g.ValorTEFCentavos = QStringLiteral("1050");
        t.parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
        // A longer work copy left by an earlier request is replaced whole.
        gravaArquivo(t.a.pasta.arquivo(QStringLiteral("intpos.001")), QByteArray(500, 'x'));

        c.rotina(t.a.ctx);
        ASSERT_TRUE(t.esperaRequisicoes(gerente, c.comandos.size()));
        const QStringList tomadas = t.requisicoes(gerente);
        ASSERT_EQ(tomadas.size(), c.comandos.size()) << tomadas.join(QLatin1Char(' ')).toStdString();
        for (int i = 0; i < tomadas.size(); ++i)
            EXPECT_TRUE(tomadas[i].endsWith(QLatin1Char('-') + c.comandos[i] + QStringLiteral(".001")))
                << tomadas[i].toStdString();
        if (c.comandos.first() == QLatin1String("ATV") && c.comandos.size() > 1) {
            EXPECT_EQ(t.requisicao(tomadas.first()), kATV);
        }
        EXPECT_EQ(t.requisicao(tomadas.last()), c.ultima);
        if (c.comandos.contains(QStringLiteral("ATV"))) {
            EXPECT_EQ(t.a.g.GerenciadorTEFAtivo, "1");
        }

        const bool identificada = QString::fromLatin1(c.nome) != QLatin1String("ATV");
        EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), identificada ? "42" : "41");
        if (identificada) {
            EXPECT_EQ(t.a.g.IdentificacaoTEF.toLongLong(), 41);
            EXPECT_EQ(t.a.g.TransacaoTEFEmCurso, 1);
        }
        const QString copia = t.a.pasta.arquivo(QStringLiteral("intpos.001"));
        EXPECT_EQ(QFile::exists(copia), c.copiaFica);
        if (c.copiaFica) {
            EXPECT_EQ(lerArquivo(copia), c.ultima);
        }
        EXPECT_EQ(t.eventos, c.temporizador ? QStringList{QLatin1String(c.temporizador)} : QStringList{});
        EXPECT_TRUE(t.textos().isEmpty()) << t.textos().join(QLatin1Char('|')).toStdString();
    }
}

// CNF and NCN copy the answer's lines of fields 001, 010, 012, 027 and 999 in the answer's order,
// any occurrence, each with CR LF; the undo starts the confirmation check.
TEST(Requisicoes, ConfirmationAndUndoCopyTheAnswerLines) {
    struct Caso {
        const char* nome;
        QByteArray resposta;
        QByteArray copiadas;
    } casos[] = {
        {"ordem da resposta, ocorrência 001, sem 027",
         "000-000 = CRT\r\n012-000 = 123456\r\n009-000 = 0\r\n001-000 = 0000000041\r\n010-000 = REDECARD\r\n"
         "010-001 = VISA\r\n028-000 = 0\r\n999-999 = 0\r\n",
         "012-000 = 123456\r\n001-000 = 0000000041\r\n010-000 = REDECARD\r\n010-001 = VISA\r\n999-999 = 0\r\n"},
        {"linhas com LF só, bytes de 8 bits e sem fim de linha na última",
         "000-000 = CRT\n001-000 = 0000000007\n010-000 = CR\xC9" "DITO\n027-000 = X1\n999-999 = 0",
         "001-000 = 0000000007\r\n010-000 = CR\xC9" "DITO\r\n027-000 = X1\r\n999-999 = 0\r\n"},
    };
    for (const Caso& c : casos) {
        for (const char* comando : {"CNF", "NCN"}) {
            SCOPED_TRACE(std::string(c.nome) + " " + comando);
            TerminalTef t;
            t.habilitaTodos();
            t.cenario("");
            t.inicia(QStringLiteral("padrao"));
            t.usaPadrao();
            t.a.g.GerenciadorTEFAtivo = QStringLiteral("1");
            gravaArquivo(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001"), c.resposta);
            const bool ncn = QLatin1String(comando) == QLatin1String("NCN");
            (ncn ? Tef::Nao_Confirma_Transacao : Tef::Confirma_Transacao)(t.a.ctx);
            ASSERT_TRUE(t.esperaRequisicoes(QStringLiteral("padrao"), 1));
            EXPECT_EQ(t.requisicao(t.requisicoes(QStringLiteral("padrao")).first()),
                      QByteArray("000-000 = ") + comando + "\r\n" + c.copiadas);
            EXPECT_EQ(t.a.g.CodigoFinalizadora, ncn ? "05" : "");
            EXPECT_EQ(t.eventos, ncn ? QStringList{QStringLiteral("Tmp_Checa_Retorno=1")} : QStringList{});
            EXPECT_TRUE(QFile::exists(t.a.pasta.arquivo(QStringLiteral("intpos.001"))));
        }
    }
}

// The counter: a missing row is created with "1"; a card sale on the Hipercard manager (ModoTEF
// empty) runs no activation of its own.
TEST(Requisicoes, MissingCounterRowStartsAtOne) {
    TerminalTef t;
    t.habilitaTodos();
    t.cenario("");
    t.inicia(QStringLiteral("hiper"));
    t.usaHiper();
    t.a.g.GerenciadorTEFAtivo = QStringLiteral("1");
    t.a.g.ValorTEFCentavos = QStringLiteral("099");
    Tef::Solicita_CRT(t.a.ctx);
    ASSERT_TRUE(t.esperaRequisicoes(QStringLiteral("hiper"), 1));
    const QStringList tomadas = t.requisicoes(QStringLiteral("hiper"));
    ASSERT_EQ(tomadas.size(), 1);
    EXPECT_TRUE(tomadas.first().endsWith(QStringLiteral("-CRT.001")));
    EXPECT_TRUE(t.requisicao(tomadas.first()).startsWith("000-000 = CRT\r\n001-000 = 0000000001\r\n002-000 = 4321\r\n"
                                                         "003-000 = 099\r\n"));
    EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), "2");
}

// What cannot be written is said, and nothing is written or counted.
TEST(Requisicoes, MissingFolderOrAnswerWritesNothing) {
    TerminalTef t;
    t.habilitaTodos();
    t.parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
    t.a.g.GerenciadorTEFAtivo = QStringLiteral("1");

    // No request folder (the manager's folders were never made).
    QDir(t.raiz("hipertef")).removeRecursively();
    t.usaHiper();
    Tef::Solicita_CRT(t.a.ctx);
    Tef::Solicita_ADM(t.a.ctx);
    ASSERT_EQ(t.a.msg.caixas.size(), 2);
    EXPECT_TRUE(t.a.msg.caixas[0].texto.startsWith("Pasta de requisição do Gerenciador TEF não encontrada: "));
    EXPECT_EQ(t.a.msg.caixas[0].titulo, "Atenção");
    EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), "41");
    EXPECT_FALSE(QFile::exists(t.a.pasta.arquivo(QStringLiteral("intpos.001"))));

    // No answer to confirm or undo.
    t.usaPadrao();
    Tef::Nao_Confirma_Transacao(t.a.ctx);
    Tef::Confirma_Transacao(t.a.ctx);
    ASSERT_EQ(t.a.msg.caixas.size(), 4);
    EXPECT_TRUE(t.a.msg.caixas[2].texto.startsWith("Resposta do Gerenciador TEF não encontrada: "));
    EXPECT_TRUE(QDir(t.raiz(TerminalTef::kReqPadrao)).isEmpty());
    EXPECT_TRUE(t.eventos.isEmpty());
    EXPECT_EQ(t.a.g.CodigoFinalizadora, "");

    // A counter that is not a number.
    t.parametro(QStringLiteral("ID_TEF"), QStringLiteral("x"));
    Tef::Solicita_ADM(t.a.ctx);
    ASSERT_EQ(t.a.msg.caixas.size(), 5);
    EXPECT_EQ(t.a.msg.caixas[4].texto, "Não foi possível ler a identificação TEF (ID_TEF).");
    EXPECT_TRUE(QDir(t.raiz(TerminalTef::kReqPadrao)).isEmpty());
}

} // namespace
