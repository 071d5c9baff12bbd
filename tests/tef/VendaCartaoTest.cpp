// Card payment from the sale screen's keys on the Bematech stand-in, with the manager simulator
// answering: "05" opens the network choice, the chosen manager gets the card request, the timers'
// ticks (run here as the window's QTimers would run them) poll the answer and, after the
// confirmation, clear the exchange. For the dial-up, TecBan and Hipercard managers: approved,
// declined and silent; TecBan inactive; the administrative functions and the card-sale
// cancellation with their reports.

#include "sale/TefVenda.h"
#include "sale/TerminalVenda.h"
#include "tef/CancelaVendaCartao.h"
#include "tef/TerminalTef.h"
#include "tef/TipoTef.h"

#include <EcfVirtual.h>
#include <Persistencia.h>

#include <QFileInfo>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// Ties together the three ways a manager is named here: in the simulator's scenario and logs, in
// the network choice, and as a folder on disk. The tests loop over kGerentes so that the same flow
// is held to the same result for each manager.
struct Gerente {
    const char* nome; // the simulator's
    TipoTef::Opcao opcao;
    const char* resp; // its response folder as the simulator spells it
};
const Gerente kGerentes[] = {{"padrao", TipoTef::Opcao::Opt_Redes, TerminalTef::kRespPadrao},
                             {"tecban", TipoTef::Opcao::Opt_TecBan, TerminalTef::kRespTecBan},
                             {"hiper", TipoTef::Opcao::Opt_HiperCard, TerminalTef::kRespHiper}};

// The sale screen's logic with its keys on a Bematech stand-in, every manager enabled, and the
// screen's TEF side; the network choice answers with the option the test sets.
struct VendaCartao : SimuladorTefProcessos {
    VendaCartao() : v("BEMATECH", bematech()) {
        // The root goes to the simulator's command line, so it has to be set before a test calls
        // inicia.
        usaRaiz(v.a.amb.raizWindows);
        EstadoGlobal& g = v.a.g;
        g.UsaTefPadrao = QStringLiteral("1");
        g.UsaTefTecBan = QStringLiteral("1");
        g.UsaTefHiper = QStringLiteral("1");
        // These spellings differ in letter case from the folders created below, for instance
        // TEF_DISC\Req against TEF_DISC/REQ, so the program has to map them to the same place the
        // simulator uses.
        g.PastaReqTefPadrao = QStringLiteral("C:\\TEF_DIAL\\REQ\\");
        g.PastaRespTefPadrao = QStringLiteral("C:\\TEF_DIAL\\RESP\\");
        g.PastaReqTefTecBan = QStringLiteral("C:\\TEF_DISC\\Req\\");
        g.PastaRespTefTecBan = QStringLiteral("C:\\TEF_DISC\\Resp\\");
        g.PastaReqTefHiper = QStringLiteral("C:\\HiperTEF\\req\\");
        g.PastaRespTefHiper = QStringLiteral("C:\\HiperTEF\\resp\\");
        g.ModeloECF = QStringLiteral("MP-4000 TH FI");
        for (const char* p : {TerminalTef::kReqPadrao, TerminalTef::kRespPadrao, TerminalTef::kReqTecBan,
                              TerminalTef::kRespTecBan, TerminalTef::kReqHiper, TerminalTef::kRespHiper})
            QDir().mkpath(raiz(p));
        // The counter at 41 makes the first request carry 0000000041, the number the hand-written
        // cancellation answer relies on.
        parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
        parametro(Tef::ParametroLimiteAtivacao, kLimiteQueSoUmaFalhaAlcanca);
        tef = std::make_unique<TefVenda>(v.a.ctx, v.tela);
        // Plays the cashier at the network choice. The dialog may refuse to open, in which case
        // nothing is picked; otherwise opcao is read at that moment, so a test has to set it
        // before the dialog is reached.
        tef->Frm_Tipo_Tef = [this](TipoTef& t) {
            v.eventos << QStringLiteral("Frm_Tipo_Tef");
            if (!t.Form_Activate())
                return;
            t.escolhe(opcao);
            t.Cmd_Redes_Ok_Click();
        };
        v.teclas.janelas.Frm_NFCeStatus = [this] { v.eventos << QStringLiteral("Frm_NFCeStatus"); };
    }
    // Stops the simulators while v and its folders still exist. The base destructor stops them
    // too, but runs after the members declared here are gone.
    ~VendaCartao() { para(); }

