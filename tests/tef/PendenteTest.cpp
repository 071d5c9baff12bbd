// The start-up recovery of a card transaction left unconfirmed and its cancellation notice.

#include "tef/TerminalTef.h"

#include <QLocale>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

const QString kPendente = QStringLiteral("Exite uma transação TEF pendente e a mesma será cancelada !");
const QString kTitulo = QStringLiteral("Última transação TEF foi cancelada");

// The managers show they run (ATIVO.001), so the activation needs no answer.
void ativos(TerminalTef& t) {
    for (const char* p : {TerminalTef::kRespPadrao, TerminalTef::kRespTecBan, TerminalTef::kRespHiper})
        gravaArquivo(t.raiz(p) + QStringLiteral("/ATIVO.001"), "ATIVO\r\n");
}

QByteArray ncnDe(const QString& req) {
    return lerArquivo(QDir(req).filePath(QStringLiteral("intpos.001")));
}

TEST(Pendente, NoticeTableAndItsEmptyLines) {
    struct Caso {
        const char* nome;
        QByteArray resposta;
        const char* aviso; // nullptr: no notice
    } casos[] = {
        {"rede, NSU e valor", "000-000 = CRT\r\n003-000 = 1050\r\n010-000 = REDECARD\r\n012-000 = 004711\r\n",
         "Cancelada a Transação:\r\nRede: REDECARD\r\n\r\nNSU: 004711\r\n\r\nValor: 10,50"},
        {"milhares e centavos", "010-000 = VISA\r\n012-000 = 9\r\n003-000 = 123456789\r\n",
         "Cancelada a Transação:\r\nRede: VISA\r\n\r\nNSU: 9\r\n\r\nValor: 1.234.567,89"},
        {"valor vazio e sem NSU", "010-000 = AMEX\r\n003-000 = \r\n", "Rede: AMEX\r\n"},
        {"nada lido", "000-000 = CRT\r\n", "Rede: "},
        {"NSU sem valor", "010-000 = REDECARD\r\n012-000 = 1\r\n", "Rede: REDECARD\r\n\r\nNSU: 1\r\n"},
        {"valor sem rede", "012-000 = 1\r\n003-000 = 5\r\n", nullptr},
        {"rede e valor sem NSU", "010-000 = REDECARD\r\n003-000 = 5\r\n", nullptr},
    };
    // The amount is Brazilian whatever the machine says.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TerminalTef t;
        t.habilitaTodos();
        t.a.g.UsaTefTecBan = 0;
        t.a.g.UsaTefHiper = 0;
        ativos(t);
        gravaArquivo(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/IntPos.001"), c.resposta);
        Tef::Verifica_Pendente(t.a.ctx);
        QStringList esperado{kPendente};
        if (c.aviso)
            esperado << QString::fromUtf8(c.aviso);
        EXPECT_EQ(t.textos(), esperado);
        if (c.aviso) {
            EXPECT_EQ(t.a.msg.caixas.last().titulo, kTitulo);
            EXPECT_EQ(t.a.msg.caixas.last().icone, Icone::Informacao);
        }
        EXPECT_EQ(t.a.g.CancelamentoTEFPendente, 1);
        EXPECT_EQ(t.a.g.PendenteTEF.toInt(), 0);
        EXPECT_TRUE(ncnDe(t.raiz(TerminalTef::kReqPadrao)).startsWith("000-000 = NCN\r\n"));
    }
    QLocale::setDefault(antes);
}

