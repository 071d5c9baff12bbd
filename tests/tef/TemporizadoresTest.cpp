// The sale screen's TEF timer ticks on real folders: the answer poll visits each enabled
// manager in order, the confirmation check clears a handled exchange only once its manager
// acknowledged it (and never a newer answer, nor another program's files), and no tick runs
// inside another TEF routine.

#include "tef/ArquivosTef.h"
#include "tef/TefInterno.h"
#include "tef/TerminalTef.h"

#include <QFileInfo>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// Builds the smallest exchange file the tests need: command, identification padded to ten digits
// and closing line, with CRLF ends. troca("CNF", 41) gives 001-000 = 0000000041.
QByteArray troca(const char* comando, int id) {
    return QByteArray("000-000 = ") + comando + "\r\n001-000 = " + QByteArray::number(id).rightJustified(10, '0') +
           "\r\n999-999 = 0\r\n";
}

// A terminal whose timer switches are plain flags. No simulator is started in these tests: the
// files are written by hand and the ticks are called directly, so a test decides exactly what one
// tick finds.
struct Ticks : TerminalTef {
    Ticks() {
        habilitaTodos();
        // These replace the callbacks the base constructor set, so switching a timer changes a
        // flag here and adds nothing to eventos.
        temporizadores.Tmp_Checa_Retorno = [this](bool b) { checa = b; };
        temporizadores.Tmp_Tef = [this](bool b) { tef = b; };
        temporizadores.Tmp_Gerenciador = [this](bool b) { gerenciador = b; };
    }
    // A file by its short name: <manager>/resp|sts, prog/<name>, sime/<name>.
    QString caminho(const QString& nome) const {
        // Splits at the first slash only. "prog/TEF_Log\\intpos.001" gives prog and
        // TEF_Log\intpos.001, whose backslash is left for caminhoWindows to map.
        const QString gerente = nome.section(u'/', 0, 0), arq = nome.section(u'/', 1);
        if (gerente == QLatin1String("prog"))
            return a.amb.caminhoWindows(arq);
        if (gerente == QLatin1String("sime"))
            return a.amb.caminhoWindows(QStringLiteral("C:\\Tef_Sime\\Req\\") + arq);
        // A name other than padrao and tecban falls to the Hipercard folder, and a file part other
        // than sts means the answer, so a misspelt short name does not fail by itself.
        const char* pasta = gerente == QLatin1String("padrao")   ? kRespPadrao
                            : gerente == QLatin1String("tecban") ? kRespTecBan
                                                                 : kRespHiper;
        return QDir(raiz(pasta)).filePath(arq == QLatin1String("sts") ? QStringLiteral("INTPOS.STS")
                                                                      : QStringLiteral("INTPOS.001"));
    }
    // Managers left out of the list are switched off explicitly, because the constructor enabled
    // them all. Their folders stay set.
    void habilita(const QStringList& gerentes) {
        a.g.UsaTefPadrao = gerentes.contains(QStringLiteral("padrao")) ? QStringLiteral("1") : QStringLiteral("0");
        a.g.UsaTefTecBan = gerentes.contains(QStringLiteral("tecban")) ? QStringLiteral("1") : QStringLiteral("0");
        a.g.UsaTefHiper = gerentes.contains(QStringLiteral("hiper")) ? QStringLiteral("1") : QStringLiteral("0");
    }
    // The check started after the answer `id` of a manager was handled.
    void checagemApos(const QString& gerente, int id) {
        // The folders and the identification have to be in place before the last call, since
        // starting the check is what records the handled answer. Calling this for two managers
        // records one for each under the same running check.
        usa(gerente);
        a.g.IdentificacaoRespostaTEF = QString::number(id).rightJustified(10, u'0');
        Tef::interno::Tmp_Checa_Retorno(a.ctx, true);
    }
    bool checa = false, tef = false, gerenciador = false;
};

// One row of the check's table: which managers are enabled, what was handled before, what lies in
// the folders when the tick runs, whether that tick stops the check (para) and which of the files
// survive it (restam).
struct CasoChecagem {
    const char* nome;
    QStringList habilitados;
    // The managers whose answer 41 was handled when the check started.
    QStringList tratadas;
    QList<std::pair<QString, QByteArray>> arquivos;
    bool para;
    QStringList restam;
};