    QString raiz(const char* relativo) const { return QDir(v.a.amb.raizWindows).filePath(QLatin1String(relativo)); }
    void parametro(const QString& nome, const QString& valor) {
        // Deleting first leaves one row per name whether or not it was there, so a test can
        // override a value the constructor wrote.
        executaSql(v.a.pasta.banco(), QStringLiteral("DELETE FROM PARAMETROS WHERE DESCRICAO = ?"), {nome});
        executaSql(v.a.pasta.banco(), QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR) VALUES (?, ?)"),
                   {nome, valor});
    }
    bool tmpTef() const { return v.tela.timers().Tmp_Tef; }
    bool tmpChecaRetorno() const { return v.tela.timers().Tmp_Checa_Retorno; }

    // The timers' ticks while they run, as the window's QTimers would fire them, until `ate`
    // holds or `ms` passed.
    bool roda(const std::function<bool()>& ate, int ms = 30000) {
        QElapsedTimer t;
        t.start();
        while (!ate()) {
            if (t.elapsed() > ms)
                return false;
            if (tmpTef())
                tef->Tmp_Tef_Timer();
            if (tmpChecaRetorno())
                tef->Tmp_Checa_Retorno_Timer();
            QThread::msleep(20);
        }
        return true;
    }
    // Both timers off is how the tests see that an exchange has ended: the poll stops once an
    // answer is handled, and the check once the manager has acknowledged.
    bool parados() const { return !tmpTef() && !tmpChecaRetorno(); }

    // A receipt of 32,10 on the screen, then F5 and its amount typed in the payment dialog.
    void pagaComCartao(TipoTef::Opcao o) {
        // Set before the keys, because the dialog opens inside paga and reads it there.
        opcao = o;
        v.teclas.RoteiroTeste1();
        // Drops messages from ringing up the receipt, so the assertions see only what the card
        // payment showed.
        v.a.msg.caixas.clear();
        v.paga(v.a.g.TeclaF5, QStringLiteral("3210"));
    }

    // Reads the receipt's state from the virtual printer's own folder rather than from the
    // program's variables, so a test notices when the two disagree. The reference cast throws if
    // the device library is not the expected one.
    ecfvirtual::EstadoCupom cupom() {
        ecfvirtual::Configuracao cfg;
        cfg.pasta = dynamic_cast<BibliotecaVenda&>(*v.disp).pasta();
        cfg.nome = QStringLiteral("BemaFI32");
        return ecfvirtual::EcfVirtual(cfg).status().cupom;
    }
    int pagamentos() { return contaLinhas(v.a.pasta.banco(), QStringLiteral("Tb_FinalizadoraXCupom")); }
    QStringList documentos() {
        QStringList r;
        // The rows come back with upper-case keys, hence DENOMINACAO although the query writes
        // Denominacao.
        for (const QVariantMap& m : v.linhas("SELECT Denominacao FROM Tb_NFiscal ORDER BY ID"))
            r << m.value(QStringLiteral("DENOMINACAO")).toString();
        return r;
    }
    bool existe(const char* pasta, const char* arquivo) const {
        return QFileInfo::exists(v.a.amb.caminhoWindows(QDir(raiz(pasta)).filePath(QLatin1String(arquivo))));
    }
    bool existeNoPrograma(const char* arquivo) const {
        return QFileInfo::exists(v.a.amb.caminhoWindows(QLatin1String(arquivo)));
    }

    // Declared before tef, which is built on its context and screen; members are destroyed in
    // reverse order, so tef goes first.
    TerminalVenda v;
    std::unique_ptr<TefVenda> tef;
    TipoTef::Opcao opcao = TipoTef::Opcao::Nenhuma;
};

