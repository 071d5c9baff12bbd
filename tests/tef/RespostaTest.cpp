// The decision on a manager's answer: a table over command, status, receipt lines, message and
// transaction type gives each row's boxes, timers, printing, kept fields and response file.
// The answers are files laid in the dial-up response folder; the printing is recorded.

#include "tef/TefInterno.h"
#include "tef/TerminalTef.h"

#include <QFileInfo>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// The bench for one decision: the dial-up manager is left as the sole one enabled, and timers and
// recorders write to the same eventos list, so one comparison checks both what happened and in
// which order. The lambdas hold this and the context points at the tela member, so an object must
// stay where it was built: a copy would still record into the original.
struct Decisao : TerminalTef {
    Decisao() {
        habilitaTodos();
        a.g.UsaTefTecBan = 0;
        a.g.UsaTefHiper = 0;
        usaPadrao();
        // The request in progress. Field 001 is matched against it as a number: "0000000041" and
        // "41" are both accepted, while "0000000042" is dropped.
        a.g.IdentificacaoTEF = 41;
        a.ctx.telaVendaTef = &tela;
        tela.MostraCli = [this](int f) { eventos << QStringLiteral("MostraCli(%1)").arg(f); };
        // The recorder notes the command held at the moment of the call. An event
        // "Imprime_Comprovante CRT" beside an empty command field afterwards shows that the fields
        // are emptied after the printing, not before; the two recorders below work the same way.
        acoes.Imprime_Comprovante = [this](Contexto& c) {
            eventos << QStringLiteral("Imprime_Comprovante ") + c.g->ComandoRespostaTEF.toString();
        };
        acoes.Imprime_Comprovante_ADM = [this](Contexto& c) {
            eventos << QStringLiteral("Imprime_Comprovante_ADM ") + c.g->ComandoRespostaTEF.toString();
        };
        acoes.RegistraSemComprovante = [this](Contexto& c) {
            eventos << QStringLiteral("RegistraSemComprovante ") + c.g->ComandoRespostaTEF.toString();
        };
    }
    QString resposta() const { return raiz(kRespPadrao) + QStringLiteral("/INTPOS.001"); }
    QString copiaLog() const { return a.amb.caminhoWindows(QStringLiteral("TEF_Log\\intpos.001")); }
    // One call stands for one tick of the reading, made directly with the recorders in place of
    // the real printing, so a test decides when each reading happens.
    void le() { Tef::interno::leResposta(a.ctx, acoes); }
    // C, S, N, M, T and the identification, as kept.
    QString campos() const {
        // Six fields give five bars: "|||||" means that all are empty, and "|||||0000000041" that
        // the identification alone was kept.
        const EstadoGlobal& g = a.g;
        return QStringList{g.ComandoRespostaTEF.toString(), g.StatusRespostaTEF, g.LinhasComprovanteTEF,
                           g.MensagemOperadorTEF, g.TipoTransacaoTEF, g.IdentificacaoRespostaTEF}
            .join(u'|');
    }

    TelaVendaTef tela;
    Tef::interno::AcoesResposta acoes;
};

// An answer to request 41 with the given lines between the identification and the end.
QByteArray answer(const QByteArray& comando, const QByteArrayList& linhas, const QByteArray& id = "0000000041") {
    QByteArrayList l{"000-000 = " + comando};
    // Null and empty differ here: QByteArray() leaves the 001 line out, while "" writes the line
    // with no value. The tests of dropped answers need both forms.
    if (!id.isNull())
        l << "001-000 = " + id;
    l << linhas << "999-999 = 0";
    return l.join("\r\n") + "\r\n";
}

// One row of the table. The rows leave arquivoFica at true, since deciding on an answer does not
// delete its file; the answers that are deleted have their own test below.
struct CasoResposta {
    const char* nome;
    QByteArray arquivo;
    QStringList eventos;  // timers, printing and MostraCli, in order
    QStringList caixas;   // box texts (every box titled "ATENÇÃO")
    QString campos;       // C|S|N|M|T|ID after the decision
    bool arquivoFica = true;
};

