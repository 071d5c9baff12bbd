// Manager activation against the simulator: a manager counts as running only when it shows it
// (ATIVO.001, or an acknowledgement written after the activation request), within the limit.

#include "tef/TerminalTef.h"

namespace {

using namespace lumivo;
using namespace lumivo::teste;

const QString kAtivado = QStringLiteral("O Gerenciador Padrão não ativo e será ativado automaticamente!");
const QString kTecBanInativo = QStringLiteral("O Gerencial Padrão TecBan se encontra INATIVO !");

struct CasoAtivacao {
    const char* nome;
    const char* gerente;          // folders in use
    bool tecban;                  // the TecBan routine (else the dial-up and Hipercard one)
    QByteArray cenario;           // simulator table
    const char* rodando;          // managers the simulator plays from the start ("" none)
    const char* programa;         // the manager program started by the activation ("" none)
    bool stsAntigo;               // an acknowledgement from an earlier run lies in the folder
    const char* esperado;         // GerenciadorTEFAtivo
    QStringList caixas;           // texts of the boxes
    int atv;                      // activation requests the managers took
    bool iniciouPrograma;
};

TEST(AtivacaoGerenciador, ActivationTable) {
    const QString falhaPadrao = QStringLiteral("O Gerenciador TEF não respondeu em C:\\TEF_DIAL\\RESP\\.");
    const CasoAtivacao casos[] = {
        {"ATIVO.001", "padrao", false, "padrao ativo sim\n", "padrao", "", false, "1", {}, 0, false},
        {"resposta nova", "padrao", false, "", "padrao", "", false, "1", {}, 1, false},
        {"discado parado: programa iniciado e ativo quando responde", "padrao", false, "", "", "padrao", false, "1",
         {kAtivado}, 1, true},
        {"Hipercard parado: seu programa", "hiper", false, "", "", "hiper", false, "1", {kAtivado}, 1, true},
        {"intpos.sts antigo não prova nada", "padrao", false, "padrao ATV silencio\n", "padrao", "", true, "0",
         {kAtivado, QStringLiteral("Não foi possível iniciar o Gerenciador TEF (C:\\tef_dial\\tef_dial.exe).")}, 1,
         false},
        {"discado atrasado além do limite, programa que também cala", "padrao", false, "padrao ATV atraso:10000\n",
         "padrao", "padrao", false, "0", {kAtivado, falhaPadrao}, 1, true},
        {"TecBan responde", "tecban", true, "", "tecban", "", true, "1", {}, 1, false},
        {"TecBan calado", "tecban", true, "tecban ATV silencio\n", "tecban", "", false, "0", {kTecBanInativo}, 1,
         false},
    };
    for (const CasoAtivacao& c : casos) {
        SCOPED_TRACE(c.nome);
        TerminalTef t;
        t.habilitaTodos();
        // A manager that answers gets a limit only a hang reaches; a silent one, or one that answers
        // after 10 s, a short one. The first wait of a stopped manager is silent, the one after
        // its program started is not.
        const bool responde = QLatin1String(c.esperado) == QLatin1String("1");
        t.parametro(Tef::ParametroLimiteAtivacao,
                    responde && *c.rodando ? kLimiteQueSoUmaFalhaAlcanca : QStringLiteral("3000"));
        t.parametro(Tef::ParametroLimiteInicioGerenciador,
                    responde ? kLimiteQueSoUmaFalhaAlcanca : QStringLiteral("3000"));
        t.cenario(c.cenario);
        const QString gerente = QLatin1String(c.gerente);
        const QString programa = QLatin1String(c.programa);
        // The programs are this simulator; a program that is not installed cannot start.
        t.parametro(Tef::ParametroProgramaPadrao, programa == QLatin1String("padrao")
                                                      ? t.comandoSimulador(QStringLiteral("padrao"))
                                                      : Tef::ProgramaPadrao);
        t.parametro(Tef::ParametroProgramaHiper, programa == QLatin1String("hiper")
                                                     ? t.comandoSimulador(QStringLiteral("hiper"))
                                                     : Tef::ProgramaHiper);
        const char* resp = gerente == QLatin1String("padrao")   ? TerminalTef::kRespPadrao
                           : gerente == QLatin1String("tecban") ? TerminalTef::kRespTecBan
                                                                : TerminalTef::kRespHiper;
        if (c.stsAntigo)
            gravaArquivo(t.raiz(resp) + QStringLiteral("/intpos.sts"), "000-000 = ATV\r\n999-999 = 0\r\n");
        if (*c.rodando)
            t.inicia(QLatin1String(c.rodando));
        t.usa(gerente);
        t.a.g.EntradaBloqueada = true;

        (c.tecban ? Tef::Ativa_Gerenciador_TecBan : Tef::Ativa_Gerenciador)(t.a.ctx);

        EXPECT_EQ(t.a.g.GerenciadorTEFAtivo, c.esperado);
        EXPECT_EQ(t.textos(), c.caixas);
        if (!c.caixas.isEmpty()) {
            EXPECT_FALSE(t.a.g.EntradaBloqueada);
        }
        if (!t.a.msg.caixas.isEmpty() && t.a.msg.caixas.first().texto == kAtivado) {
            EXPECT_EQ(t.a.msg.caixas.first().icone, Icone::Nenhum);
            EXPECT_EQ(t.a.msg.caixas.first().titulo, "Lumivo PDV");
        }
        if (c.tecban && !c.caixas.isEmpty()) {
            EXPECT_EQ(t.a.msg.caixas.first().icone, Icone::Critico);
            EXPECT_EQ(t.a.msg.caixas.first().titulo, "Atenção");
        }
        EXPECT_EQ(t.inicios(gerente) - (*c.rodando ? 1 : 0), c.iniciouPrograma ? 1 : 0);
        // The manager takes the activation request it was sent (a silent one does so too).
        if (c.atv > 0) {
            const bool parado = !*c.rodando && !c.iniciouPrograma;
            if (!parado) {
                ASSERT_TRUE(t.esperaRequisicoes(gerente, c.atv));
                EXPECT_EQ(t.requisicao(t.requisicoes(gerente).first()),
                          "000-000 = ATV\r\n001-000 = 0000000001\r\n999-999 = 0");
            }
        } else {
            EXPECT_TRUE(t.requisicoes(gerente).isEmpty());
        }
        // The activation request's work copy never stays.
        EXPECT_FALSE(QFile::exists(t.a.pasta.arquivo(QStringLiteral("intpos.001"))));
    }
}

// A failed TecBan activation leaves 0 and no card or cheque request; the dial-up activation then
// counts its manager active again.
TEST(AtivacaoGerenciador, SilentTecBanStopsCardAndChequeRequests) {
    TerminalTef t;
    t.habilitaTodos();
    t.parametro(Tef::ParametroLimiteAtivacao, QStringLiteral("300"));
    t.parametro(QStringLiteral("ID_TEF"), QStringLiteral("7"));
    t.cenario("padrao ativo sim\n");
    t.inicia(QStringLiteral("padrao"));
    t.usaTecBan();
    Tef::Solicita_CHQ(t.a.ctx);
    t.a.g.ModoTEF = QStringLiteral("TECBAN");
    Tef::Solicita_CRT(t.a.ctx);
    EXPECT_EQ(t.a.g.GerenciadorTEFAtivo, "0");
    EXPECT_EQ(t.textos(), (QStringList{QStringLiteral("O Gerencial Padrão TecBan se encontra INATIVO !"),
                                       QStringLiteral("O Gerencial Padrão TecBan se encontra INATIVO !")}));
    EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), "7");
    // Only the activation request lies in the TecBan folder; nobody took it.
    const QDir req(t.raiz(TerminalTef::kReqTecBan));
    EXPECT_EQ(req.entryList(QDir::Files), QStringList{QStringLiteral("intpos.001")});
    EXPECT_EQ(lerArquivo(req.filePath(QStringLiteral("intpos.001"))),
              "000-000 = ATV\r\n001-000 = 0000000001\r\n999-999 = 0");
    EXPECT_TRUE(t.eventos.isEmpty());

    t.usaPadrao();
    Tef::Ativa_Gerenciador(t.a.ctx);
    EXPECT_EQ(t.a.g.GerenciadorTEFAtivo, "1");
}