TEST(VendaCartao, AprovadoFechaImprimeDuasViasConfirmaELimpa) {
    for (const Gerente& ge : kGerentes) {
        SCOPED_TRACE(ge.nome);
        VendaCartao t;
        const QString g = QLatin1String(ge.nome);
        t.cenario(g.toLatin1() + " CRT aprovada:2\n");
        // All three managers run although only one has a scenario line for CRT, so a request sent
        // to the wrong folder would be taken by another manager and missed in the log of the
        // chosen one.
        t.inicia(QStringLiteral("padrao,tecban,hiper"));
        t.pagaComCartao(ge.opcao);
        EXPECT_EQ(t.v.eventos.mid(0, 2), (QStringList{"frmFinalizadora CARTÃO CRÉDITO", "Frm_Tipo_Tef"}));
        ASSERT_TRUE(t.tmpTef()) << t.v.a.msg.textos().join(u'|').toStdString();
        EXPECT_EQ(t.pagamentos(), 0) << "nothing is registered before the answer";

        ASSERT_TRUE(t.roda([&] { return t.parados(); })) << t.v.a.msg.textos().join(u'|').toStdString();
        // The simulator is a separate process and may log the CNF a little after the screen's
        // timers stopped, so the log is waited for instead of read once.
        ASSERT_TRUE(espera([&] { return t.comandos(g).contains(QStringLiteral("CNF")); }));
        // Compares from the CRT on, which leaves out an activation request that may come before
        // it. After the CRT exactly one CNF may follow.
        EXPECT_EQ(t.comandos(g).mid(t.comandos(g).indexOf(QStringLiteral("CRT"))), (QStringList{"CRT", "CNF"}));
        EXPECT_TRUE(t.v.a.msg.textos().isEmpty()) << t.v.a.msg.textos().join(u'|').toStdString();

        EXPECT_EQ(t.cupom(), ecfvirtual::EstadoCupom::Fechado);
        // aprovada:2 makes a slip of two lines; its first line printed twice means two copies.
        EXPECT_EQ(t.v.disp->impresso().count(QStringLiteral("COMPROVANTE LINHA 1")), 2);
        EXPECT_EQ(t.pagamentos(), 1);
        EXPECT_EQ(t.documentos(), QStringList{"CC"});
        EXPECT_EQ(t.v.a.g.PagamentoTEF, 0);
        // Files cleared once the manager took the confirmation.
        ASSERT_TRUE(espera([&] { return !t.existe(ge.resp, "INTPOS.001"); }));
        EXPECT_FALSE(t.existeNoPrograma("IMPRIME.TXT"));
        EXPECT_FALSE(t.existeNoPrograma("intpos.001"));
        EXPECT_TRUE(t.parados());

        // The screen starts a new receipt, which closes by cash.
        EXPECT_EQ(t.v.a.g.QuantidadeItens, 0);
        // Clears the events of the card sale, so the frmFechaCupom found below can only come from
        // this second receipt.
        t.v.eventos.clear();
        t.v.teclas.RoteiroTeste1();
        // 5000 is typed for 50,00 against a receipt of 32,10. The payment count then reaches 2:
        // the card row and this cash row.
        t.v.paga(t.v.a.g.TeclaF1, QStringLiteral("5000"));
        EXPECT_TRUE(t.v.eventos.contains(QStringLiteral("frmFechaCupom"))) << t.v.eventos.join(u'|').toStdString();
        EXPECT_EQ(t.cupom(), ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(t.pagamentos(), 2);
    }
}

TEST(VendaCartao, RecusadoMostraAMensagemEOCupomSegueAberto) {
    for (const Gerente& ge : kGerentes) {
        SCOPED_TRACE(ge.nome);
        VendaCartao t;
        const QString g = QLatin1String(ge.nome);
        t.cenario(g.toLatin1() + " CRT recusada\n");
        t.inicia(QStringLiteral("padrao,tecban,hiper"));
        t.pagaComCartao(ge.opcao);
        // A declined answer also has to end with both timers off, or the screen would keep polling
        // for a request that is already settled.
        ASSERT_TRUE(t.roda([&] { return t.parados(); }));

        // Compares the whole list, so a second box or another icon fails as well as another text.
        EXPECT_EQ(t.v.a.msg.caixas, (QList<Caixa>{{"ATENÇÃO", "TRANSACAO NEGADA", Icone::Informacao, Botoes::Ok, 1}}));
        EXPECT_EQ(t.pagamentos(), 0);
        EXPECT_NE(t.cupom(), ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(t.v.a.g.QuantidadeItens, 15) << "the sale stays on the screen";
        EXPECT_EQ(t.v.a.g.PagamentoTEF, 0);
        // There is no approved transaction to confirm, so a CNF here would be wrong.
        EXPECT_FALSE(t.comandos(g).contains(QStringLiteral("CNF")));
        EXPECT_FALSE(t.existe(ge.resp, "INTPOS.001")) << "the handled answer is cleared";

        // The cashier pays otherwise.
        t.v.paga(t.v.a.g.TeclaF1, QStringLiteral("3210"));
        EXPECT_EQ(t.cupom(), ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(t.pagamentos(), 1);
    }
}

// The printer takes the approved card payment, the file refuses its row (disk full), and the
// operator retries once the file takes rows again: the retry writes the row only. The printer
// holds one card payment, the manager saw one card request and its confirmation, and the file
// has the one payment row.
class RespostasQueLiberamOArquivo : public MensagensRoteiro {
public:
    explicit RespostasQueLiberamOArquivo(QSqlDatabase db) : m_db(std::move(db)) {}
    // "Yes" to the retry question twice at most, then "No".
    Resposta mostrar(const Caixa& caixa) override {
        if (caixa.texto.startsWith(QStringLiteral("Impressora não responde"))) {
            executaSql(m_db, QStringLiteral("UPDATE cartao_disco_cheio SET cheio = 0"));
            // The counter is raised before the comparison: questions 1 and 2 get Sim, question 3
            // gets Nao. The limit ends the test if the row can never be written, where an endless
            // Sim would loop.
            responder(++m_perguntas <= 2 ? Resposta::Sim : Resposta::Nao);
        }
        return MensagensRoteiro::mostrar(caixa);
    }

private:
    QSqlDatabase m_db;
    int m_perguntas = 0;
};

TEST(VendaCartao, PagamentoAprovadoSemLinhaRetentadoNaoPedeOutroCartao) {
    VendaCartao t;
    RespostasQueLiberamOArquivo respostas(t.v.a.pasta.banco());
    // The context now points to a local object that is destroyed before t, which is why the
    // pointer is put back on the last line of the test.
    t.v.a.ctx.msg = &respostas;
    t.cenario("padrao CRT aprovada:2\n");
    t.inicia(QStringLiteral("padrao"));
    // The flag lives in a table so that the message handler can lift the failure with a plain
    // UPDATE while the payment is still in progress.
    executaSql(t.v.a.pasta.banco(), QStringLiteral("CREATE TABLE cartao_disco_cheio (cheio INTEGER)"));
    executaSql(t.v.a.pasta.banco(), QStringLiteral("INSERT INTO cartao_disco_cheio VALUES (1)"));
    // Aborts inserts into the payment table alone while the flag is 1, so the printer and the
    // other tables keep working and the failure falls exactly between the printed payment and its
    // row.
    executaSql(t.v.a.pasta.banco(), QStringLiteral("CREATE TRIGGER cartao_disco_cheio_t BEFORE INSERT ON Tb_FinalizadoraXCupom "
                                                   "WHEN (SELECT cheio FROM cartao_disco_cheio) = 1 "
                                                   "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    t.pagaComCartao(TipoTef::Opcao::Opt_Redes);
    ASSERT_TRUE(t.roda([&] { return t.parados(); })) << respostas.textos().join(u'|').toStdString();
    ASSERT_TRUE(espera([&] { return t.comandos(QStringLiteral("padrao")).contains(QStringLiteral("CNF")); }));

    const QStringList comandos = t.comandos(QStringLiteral("padrao"));
    // A retry that repeated the whole payment would ask the manager for a second card, which would
    // show as a second CRT. A NCN would mean the approved transaction was undone.
    EXPECT_EQ(comandos.count(QStringLiteral("CRT")), 1) << comandos.join(u',').toStdString();
    EXPECT_FALSE(comandos.contains(QStringLiteral("NCN"))) << comandos.join(u',').toStdString();
    EXPECT_EQ(t.cupom(), ecfvirtual::EstadoCupom::Fechado);
    // The payments are counted in the printer's saved memory, since a payment registered twice on
    // the printer could still leave a single row in the database.
    const auto memoria = ecfvirtual::lerMemoria(
        QDir(dynamic_cast<BibliotecaVenda&>(*t.v.disp).pasta()).filePath(QStringLiteral("BemaFI32.mem")));
    ASSERT_TRUE(memoria);
    EXPECT_EQ(memoria->cupom.pagamentos.size(), 1) << "one card payment on the printer";
    const auto linhas = t.v.linhas("SELECT COO, CCF, Valor FROM Tb_FinalizadoraXCupom");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_DOUBLE_EQ(linhas[0]["VALOR"].toDouble(), 32.10);
    EXPECT_EQ(t.v.a.g.TransacaoTEFEmCurso, 0) << "confirmed: nothing of it is pending";

    // A later card payment is a transaction of its own.
    t.v.eventos.clear();
    t.cenario("padrao CRT aprovada:2\n");
    t.pagaComCartao(TipoTef::Opcao::Opt_Redes);
    ASSERT_TRUE(t.roda([&] { return t.parados(); })) << respostas.textos().join(u'|').toStdString();
    // The log keeps the first payment's requests too, so the second confirmation is awaited as a
    // count of 2 rather than by its presence.
    ASSERT_TRUE(espera([&] { return t.comandos(QStringLiteral("padrao")).count(QStringLiteral("CNF")) == 2; }));
    EXPECT_EQ(t.comandos(QStringLiteral("padrao")).count(QStringLiteral("CRT")), 2);
    EXPECT_EQ(t.pagamentos(), 2);
    // Puts back the terminal's own messages before respostas is destroyed, so the teardown of t
    // cannot reach a dead object.
    t.v.a.ctx.msg = &t.v.a.msg;
}

TEST(VendaCartao, GerenciadorCaladoSondagemContinuaERespostaTardiaETratada) {
    for (const Gerente& ge : kGerentes) {
        SCOPED_TRACE(ge.nome);
        VendaCartao t;
        const QString g = QLatin1String(ge.nome);
        // The delay is much longer than the 600 ms of polling below, so that stretch passes
        // without an answer, and much shorter than the default limit of roda, so the later wait
        // still receives it.
        t.cenario(g.toLatin1() + " CRT atrasada:2500\n");
        t.inicia(QStringLiteral("padrao,tecban,hiper"));
        t.pagaComCartao(ge.opcao);
        ASSERT_TRUE(t.tmpTef());
        // Some polls without an answer: nothing decided, the screen takes its keys.
        EXPECT_FALSE(t.roda([] { return false; }, 600));
        EXPECT_TRUE(t.tmpTef());
        EXPECT_FALSE(t.v.a.g.EntradaBloqueada);
        int s = 'S';
        // The key S reaching its window shows that the keyboard still works while the poll goes
        // on.
        t.v.teclas.Form_KeyDown(s, 0);
        EXPECT_TRUE(t.v.eventos.contains(QStringLiteral("Frm_NFCeStatus")));
        EXPECT_EQ(t.pagamentos(), 0);

        // The late answer has to be treated like a prompt one, with the same closed receipt,
        // single payment and confirmation.
        ASSERT_TRUE(t.roda([&] { return t.parados(); }));
        EXPECT_EQ(t.cupom(), ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(t.pagamentos(), 1);
        ASSERT_TRUE(espera([&] { return t.comandos(g).contains(QStringLiteral("CNF")); }));
    }
}

TEST(VendaCartao, TecBanInativoMostraSuaCaixaESemRequisicao) {
    VendaCartao t;
    // Replaces the constructor's long limit, which is meant for managers that answer; with it this
    // test would wait for a reply that never comes. It has to be set before the payment starts.
    t.parametro(Tef::ParametroLimiteAtivacao, QStringLiteral("400"));
    t.cenario("tecban ATV silencio\n");
    t.inicia(QStringLiteral("tecban"));
    t.pagaComCartao(TipoTef::Opcao::Opt_TecBan);
    EXPECT_EQ(t.v.a.msg.textos(), QStringList{"O Gerencial Padrão TecBan se encontra INATIVO !"});
    // The activation request is the only one taken: without a reply to it no card request may
    // follow, so there is nothing to poll and the sale keeps its 15 items.
    EXPECT_EQ(t.comandos(QStringLiteral("tecban")), QStringList{"ATV"});
    EXPECT_FALSE(t.tmpTef());
    EXPECT_EQ(t.v.a.g.PagamentoTEF, 0);
    EXPECT_EQ(t.pagamentos(), 0);
    EXPECT_EQ(t.v.a.g.QuantidadeItens, 15);
}

TEST(VendaCartao, FuncoesAdministrativasImprimemORelatorio) {
    VendaCartao t;
    t.cenario("padrao ativo sim\npadrao ADM aprovada:2\n");
    t.inicia(QStringLiteral("padrao"));
    // Turns the network choice into a request for the administrative functions. It is set before
    // the dialog opens, and opcao is filled directly because pagaComCartao, which normally does
    // it, is not used.
    t.v.a.g.SolicitacaoADM = 1;
    t.opcao = TipoTef::Opcao::Opt_Redes;
    t.tef->MostraFrm_Tipo_Tef();
    ASSERT_TRUE(t.tmpTef());
    ASSERT_TRUE(t.roda([&] { return t.parados(); }));
    ASSERT_TRUE(espera([&] { return t.comandos(QStringLiteral("padrao")).contains(QStringLiteral("CNF")); }));
    // The whole list is compared, so a CRT slipping in beside the ADM would fail.
    EXPECT_EQ(t.comandos(QStringLiteral("padrao")), (QStringList{"ADM", "CNF"}));
    // The report is recorded as RG, where an approved card sale leaves a CC.
    EXPECT_EQ(t.documentos(), QStringList{"RG"});
    EXPECT_EQ(t.v.disp->impresso().count(QStringLiteral("COMPROVANTE LINHA 2")), 2);
    EXPECT_TRUE(t.v.a.msg.textos().isEmpty()) << t.v.a.msg.textos().join(u'|').toStdString();
}

TEST(VendaCartao, CancelamentoDeVendaCartaoImprimeORelatorio) {
    VendaCartao t;
    // A complete answer to a cancellation. Its number matches the counter 41, 003-000 holds 2450
    // for 24,50, and 028-000 announces the two report lines that follow as 029-001 and 029-002.
    const QByteArray resposta =
        "000-000 = CNC\r\n001-000 = 0000000041\r\n003-000 = 2450\r\n009-000 = 0\r\n010-000 = REDECARD\r\n"
        "011-000 = 10\r\n012-000 = 123456\r\n027-000 = FIN41\r\n028-000 = 2\r\n029-001 = \"CANCELAMENTO\"\r\n"
        "029-002 = \"VALOR 24,50\"\r\n030-000 = CANCELAMENTO APROVADO\r\n999-999 = 0\r\n";
    // Kept in the log folder, but its name does not start with a manager's name and a dash, so
    // requisicoes does not count it as a request.
    const QString arq = QDir(t.logs.path()).filePath(QStringLiteral("resposta-cnc.001"));
    gravaArquivo(arq, resposta);
    t.cenario("padrao ativo sim\npadrao CNC arquivo:" + arq.toUtf8() + "\n");
    t.inicia(QStringLiteral("padrao"));

    CancelaVendaCartao c(t.v.a.ctx);
    // The fields are filled as typed, digits only: 2450 for 24,50, then the date 15/02/2024 and
    // the time 13:45:01.
    c.txtValor = QStringLiteral("2450");
    c.Cmb_Rede = QStringLiteral("REDECARD");
    c.txtDOC = QStringLiteral("123456");
    c.txtData = QStringLiteral("15022024");
    c.txtHora = QStringLiteral("134501");
    c.cmdOK_Click();
    // The form closes only when it accepted the data, so on failure the messages printed here tell
    // what it refused.
    ASSERT_TRUE(c.fechada()) << t.v.a.msg.textos().join(u'|').toStdString();
    ASSERT_TRUE(t.tmpTef());
    ASSERT_TRUE(t.roda([&] { return t.parados(); }));
    ASSERT_TRUE(espera([&] { return t.comandos(QStringLiteral("padrao")).contains(QStringLiteral("CNF")); }));
    EXPECT_EQ(t.comandos(QStringLiteral("padrao")), (QStringList{"CNC", "CNF"}));
    EXPECT_EQ(t.documentos(), QStringList{"RG"});
    // The second report line appears twice, once for each printed copy.
    EXPECT_EQ(t.v.disp->impresso().count(QStringLiteral("VALOR 24,50")), 2);
}

} // namespace