// The number that opens a row's name is the rule expected to decide it. Rows named "nenhuma" match
// no rule: no timer, box or printing, and the fields stay just as read.
TEST(Resposta, CadaLinhaDaTabelaDecideComoDeve) {
    // The two timer events that frame a decision. Where a rule needs a message and there is none,
    // fimT comes alone and the fields stay filled: a CRT with status 5 and no message ends as
    // "CRT|5|0|||0000000041".
    const QString fimT = QStringLiteral("Tmp_Tef=0"), checa = QStringLiteral("Tmp_Checa_Retorno=1");
    const QString neg = QStringLiteral("TRANSACAO NEGADA");
    // The edges to keep: status P1 refuses a CRT but lets a CHQ with receipt lines print; a
    // missing status refuses; a missing 028 counts as having receipt lines. The line count is not
    // read as a number: "0" means no receipt, yet "00" prints. The transaction type outlives rules
    // 1 and 6 but is emptied by rule 8, and rule 9 keeps the status.
    const QList<CasoResposta> casos = {
        {"1 CRT recusada com mensagem", answer("CRT", {"009-000 = 5", "028-000 = 0", "030-000 = TRANSACAO NEGADA"}),
         {fimT, checa}, {neg}, "|||||0000000041"},
        {"1 CRT recusada sem mensagem", answer("CRT", {"009-000 = 5", "028-000 = 0"}), {fimT}, {},
         "CRT|5|0|||0000000041"},
        {"1 CRT com P1 é recusada", answer("CRT", {"009-000 = P1", "028-000 = 2", "030-000 = X"}), {fimT, checa},
         {"X"}, "|||||0000000041"},
        {"1 ADM sem status", answer("ADM", {"030-000 = SEM STATUS"}), {fimT, checa}, {"SEM STATUS"},
         "|||||0000000041"},
        {"1 CNC recusada", answer("CNC", {"009-000 = 9", "011-000 = 20", "030-000 = NAO"}), {fimT, checa}, {"NAO"},
         "||||20|0000000041"},
        {"2 CHQ aprovada imprime", answer("CHQ", {"009-000 = 0", "028-000 = 3", "030-000 = OK CHQ"}),
         {fimT, "Imprime_Comprovante CHQ", "MostraCli(0)", checa}, {}, "|||||0000000041"},
        {"2 CHQ P1 imprime", answer("CHQ", {"009-000 = P1", "028-000 = 3", "030-000 = OK CHQ"}),
         {fimT, "Imprime_Comprovante CHQ", "MostraCli(0)", checa}, {}, "|||||0000000041"},
        {"2 CHQ aprovada sem mensagem não imprime", answer("CHQ", {"009-000 = 0", "028-000 = 3"}), {fimT}, {},
         "CHQ|0|3|||0000000041"},
        {"3 CHQ recusada", answer("CHQ", {"009-000 = 5", "030-000 = CHEQUE SEM FUNDOS"}), {checa},
         {"CHEQUE SEM FUNDOS - "}, "|||||0000000041"},
        {"3 CHQ recusada sem mensagem", answer("CHQ", {"009-000 = 5"}), {checa}, {" - "}, "|||||0000000041"},
        {"4 CRT aprovada imprime", answer("CRT", {"009-000 = 0", "028-000 = 3", "030-000 = APROVADA"}),
         {fimT, "Imprime_Comprovante CRT", checa}, {}, "|||||0000000041"},
        {"4 CRT sem campo 028 imprime", answer("CRT", {"009-000 = 0"}), {fimT, "Imprime_Comprovante CRT", checa}, {},
         "|||||0000000041"},
        {"4 status 00 e linhas 00", answer("CRT", {"009-000 = 00", "028-000 = 00"}),
         {fimT, "Imprime_Comprovante CRT", checa}, {}, "|||||0000000041"},
        {"5 CRT sem comprovante", answer("CRT", {"009-000 = 0", "028-000 = 0", "030-000 = APROVADA"}),
         {fimT, "RegistraSemComprovante CRT", checa}, {"APROVADA"}, "|||||0000000041"},
        {"5 CHQ sem comprovante nem mensagem", answer("CHQ", {"009-000 = 0", "028-000 = 0"}),
         {fimT, "RegistraSemComprovante CHQ", checa}, {}, "|||||0000000041"},
        {"nenhuma: CHQ P1 sem comprovante", answer("CHQ", {"009-000 = P1", "028-000 = 0", "030-000 = M"}), {}, {},
         "CHQ|P1|0|M||0000000041"},
        {"6 ADM com comprovante", answer("ADM", {"009-000 = 0", "011-000 = 99", "028-000 = 4"}),
         {fimT, "Imprime_Comprovante_ADM ADM", checa}, {}, "||||99|0000000041"},
        {"7 ADM sem comprovante", answer("ADM", {"009-000 = 0", "028-000 = 0", "030-000 = FEITO"}), {fimT, checa},
         {"FEITO"}, "|||||0000000041"},
        {"7 ADM sem comprovante nem mensagem", answer("ADM", {"009-000 = 0", "028-000 = 0"}), {fimT}, {},
         "ADM|0|0|||0000000041"},
        {"8 CNC tipo 20", answer("CNC", {"009-000 = 0", "011-000 = 20", "028-000 = 2"}),
         {fimT, "Imprime_Comprovante_ADM CNC", checa}, {}, "|||||0000000041"},
        {"nenhuma: CNC tipo 30", answer("CNC", {"009-000 = 0", "011-000 = 30", "028-000 = 2"}), {}, {},
         "CNC|0|2||30|0000000041"},
        {"9 CNC sem comprovante guarda o status", answer("CNC", {"009-000 = 0", "028-000 = 0", "030-000 = CANC"}),
         {fimT, checa}, {"CANC"}, "|0||||0000000041"},
        {"nenhuma: ATV", answer("ATV", {"009-000 = 0"}), {}, {}, "ATV|0||||0000000041"},
        {"nenhuma: NCN", answer("NCN", {"009-000 = 0", "028-000 = 0"}), {}, {}, "NCN|0|0|||0000000041"},
        {"030 curta é mensagem vazia", answer("CRT", {"009-000 = 5", "030-000 ="}), {fimT}, {}, "CRT|5||||0000000041"},
        {"zeros à esquerda na identificação", answer("CRT", {"009-000 = 5", "030-000 = N"}, "41"), {fimT, checa},
         {"N"}, "|||||41"},
    };
    for (const CasoResposta& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new bench for each row, because absent fields keep earlier values: type 20 left by the
        // refused CNC would otherwise show up in the CHQ row after it, which has no 011 line.
        Decisao d;
        gravaArquivo(d.resposta(), c.arquivo);
        d.le();
        EXPECT_EQ(d.eventos, c.eventos);
        EXPECT_EQ(d.textos(), c.caixas);
        for (const Caixa& cx : d.a.msg.caixas) {
            EXPECT_EQ(cx.titulo, "ATENÇÃO");
            EXPECT_EQ(cx.icone, Icone::Informacao);
        }
        EXPECT_EQ(d.campos(), c.campos);
        EXPECT_EQ(QFileInfo::exists(d.resposta()), c.arquivoFica);
        // This holds for the "nenhuma" rows too: the copy depends on a complete answer having been
        // read, not on a rule having matched.
        EXPECT_EQ(lerArquivo(d.copiaLog()), c.arquivo) << "the log copy is the answer read";
    }
}