// Choosing Hipercard after a TecBan card sale leaves ModoTEF "TECBAN": the card request still
// activates the manager whose folders are in use, Hipercard's, which shows it runs by ATIVO.001,
// and never sends the TecBan activation into Hipercard's folders.
TEST(AtivacaoGerenciador, HipercardAfterATecBanSaleActivatesHipercard) {
    TerminalTef t;
    t.habilitaTodos();
    t.cenario("hiper ativo sim\n");
    t.inicia(QStringLiteral("hiper"));
    t.a.g.ModoTEF = QStringLiteral("TECBAN");
    t.usaHiper();
    t.a.g.ValorTEFCentavos = QStringLiteral("1050");
    ASSERT_TRUE(Tef::Solicita_CRT(t.a.ctx));
    ASSERT_TRUE(t.esperaRequisicoes(QStringLiteral("hiper"), 1));
    const QStringList tomadas = t.requisicoes(QStringLiteral("hiper"));
    ASSERT_EQ(tomadas.size(), 1) << tomadas.join(u' ').toStdString();
    EXPECT_TRUE(tomadas.first().endsWith(QStringLiteral("-CRT.001")));
    EXPECT_TRUE(t.textos().isEmpty()) << t.textos().join(u'|').toStdString();
    EXPECT_TRUE(QDir(t.raiz(TerminalTef::kReqTecBan)).isEmpty());
}

} // namespace