TEST(TemporizadoresTef, ChecagemApagaSoATrocaTratadaDepoisDoReconhecimento) {
    // Holds the handled number 41 but opens with a line that is no known command, so the number
    // alone must not make it count as the answer.
    const QByteArray lixo = "XYZ-000 = ?\r\n001-000 = 0000000041\r\n999-999 = 0\r\n";
    // Added to the files of every row: three files of the program, which go or stay depending on
    // the acknowledgement, and two of another program, which have to survive in every row.
    const QList<std::pair<QString, QByteArray>> programa = {
        {QStringLiteral("prog/intpos.001"), troca("CNF", 41)},
        {QStringLiteral("prog/IMPRIME.TXT"), "LINHA\r\n"},
        {QStringLiteral("prog/TEF_Log\\intpos.001"), troca("CRT", 41)},
        {QStringLiteral("sime/Fecham.txt"), "outro programa"},
        {QStringLiteral("sime/Bandeira.txt"), "outro programa"}};
    auto com = [&](QList<std::pair<QString, QByteArray>> l) { return l + programa; };
    const QStringList outros{QStringLiteral("sime/Fecham.txt"), QStringLiteral("sime/Bandeira.txt")};
    const QStringList todosProg{QStringLiteral("prog/intpos.001"), QStringLiteral("prog/IMPRIME.TXT"),
                                QStringLiteral("prog/TEF_Log\\intpos.001")};
    const QStringList padrao{QStringLiteral("padrao")};

    // Rows differ in one detail at a time. With the dial-up manager, answer 41 and status CNF 41
    // lose everything but the sime files; the same answer with status CRT 41 keeps the status;
    // with no status nothing goes and the check runs on. An answer 42 beside status CNF 41 stops
    // the check yet stays, because it has not been read.
    const CasoChecagem casos[] = {
        {"discado: CNF reconhecido leva resposta, status e arquivos do programa", padrao, {"padrao"},
         com({{"padrao/resp", troca("CRT", 41)}, {"padrao/sts", troca("CNF", 41)}}), true, outros},
        {"discado: CRT reconhecido deixa o status", padrao, {"padrao"},
         com({{"padrao/resp", troca("CRT", 41)}, {"padrao/sts", troca("CRT", 41)}}), true,
         outros + QStringList{"padrao/sts"}},
        {"discado sem status: nada se apaga a cada volta", padrao, {"padrao"}, com({{"padrao/resp", troca("CRT", 41)}}),
         false, outros + todosProg + QStringList{"padrao/resp"}},
        {"discado: status de outra transação não é o reconhecimento", padrao, {"padrao"},
         com({{"padrao/resp", troca("CRT", 42)}, {"padrao/sts", troca("CRT", 42)}}), false,
         outros + todosProg + QStringList{"padrao/resp", "padrao/sts"}},
        {"discado: resposta nova não é apagada sem ser lida", padrao, {"padrao"},
         com({{"padrao/resp", troca("CRT", 42)}, {"padrao/sts", troca("CNF", 41)}}), true,
         outros + QStringList{"padrao/resp"}},
        {"discado: status de ativação não encerra", padrao, {"padrao"}, com({{"padrao/sts", troca("ATV", 1)}}), false,
         outros + todosProg + QStringList{"padrao/sts"}},
        {"TecBan: resposta ATV para a checagem sem apagar", {"tecban"}, {"tecban"},
         com({{"tecban/resp", troca("ATV", 1)}, {"tecban/sts", troca("ATV", 1)}}), true,
         outros + todosProg + QStringList{"tecban/resp", "tecban/sts"}},
        {"TecBan: CRT tratado leva resposta e status", {"tecban"}, {"tecban"},
         com({{"tecban/resp", troca("CRT", 41)}, {"tecban/sts", troca("CRT", 41)}}), true,
         outros + QStringList{"prog/TEF_Log\\intpos.001"}},
        {"TecBan com o discado habilitado: o reconhecimento leva também a cópia do registro", {"padrao", "tecban"},
         {"tecban"}, com({{"tecban/resp", troca("CRT", 41)}, {"tecban/sts", troca("CRT", 41)}}), true, outros},
        {"TecBan que já tirou a resposta reconhece pelo status", {"tecban"}, {"tecban"},
         com({{"tecban/sts", troca("CNF", 41)}}), true, outros + QStringList{"prog/TEF_Log\\intpos.001"}},
        {"Hipercard: CRT tratado leva a resposta, o status fica", {"hiper"}, {"hiper"},
         com({{"hiper/resp", troca("CRT", 41)}, {"hiper/sts", troca("CRT", 41)}}), true,
         outros + QStringList{"prog/TEF_Log\\intpos.001", "hiper/sts"}},
        {"Hipercard: NCN reconhecido leva o status", {"hiper"}, {"hiper"}, com({{"hiper/sts", troca("NCN", 41)}}), true,
         outros + QStringList{"prog/TEF_Log\\intpos.001"}},
        {"Hipercard: primeira linha sem comando conhecido", {"hiper"}, {"hiper"}, com({{"hiper/resp", lixo}}), false,
         outros + todosProg + QStringList{"hiper/resp"}},
        {"comando de um gerenciador não vale para o arquivo de outro", {"padrao", "tecban"}, {"padrao", "tecban"},
         com({{"padrao/sts", troca("CNF", 41)}, {"tecban/resp", lixo}}), true, outros + QStringList{"tecban/resp"}},
        {"nenhum gerenciador habilitado", {}, {"padrao"},
         com({{"padrao/resp", troca("CRT", 41)}, {"padrao/sts", troca("CNF", 41)}}), false,
         outros + todosProg + QStringList{"padrao/resp", "padrao/sts"}},
    };
    for (const CasoChecagem& c : casos) {
        SCOPED_TRACE(c.nome);
        Ticks t;
        t.habilita(c.habilitados);
        // The check starts before the files are written, so the recorded number comes from the
        // global set in checagemApos and not from an answer in the folder.
        for (const QString& g : c.tratadas)
            t.checagemApos(g, 41);
        ASSERT_TRUE(t.checa);
        for (const auto& [nome, conteudo] : c.arquivos)
            gravaArquivo(t.caminho(nome), conteudo);

        // A single tick has to reach the result. Rows with para false expect the check to be still
        // running after it.
        Tef::Tmp_Checa_Retorno_Timer(t.a.ctx);

        EXPECT_EQ(!t.checa, c.para);
        QStringList restam;
        // Looks only at files the row itself wrote, by their short names, so the lists can be
        // compared directly with restam.
        for (const auto& arquivo : c.arquivos)
            if (QFileInfo::exists(t.caminho(arquivo.first)))
                restam << arquivo.first;
        QStringList esperado = c.restam;
        // The rows list survivors in another order than they were written, so both sides are
        // sorted before comparing.
        restam.sort();
        esperado.sort();
        EXPECT_EQ(restam, esperado);
        if (c.para) {
            // A stopped check must forget what it recorded, or number 41 would still count as
            // handled when the next check starts. A check that runs on still needs its record, so
            // those rows are not tested for it.
            EXPECT_TRUE(t.temporizadores.respostasTratadas.isEmpty());
        }
    }
}