// The fields an answer leaves out keep what an earlier answer left; the next answer read with
// the lines field emptied by a handled answer counts as having receipt lines.
TEST(Resposta, CamposAusentesGuardamOValorAnterior) {
    Decisao d;
    d.a.g.StatusRespostaTEF = QStringLiteral("5");
    d.a.g.TipoTransacaoTEF = QStringLiteral("10");
    d.a.g.MensagemOperadorTEF = QStringLiteral("ANTIGA");
    // The answer brings no 009, 011 or 030, so the three values set above must survive the
    // reading. Had the message been emptied first, the refusal would have had nothing to show and
    // no box would appear.
    gravaArquivo(d.resposta(), answer("CNC", {"028-000 = 2"}));
    d.le();
    EXPECT_EQ(d.textos(), QStringList{"ANTIGA"}) << "CNC refused by the kept status, with the kept message";
    EXPECT_EQ(d.a.g.TipoTransacaoTEF, "10");
}

// An answer of another request, or one that names none (or no number), is dropped: fields
// emptied, the answer deleted, nothing else; an answer still being written waits for the next
// tick; with no manager enabled nothing is read.
TEST(Resposta, RespostaDeOutraRequisicaoOuIncompleta) {
    const struct {
        const char* nome;
        QByteArray arquivo;
    } descartadas[] = {
        {"outra identificação", answer("CRT", {"009-000 = 0", "028-000 = 2"}, "0000000042")},
        {"sem campo 001", answer("CRT", {"009-000 = 0", "028-000 = 2"}, QByteArray())},
        {"001 vazio", answer("CRT", {"009-000 = 0", "028-000 = 2"}, "")},
        {"001 que não é número", answer("CRT", {"009-000 = 0", "028-000 = 2"}, "00000000X1")},
    };
    for (const auto& c : descartadas) {
        SCOPED_TRACE(c.nome);
        Decisao d;
        // An old message is planted so that the empty fields checked below prove an actual
        // emptying, not merely fields that were never filled.
        d.a.g.MensagemOperadorTEF = QStringLiteral("ANTIGA");
        gravaArquivo(d.resposta(), c.arquivo);
        d.le();
        EXPECT_TRUE(d.eventos.isEmpty());
        EXPECT_TRUE(d.textos().isEmpty());
        EXPECT_EQ(d.campos(), "|||||");
        EXPECT_FALSE(QFileInfo::exists(d.resposta()));
    }
    {
        SCOPED_TRACE("ainda sendo escrita");
        Decisao d;
        QByteArray parcial = answer("CRT", {"009-000 = 0", "028-000 = 2"});
        // Takes off the 13 bytes of the closing 999-999 line, the mark by which an answer is known
        // to be complete. What remains is well formed but must not be acted on.
        parcial.chop(QByteArray("999-999 = 0\r\n").size());
        gravaArquivo(d.resposta(), parcial);
        d.le();
        EXPECT_TRUE(d.eventos.isEmpty());
        EXPECT_EQ(d.campos(), "|||||");
        EXPECT_TRUE(QFileInfo::exists(d.resposta()));
        // No log copy either: it is made from a complete answer, so a partial one leaves no trace.
        EXPECT_FALSE(QFileInfo::exists(d.copiaLog()));
        // The same bench reads again, now with the closing line present, and rule 4 prints. The
        // first attempt must therefore leave the reading able to run again, with its timer not
        // stopped.
        gravaArquivo(d.resposta(), answer("CRT", {"009-000 = 0", "028-000 = 2"}));
        d.le();
        EXPECT_EQ(d.eventos, (QStringList{"Tmp_Tef=0", "Imprime_Comprovante CRT", "Tmp_Checa_Retorno=1"}));
    }
    {
        SCOPED_TRACE("nenhum gerenciador habilitado");
        Decisao d;
        // The constructor had already switched off the other two managers, so this leaves none
        // enabled. The answer is complete and matches request 41, so nothing but the missing
        // manager can explain that it goes unread.
        d.a.g.UsaTefPadrao = 0;
        gravaArquivo(d.resposta(), answer("CRT", {"009-000 = 0", "028-000 = 2"}));
        d.le();
        EXPECT_TRUE(d.eventos.isEmpty());
        EXPECT_EQ(d.campos(), "|||||");
        EXPECT_FALSE(QFileInfo::exists(d.copiaLog()));
    }
}

} // namespace