// The first box tells of the pending transaction, with its icon and title.
TEST(Pendente, NothingPendingOrNoManager) {
    TerminalTef t;
    gravaArquivo(t.a.pasta.arquivo(QStringLiteral("TEF_Log/IntPos.001")), "000-000 = CRT\r\n");
    gravaArquivo(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001"), "010-000 = REDECARD\r\n");

    // No dial-up (or Hipercard) manager enabled: nothing at all, whatever lies in its folder.
    t.a.g.UsaTefTecBan = QStringLiteral("1");
    Tef::Verifica_Pendente(t.a.ctx);
    EXPECT_TRUE(t.textos().isEmpty());
    EXPECT_TRUE(QFile::exists(t.a.pasta.arquivo(QStringLiteral("TEF_Log/IntPos.001"))));
    EXPECT_EQ(t.a.g.CancelamentoTEFPendente, 0);

    // Enabled, nothing pending: only the log copy goes, and the dial-up folders are in use.
    t.habilitaTodos();
    QFile::remove(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001"));
    Tef::Verifica_Pendente(t.a.ctx);
    EXPECT_TRUE(t.textos().isEmpty());
    EXPECT_FALSE(QFile::exists(t.a.pasta.arquivo(QStringLiteral("TEF_Log/IntPos.001"))));
    EXPECT_EQ(t.a.g.PastaRespTef, t.a.g.PastaRespTefPadrao);
    EXPECT_TRUE(QDir(t.raiz(TerminalTef::kReqPadrao)).isEmpty());
}

// Dial-up and TecBan answers both lying there: the TecBan values are shown and its answer is the
// one undone, in its own folder. A Hipercard answer is recovered at start-up too.
TEST(Pendente, UndoGoesToTheManagerWhoseAnswerIsShown) {
    const QByteArray discado = "000-000 = CRT\r\n001-000 = 0000000003\r\n003-000 = 100\r\n010-000 = REDECARD\r\n"
                               "012-000 = 111\r\n027-000 = A\r\n999-999 = 0\r\n";
    const QByteArray tecban = "000-000 = CRT\r\n001-000 = 0000000004\r\n010-000 = TECBAN\r\n012-000 = 222\r\n"
                              "999-999 = 0\r\n";
    const QByteArray hiper = "000-000 = CRT\r\n001-000 = 0000000005\r\n003-000 = 2599\r\n010-000 = HIPERCARD\r\n"
                             "012-000 = 333\r\n999-999 = 0\r\n";
    {
        TerminalTef t;
        t.habilitaTodos();
        t.a.g.UsaTefHiper = 0;
        ativos(t);
        gravaArquivo(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/intpos.001"), discado);
        gravaArquivo(t.raiz(TerminalTef::kRespTecBan) + QStringLiteral("/intpos.001"), tecban);
        Tef::Verifica_Pendente(t.a.ctx);
        // The amount came from the dial-up answer, network and NSU from TecBan's.
        EXPECT_EQ(t.textos(), (QStringList{kPendente, QStringLiteral("Cancelada a Transação:\r\nRede: TECBAN\r\n\r\n"
                                                                     "NSU: 222\r\n\r\nValor: 1,00")}));
        EXPECT_EQ(t.a.g.PastaReqTef, t.a.g.PastaReqTefTecBan);
        EXPECT_EQ(ncnDe(t.raiz(TerminalTef::kReqTecBan)),
                  "000-000 = NCN\r\n001-000 = 0000000004\r\n010-000 = TECBAN\r\n012-000 = 222\r\n999-999 = 0\r\n");
        EXPECT_TRUE(QDir(t.raiz(TerminalTef::kReqPadrao)).isEmpty());
        EXPECT_EQ(t.eventos, QStringList{QStringLiteral("Tmp_Checa_Retorno=1")});
    }
    {
        TerminalTef t;
        t.habilitaTodos();
        t.a.g.UsaTefTecBan = 0;
        ativos(t);
        gravaArquivo(t.raiz(TerminalTef::kRespHiper) + QStringLiteral("/INTPOS.001"), hiper);
        Tef::Verifica_Pendente(t.a.ctx);
        EXPECT_EQ(t.textos(), (QStringList{kPendente, QStringLiteral("Cancelada a Transação:\r\nRede: HIPERCARD\r\n\r\n"
                                                                     "NSU: 333\r\n\r\nValor: 25,99")}));
        EXPECT_EQ(ncnDe(t.raiz(TerminalTef::kReqHiper)),
                  "000-000 = NCN\r\n001-000 = 0000000005\r\n010-000 = HIPERCARD\r\n012-000 = 333\r\n999-999 = 0\r\n");
        EXPECT_TRUE(QDir(t.raiz(TerminalTef::kReqPadrao)).isEmpty());
    }
}

// A manager that does not answer: the operator may try again or leave the transaction for the
// next printer initialisation; then no notice and no undo, and the answer stays.
TEST(Pendente, SilentManagerCanBeLeftForTheNextInitialisation) {
    TerminalTef t;
    t.habilitaTodos();
    t.a.g.UsaTefTecBan = 0;
    t.a.g.UsaTefHiper = 0;
    t.parametro(Tef::ParametroLimiteAtivacao, QStringLiteral("100"));
    const QString resposta = t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001");
    gravaArquivo(resposta, "010-000 = REDECARD\r\n012-000 = 1\r\n003-000 = 100\r\n");
    t.a.msg.responder(Resposta::Ok);  // pending transaction
    t.a.msg.responder(Resposta::Ok);  // will be started (no program installed)
    t.a.msg.responder(Resposta::Sim); // try again
    t.a.msg.responder(Resposta::Ok);  // will be started
    t.a.msg.responder(Resposta::Nao); // leave it
    Tef::Verifica_Pendente(t.a.ctx);
    ASSERT_EQ(t.a.msg.caixas.size(), 5) << t.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(t.a.msg.caixas[2].titulo, "OPERADOR: ATENÇÃO");
    EXPECT_EQ(t.a.msg.caixas[2].botoes, Botoes::SimNao);
    EXPECT_EQ(t.a.msg.caixas[2], t.a.msg.caixas[4]);
    EXPECT_EQ(t.a.g.GerenciadorTEFAtivo, "0");
    EXPECT_EQ(t.a.g.PendenteTEF.toInt(), 1);
    EXPECT_TRUE(QFile::exists(resposta));
    // Only the activation request went out.
    EXPECT_EQ(ncnDe(t.raiz(TerminalTef::kReqPadrao)), "000-000 = ATV\r\n001-000 = 0000000001\r\n999-999 = 0");
    EXPECT_TRUE(t.eventos.isEmpty());
}

} // namespace