// The identification of the handled answer is taken when the check starts: from the answer
// lying in the folder in use, or the one the CNF or NCN copied, in any spelling of the number.
TEST(TemporizadoresTef, ChecagemReconheceAIdentificacaoEmQualquerForma) {
    Ticks t;
    t.habilita({QStringLiteral("padrao")});
    t.usaPadrao();
    gravaArquivo(t.caminho(QStringLiteral("padrao/resp")), troca("CRT", 41));
    // With the global empty, the number can come only from the answer 41 already lying in the
    // folder in use, which is why that file is written before the check starts.
    t.a.g.IdentificacaoRespostaTEF.clear();
    Tef::interno::Tmp_Checa_Retorno(t.a.ctx, true);
    // The status spells the number as 41 while the answer has 0000000041. The two have to be
    // compared as the same number, or the check would run on and the answer would stay.
    gravaArquivo(t.caminho(QStringLiteral("padrao/sts")), "000-000 = CRT\r\n001-000 = 41\r\n999-999 = 0\r\n");
    Tef::Tmp_Checa_Retorno_Timer(t.a.ctx);
    EXPECT_FALSE(t.checa);
    EXPECT_FALSE(QFileInfo::exists(t.caminho(QStringLiteral("padrao/resp"))));
}

TEST(TemporizadoresTef, SondagemVisitaOsHabilitadosEmOrdemEFicaNoUltimo) {
    const struct {
        QStringList habilitados;
        QString ultimaPasta;
    } casos[] = {
        {{"padrao", "tecban", "hiper"}, "hiper"},
        {{"padrao", "tecban"}, "tecban"},
        {{"tecban"}, "tecban"},
        {{"padrao"}, "padrao"},
        {{}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.habilitados.join(u',').toStdString());
        Ticks t;
        t.habilita(c.habilitados);
        QString esperada;
        // Takes the expected folder from usa, then the lines below empty both folder fields, so
        // what is compared at the end was set by the tick. With no manager enabled the field has
        // to stay empty.
        if (!c.ultimaPasta.isEmpty()) {
            t.usa(c.ultimaPasta);
            esperada = t.a.g.PastaRespTef;
        }
        t.a.g.PastaReqTef.clear();
        t.a.g.PastaRespTef.clear();
        // The request under way is 41 and the answers carry 7, so none of them belongs to it. That
        // makes a visit visible: a polled manager's answer disappears and the others remain.
        t.a.g.IdentificacaoTEF = QStringLiteral("41");
        // An answer of another request in every folder: each manager polled drops its own.
        for (const char* g : {"padrao", "tecban", "hiper"})
            gravaArquivo(t.caminho(QLatin1String(g) + QStringLiteral("/resp")), troca("CRT", 7));

        Tef::Tmp_Tef_Timer(t.a.ctx);

        // The file must exist exactly when its manager is not enabled. For {"padrao", "tecban"}
        // only the Hipercard answer is left.
        for (const char* g : {"padrao", "tecban", "hiper"})
            EXPECT_EQ(QFileInfo::exists(t.caminho(QLatin1String(g) + QStringLiteral("/resp"))),
                      !c.habilitados.contains(QLatin1String(g)))
                << g;
        // The poll leaves the folders of the last manager it visited in use, so this also shows
        // the order: with all three enabled it ends on hiper.
        EXPECT_EQ(t.a.g.PastaRespTef, esperada);
    }
}

