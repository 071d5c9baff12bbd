// The manager simulator itself: it answers by its table and refuses a request that breaks the
// line syntax, so the exchange tests cannot pass on a malformed request.

#include "tef/TerminalTef.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// Gives an absent field a visible marker, so the sem_id row can expect the missing 001-000 line by
// name.
QByteArray campo(const QByteArray& resposta, const char* numero) {
    const QByteArray v = campoTef(resposta, numero);
    return v.isNull() ? QByteArray("(ausente)") : v;
}

TEST(SimuladorTef, AnswersByItsTable) {
    struct Caso {
        const char* acao;
        const char* status;
        const char* linhas;
        const char* id; // nullptr: the request's
    } casos[] = {
        {"aprovada:3", "0", "3", nullptr},       {"aprovada:0", "0", "0", nullptr},
        {"recusada", "5", "0", nullptr},         {"P1", "P1", "2", nullptr},
        {"id_errada", "0", "2", "0000000042"},   {"sem_id", "0", "2", "(ausente)"},
    };
    // Each row gets its own terminal, and with it a new log folder and simulator, so no answer or
    // status file of one row can satisfy the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.acao);
        TerminalTef t;
        t.habilitaTodos();
        t.cenario(QByteArray("padrao ativo sim\npadrao CRT ") + c.acao + "\n");
        t.inicia(QStringLiteral("padrao"));
        const QByteArray r = t.vendaCartaoDiscado();
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(campo(r, "000-000"), "CRT");
        EXPECT_EQ(campo(r, "009-000"), c.status);
        EXPECT_EQ(campo(r, "028-000"), c.linhas);
        // The request carries the counter 41 padded to ten digits. A null id in the row expects
        // that number back; id_errada expects 0000000042 and sem_id the marker from campo.
        EXPECT_EQ(campo(r, "001-000"), c.id ? QByteArray(c.id) : QByteArray("0000000041"));
        EXPECT_EQ(campo(r, "003-000"), "1050");
        // The status file repeats the request's number even in the rows whose answer carries a
        // wrong number or none.
        EXPECT_EQ(lerArquivo(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.STS")),
                  "000-000 = CRT\r\n001-000 = 0000000041\r\n999-999 = 0\r\n");
    }
}

TEST(SimuladorTef, RefusesAMalformedRequest) {
    TerminalTef t;
    t.cenario("");
    t.inicia(QStringLiteral("padrao"));
    // Bare LF line ends and no closing line.
    gravaArquivo(t.raiz(TerminalTef::kReqPadrao) + QStringLiteral("/intpos.001"), "000-000 = ATV\n001-000 = 1\n");
    // Waiting for the logged request first proves the simulator read the file; without it, the
    // missing status below would prove nothing.
    ASSERT_TRUE(t.esperaRequisicoes(QStringLiteral("padrao"), 1));
    EXPECT_TRUE(t.requisicoes(QStringLiteral("padrao")).first().endsWith(QStringLiteral("-INVALIDA.001")));
    // An absence cannot be polled for, so a short pause gives a wrongly written status time to
    // appear.
    QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.STS")));
}

} // namespace