// Both timers are given real work first: a foreign answer 7 for the poll to drop, and a CNF status
// 41 for the check to accept. Nothing changing inside the block then means the ticks held back,
// not that they had nothing to do.
TEST(TemporizadoresTef, NenhumTickCorreDentroDeOutraRotinaTef) {
    Ticks t;
    t.habilita({QStringLiteral("padrao")});
    t.a.g.IdentificacaoTEF = QStringLiteral("41");
    gravaArquivo(t.caminho(QStringLiteral("padrao/resp")), troca("CRT", 7));
    t.checagemApos(QStringLiteral("padrao"), 41);
    gravaArquivo(t.caminho(QStringLiteral("padrao/sts")), troca("CNF", 41));
    {
        // Marks a TEF routine as under way for as long as this object lives. The inner braces end
        // it before the last tick of the test.
        Tef::interno::RotinaTef emCurso(t.a.ctx);
        Tef::Tmp_Tef_Timer(t.a.ctx);
        Tef::Tmp_Checa_Retorno_Timer(t.a.ctx);
        Tef::Tmp_Gerenciador_Timer(t.a.ctx);
        // A poll that ran would have removed the answer; a check that ran would have removed the
        // status and switched checa off.
        EXPECT_TRUE(QFileInfo::exists(t.caminho(QStringLiteral("padrao/resp"))));
        EXPECT_TRUE(QFileInfo::exists(t.caminho(QStringLiteral("padrao/sts"))));
        EXPECT_TRUE(t.checa);
        EXPECT_TRUE(t.requisicoes(QStringLiteral("padrao")).isEmpty());
    }
    // Once it ended, the next tick does the work.
    Tef::Tmp_Checa_Retorno_Timer(t.a.ctx);
    EXPECT_FALSE(t.checa);
    // The count is back to zero after the block and after a tick that did its work, so no routine
    // left itself marked as running. A count left above zero would hold back the later ticks.
    EXPECT_EQ(t.temporizadores.rotinasEmCurso, 0);
}

TEST(TemporizadoresTef, GerenciadorAtivaCadaHabilitadoEParaSozinho) {
    Ticks t;
    t.habilita({QStringLiteral("padrao")});
    // Takes the place of a running manager: no simulator is started here, so this file is what
    // lets the tick find the manager active.
    gravaArquivo(QDir(t.raiz(TerminalTef::kRespPadrao)).filePath(QStringLiteral("ATIVO.001")), "ATIVO\r\n");
    t.gerenciador = true;
    t.a.g.GerenciadorTEFAtivo = QStringLiteral("0");
    Tef::Tmp_Gerenciador_Timer(t.a.ctx);
    EXPECT_EQ(t.a.g.GerenciadorTEFAtivo, "1");
    EXPECT_FALSE(t.gerenciador);
    // Compared through mesmaPasta because the two fields may spell one folder differently.
    EXPECT_TRUE(ArquivosTef::mesmaPasta(t.a.ctx, t.a.g.PastaRespTef, t.a.g.PastaRespTefPadrao));

    // With no manager to activate, the tick still has to switch its own timer off, or it would go
    // on firing for nothing.
    t.habilita({});
    t.gerenciador = true;
    Tef::Tmp_Gerenciador_Timer(t.a.ctx);
    EXPECT_FALSE(t.gerenciador);
}

} // namespace
