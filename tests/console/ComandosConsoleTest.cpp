// The console's commands: what each refuses, asks and does, with the boxes it shows.

#include "base/EsperaPar.h"
#include "base/Mod_ICMP.h"
#include "ConsoleTeste.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

namespace lumivo::teste {
namespace {

using Comandos = ConsoleTeste;

// The refusal shared by the start and end of the turn. The last number is the default button
// counted from 1, as the question boxes below show: 2 is No in a Yes/No box.
Caixa supervisorObrigatorio() {
    return {QStringLiteral("Lumivo PDV 2026"), QStringLiteral("Nome do Supervisor Obrigatório"), Icone::Nenhum, Botoes::Ok, 1};
}
// The refusal shared by the float, the withdrawal, the card administration and the card sale
// cancellation. The X reading has its own box with a different title and text.
Caixa cupomAberto() {
    return {QStringLiteral("Atenção"), QStringLiteral("Cupom Fiscal Aberto"), Icone::Critico, Botoes::Ok, 1};
}

// ---- start and end of the turn ----

TEST_F(Comandos, InicioDoTurnoPassaONomeDoSupervisorEm13Posicoes) {
    // The supervisor's name is used first, and the user's name when it is blank, spaces included.
    // The result is cut or padded to 13 positions: "SUPERVISOR DA LOJA 1" becomes "SUPERVISOR DA",
    // and "ANA" gets ten spaces.
    struct Caso {
        const char* supervisor;
        const char* usuario;
        const char* enviado;
    };
    const Caso casos[] = {
        {"SUPERVISOR DA LOJA 1", "", "SUPERVISOR DA"},
        {"ANA", "", "ANA          "},
        {"   ", "Maria", "Maria        "},
        {"", "Joao", "Joao         "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.supervisor);
        // The fake driver adds each call to this list, so it is emptied to leave one entry for
        // each case.
        driver.clear();
        a.g.NomeSupervisor = QString::fromUtf8(c.supervisor);
        a.g.NomeUsuario = QString::fromUtf8(c.usuario);
        // The driver's answer is a failure text on purpose: it must reach the status box unchanged
        // and without a message box, as the check after the loop confirms.
        resposta = QStringLiteral("Comando de Inicio do Dia não completado.");
        console.mnIniciodia_Click();
        EXPECT_EQ(driver, QStringList{QStringLiteral("InicioDia[%1]").arg(QString::fromUtf8(c.enviado))});
        EXPECT_EQ(a.status.texto(), resposta);
    }
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(Comandos, InicioDoTurnoSemSupervisorRecusa) {
    // The old text is put there so that an empty status at the end shows that the command cleared
    // it, and not that it was empty from the start.
    a.status.mostrar(QStringLiteral("Caixa Aberto"));
    console.mnIniciodia_Click();
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{supervisorObrigatorio()});
    EXPECT_TRUE(driver.isEmpty());
    EXPECT_EQ(a.status.texto(), "");
}

TEST_F(Comandos, InicioDoTurnoComControleDeAcessoPedeAutorizacao) {
    // Access control is on, the right is missing and the login is refused: the command must end
    // quietly, with no box and no driver call.
    a.g.ControleAcesso = 1;
    a.g.PermissaoInicioTurno = 0;
    a.g.NomeUsuario = QStringLiteral("Maria");
    a.g.NomeAutorizador = QStringLiteral("Gerente");

    janelas.autorizar = false;
    console.mnIniciodia_Click();
    EXPECT_EQ(janelas.chamadas, QStringList{"Frm_Login:bInicio_Turno"});
    EXPECT_TRUE(driver.isEmpty());
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    janelas.autorizar = true;
    console.mnIniciodia_Click();
    // The driver gets the user's name, although NomeAutorizador holds "Gerente": the authorization
    // opens the way but does not change whose turn it is.
    EXPECT_EQ(driver, QStringList{"InicioDia[Maria        ]"});

    // Holding the right: no request.
    janelas.chamadas.clear();
    a.g.PermissaoInicioTurno = 1;
    console.mnIniciodia_Click();
    EXPECT_TRUE(janelas.chamadas.isEmpty());
}

TEST_F(Comandos, ComControleDeAcessoDesligadoNadaPedeAutorizacao) {
    a.g.ControleAcesso = 0;
    a.g.NomeSupervisor = QStringLiteral("ANA");
    // This right is granted because the end of the turn asks for it even without access control:
    // FimDoTurnoPerguntaAntesDeTudo gets the bFim_Turno request without turning access control on.
    a.g.PermissaoFimTurno = 1;
    // Today's turn is open, so the sale gets past its turn check and would reach a login request
    // if it made one.
    abrirTurno(hoje());
    // This Yes is meant for the end-of-turn question. Without it the command would stop at the
    // default No and prove nothing about the login.
    a.msg.responder(Resposta::Sim);
    for (const char* c : {"mnIniciodia", "mnvendaitem", "mnu_FundodeCaixa", "mnu_Sangria"})
        console.executar(QString::fromLatin1(c));
    console.mnfimDia_Click();
    // The prefix is compared, not a full name, so a request for whichever right fails the test.
    for (const QString& chamada : std::as_const(janelas.chamadas))
        EXPECT_FALSE(chamada.startsWith("Frm_Login")) << chamada.toStdString();
}

TEST_F(Comandos, BotoesDoTurnoNomeiamAOperacaoDeCaixa) {
    a.g.NomeSupervisor = QStringLiteral("ANA");
    a.g.PermissaoFimTurno = 1;
    // A marker value: the menu command must leave it alone, while the button that starts the same
    // operation replaces it.
    a.g.TituloOperacaoCaixa = QStringLiteral("antes");
    console.mnIniciodia_Click();
    EXPECT_EQ(a.g.TituloOperacaoCaixa, "antes");
    console.Cmd_InicioDia_Click();
    EXPECT_EQ(a.g.TituloOperacaoCaixa, "Inicio Turno");
    a.msg.responder(Resposta::Sim);
    console.Cmd_FimDia_Click();
    EXPECT_EQ(a.g.TituloOperacaoCaixa, "Fechamento Turno");
    // State 1 counts as a closed receipt, so the float and the withdrawal behind these two buttons
    // are not refused.
    estadoCupom = 1;
    console.executar("Cmd_MF");
    EXPECT_EQ(a.g.TituloOperacaoCaixa, "FUNDO DE CAIXA");
    console.executar("Cmd_X");
    EXPECT_EQ(a.g.TituloOperacaoCaixa, "SANGRIA");
}

TEST_F(Comandos, FimDoTurnoPerguntaAntesDeTudo) {
    a.g.NomeSupervisor = QStringLiteral("ANA");
    a.g.PermissaoFimTurno = 0;
    // Button 2 is the default, so a careless Enter keeps the turn open. The steps below follow the
    // order question, right, driver, and each one stops before the next.
    const Caixa pergunta{QStringLiteral("Pergunta"), QStringLiteral("Deseja realmente executar o fim do turno ?"),
                         Icone::Critico, Botoes::SimNao, 2};

    // Enter takes the default: No.
    console.mnfimDia_Click();
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{pergunta});
    EXPECT_TRUE(janelas.chamadas.isEmpty());
    EXPECT_TRUE(driver.isEmpty());

    // Now the question is answered with Yes, and the missing right stops the command. That the
    // login appears only in this step shows that it comes after the question.
    a.msg.responder(Resposta::Sim);
    console.mnfimDia_Click();
    EXPECT_EQ(janelas.chamadas, QStringList{"Frm_Login:bFim_Turno"});
    EXPECT_TRUE(driver.isEmpty());

    // With the authorization given, the Z reaches the driver, and its answer is what the status
    // box shows.
    janelas.autorizar = true;
    a.msg.responder(Resposta::Sim);
    resposta = QStringLiteral("Caixa Fechado");
    console.mnfimDia_Click();
    EXPECT_EQ(driver, QStringList{"ReducaoZ[Processando Redução Z]"});
    EXPECT_EQ(a.status.texto(), "Caixa Fechado");
}

// An accepted Z leaves on the panel what the day became, never a bare "OK"; a refused one shows
// the answer.
TEST_F(Comandos, FimDoTurnoDeixaNoPainelOEstadoDoDia) {
    // The answer decides which text stays: after "OK" the text that the Z itself wrote is kept, so
    // a pending Z stays visible. With another answer, such as "ERRO", the answer replaces the
    // waiting text.
    const struct {
        const char* estado; // what the Z wrote on the status box
        const char* resposta;
        const char* painel;
    } casos[] = {{"Caixa Fechado", "OK", "Caixa Fechado"},
                 {"Servidor não atualizado! Redução Z pendente.", "OK", "Servidor não atualizado! Redução Z pendente."},
                 {"AGUARDE IMPRIMINDO REDUÇÃO Z", "ERRO", "ERRO"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.painel);
        a.g.NomeSupervisor = QStringLiteral("ANA");
        a.g.PermissaoFimTurno = 1;
        // The fake Z writes the status while it runs, as the cases need, and then returns its
        // answer. It holds c by reference, so it is valid only within this turn of the loop and is
        // replaced in the next one.
        console.ecf.ReducaoZ = [this, &c](Contexto& ctx, const QString&) {
            ctx.status->mostrar(QString::fromUtf8(c.estado));
            return QString::fromLatin1(c.resposta);
        };
        // The answer is given again for each case, since every click asks the question anew.
        a.msg.responder(Resposta::Sim);
        console.mnfimDia_Click();
        EXPECT_EQ(a.status.texto(), QString::fromUtf8(c.painel));
    }
}

TEST_F(Comandos, FimDoTurnoSemSupervisorRecusa) {
    a.g.PermissaoFimTurno = 1;
    a.msg.responder(Resposta::Sim);
    console.mnfimDia_Click();
    // The first box is the question and the second the refusal, so the name is checked only after
    // the user has confirmed.
    ASSERT_EQ(a.msg.caixas.size(), 2);
    EXPECT_EQ(a.msg.caixas[1], supervisorObrigatorio());
    EXPECT_TRUE(driver.isEmpty());
}

// ---- sale ----

TEST_F(Comandos, VendaNFCeRecusaTurnoFechadoOuDeOutroDia) {
    // A closed turn and a turn of another day give the user the same box. EstadoTurno and the
    // status text tell them apart: 0 with "Caixa Fechado", and 2 with "Realizar Fechamento de
    // Turno".
    const Caixa recusa{a.g.TituloSistema, QStringLiteral("Turno Fechado ou Pendente de Fechamento"), Icone::Critico,
                       Botoes::Ok, 1};
    console.mnvendaitem_Click();
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{recusa});
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_EQ(a.status.historico.value(0), "Caixa Fechado");

    // A turn opened yesterday is still open but no longer valid for selling, so the sale window
    // must stay shut until it is closed.
    abrirTurno(hoje().addDays(-1));
    console.mnvendaitem_Click();
    EXPECT_EQ(a.msg.caixas.size(), 2);
    EXPECT_EQ(a.g.EstadoTurno, 2);
    EXPECT_TRUE(a.status.historico.contains("Realizar Fechamento de Turno"));
    EXPECT_FALSE(janelas.chamadas.contains("frmVendaItem"));
}

// The description the sale's product list gives for `codigo`, as the item road reads it: the
// scan, then the whole row the item writer reads.
QString descricaoNaVendaComandos(CursoresForm2& f, qint64 codigo) {
    // The order matters: completar works on the product that localizar has just found, and the ||
    // skips it after a miss. The text returned for a miss makes the comparison in the test fail
    // with a readable value.
    if (f.produtosVenda.localizar(f.BD, codigo) != ProdutosVenda::Resultado::Achou ||
        f.produtosVenda.completar(f.BD) != ProdutosVenda::Resultado::Achou)
        return QStringLiteral("(não encontrado)");
    return f.BD.texto(QStringLiteral("DESCRICAO"));
}

TEST_F(Comandos, VendaComTurnoAbertoAbreSobreOsProdutosLocais) {
    abrirTurno(hoje());
    executarSql("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO) VALUES (789, 'CAFE', 9.5)");
    // Set to 1, the value the card administration leaves behind, to show that opening a sale
    // resets it to 0.
    a.g.SolicitacaoADM = 1;
    console.mnvendaitem_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_EQ(janelas.chamadas, QStringList{"frmVendaItem"});
    EXPECT_EQ(a.g.EstadoTurno, 1);
    // The whole sequence is compared, the repeated text included, so an added, missing or
    // reordered status message fails here.
    EXPECT_EQ(a.status.historico, (QStringList{"Caixa Aberto", "Caixa Aberto", "OK"}));
    EXPECT_EQ(a.g.SolicitacaoADM, 0);
    // 1 marks the product search as coming from the sale. The product query window sets 3 in the
    // same global.
    EXPECT_EQ(a.g.OrigemPesquisaProduto, 1);
    EXPECT_EQ(descricaoNaVendaComandos(a.form2, 789), "CAFE");
}

TEST_F(Comandos, VendaEmImpressoraFiscalNaoConsultaOTurno) {
    // No turn is opened here. With this printer the sale opens all the same, and EstadoTurno keeps
    // the 0 that makes an NFC-e sale refuse.
    a.g.TecnologiaECF = QStringLiteral("BEMATECH");
    console.mnvendaitem_Click();
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_EQ(janelas.chamadas, QStringList{"frmVendaItem"});
}

TEST_F(Comandos, VendaSemDireitoEAutorizacaoRecusadaNaoAbre) {
    // The turn is opened so that the missing right is the one thing that can stop the sale.
    abrirTurno(hoje());
    a.g.ControleAcesso = 1;
    a.g.PermissaoVenda = 0;
    console.mnvendaitem_Click();
    EXPECT_EQ(janelas.chamadas, QStringList{"Frm_Login:bVenda_Lumivo"});
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(Comandos, VendaEmRedeComServidorForaUsaOsProdutosLocais) {
    abrirTurno(hoje());
    executarSql("INSERT INTO PRODUTOS (CODIGO, DESCRICAO) VALUES (1, 'ARROZ')");
    a.g.ModoRede = true;
    a.g.IPServidor = QString(); // no address: the ping cannot answer, and no packet leaves
    a.g.StatusServidor = -1;
    // The cursor starts on a source built with an explicit connection type. The comparison after
    // the click is with the plain local source, which the sale must have left in place.
    a.form2.BD.apontar(FonteDados::local(a.pasta.caminho(), TipoConexao::LocalODBC));
    console.mnvendaitem_Click();
    // The order is part of the check: the console shows OFF-LINE first and opens the sale window
    // afterwards, so being offline does not prevent selling.
    EXPECT_EQ(janelas.chamadas, (QStringList{"Txt_Rede=OFF-LINE", "frmVendaItem"}));
    EXPECT_EQ(a.form2.BD.fonte(), FonteDados::local(a.pasta.caminho()));
    EXPECT_EQ(a.g.SQL_Texto, "SELECT * FROM PRODUTOS");
    EXPECT_EQ(descricaoNaVendaComandos(a.form2, 1), "ARROZ");
}

TEST_F(Comandos, VendaEmRedeComServidorNoArUsaOsProdutosDoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    QSqlQuery q(servidor.banco());
    // The department is needed because the product rows carry only its number: DEP 3 must come
    // back as the name "MERCEARIA".
    ASSERT_TRUE(q.exec("INSERT INTO Tb_Departamento (ID_Departamento, Departamento) VALUES (3, 'MERCEARIA')"));
    // Code 10 is inserted before code 5, and both are looked up below, so finding a product must
    // not depend on the order of insertion.
    ASSERT_TRUE(q.exec("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, DEP) VALUES (10, 'FEIJAO', 3)"));
    ASSERT_TRUE(q.exec("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, DEP) VALUES (5, 'MILHO', 3)"));
    abrirTurno(hoje());
    a.g.ModoRede = true;
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    a.g.StatusServidor = 0;
    a.g.ServidorBD = servidor.config();

    console.mnvendaitem_Click();
    EXPECT_EQ(janelas.chamadas, QStringList{"frmVendaItem"});
    EXPECT_TRUE(a.form2.BD.fonte().ehServidor());
    EXPECT_EQ(descricaoNaVendaComandos(a.form2, 5), "MILHO");
    // This reads the row that the lookup of code 5 left current, so it has to stay before the
    // lookup of code 10.
    EXPECT_EQ(a.form2.BD.texto("Departamento"), "MERCEARIA");
    EXPECT_EQ(descricaoNaVendaComandos(a.form2, 10), "FEIJAO");
    // Both product cursors must read from the same server. If only one were moved, the sale would
    // mix local and server data.
    EXPECT_EQ(a.form2.Ado_produtoRede.fonte(), a.form2.BD.fonte());
}

// ---- float and withdrawal ----

TEST_F(Comandos, FundoESangriaSoComCupomFechado) {
    // The meaning of the receipt state depends on the technology. State 1 is closed for BEMATECH
    // and DARUMA, 0 is also closed for DARUMA, and 2 is open for both. State 5 on NFC-e counts as
    // not closed.
    struct Caso {
        const char* tecnologia;
        int estado;
        bool fechado;
    };
    const Caso casos[] = {{"BEMATECH", 1, true}, {"BEMATECH", 2, false}, {"NFC-e", 5, false},
                          {"DARUMA", 0, true},   {"DARUMA", 1, true},    {"DARUMA", 2, false}};
    for (const Caso& c : casos) {
        // Both commands must follow the same rule, so the six cases run twice, twelve passes in
        // all.
        for (const bool fundo : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.tecnologia << " " << c.estado << (fundo ? " fundo" : " sangria"));
            a.g.TecnologiaECF = QString::fromLatin1(c.tecnologia);
            estadoCupom = c.estado;
            // The lists belong to the fixture and live through all the passes. Without clearing
            // them, the exact comparisons below would see boxes and windows of earlier passes.
            a.msg.caixas.clear();
            janelas.chamadas.clear();
            console.executar(fundo ? "mnu_FundodeCaixa" : "mnu_Sangria");
            if (c.fechado) {
                EXPECT_TRUE(a.msg.caixas.isEmpty());
                EXPECT_EQ(janelas.chamadas, QStringList{fundo ? "frmSuprimento" : "frmSangria"});
            } else {
                EXPECT_EQ(a.msg.caixas, QList<Caixa>{cupomAberto()});
                EXPECT_TRUE(janelas.chamadas.isEmpty());
            }
        }
    }
}

TEST_F(Comandos, FundoESangriaPedemSeusDireitos) {
    // Turning access control on is enough to make both commands ask, each for a right of its own.
    // Neither authorization is given, so no window follows the two requests.
    a.g.ControleAcesso = 1;
    console.mnu_FundodeCaixa_Click();
    console.mnu_Sangria_Click();
    EXPECT_EQ(janelas.chamadas, (QStringList{"Frm_Login:bFundoCaixa", "Frm_Login:bSangria"}));
    EXPECT_TRUE(driver.isEmpty()); // refused before the receipt is even looked at
}

// ---- cancellations ----

TEST_F(Comandos, CancelaUltimoCupomConfirmaEReconheceOSucessoDeCadaTecnologia) {
    // Success is read from a different place for each technology: DARUMA from the answer "1",
    // BEMATECH from RetornoECF equal to 1 whatever the answer says, the others from the answer
    // "OK". The last rows try the wrong source: "OK" with a result of 0 fails on BEMATECH, and a
    // result of 1 with an empty answer fails on YANCO.
    struct Caso {
        const char* tecnologia;
        const char* resposta;
        int retornoECF;
        bool sucesso;
    };
    const Caso casos[] = {
        {"NFC-e", "OK", 0, true},     {"NFC-e", "Erro", 0, false}, {"DARUMA", "1", 0, true},
        {"DARUMA", "0", 0, false},    {"DARUMA", "-27", 0, false}, {"BEMATECH", "", 1, true},
        {"BEMATECH", "", 0, false},   {"YANCO", "OK", 0, true},    {"NCR", "Impressora não responde", 0, false},
        {"YANCO", "", 1, false},      {"BEMATECH", "OK", 1, true},  {"BEMATECH", "OK", 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tecnologia << " [" << c.resposta << "]");
        a.g.TecnologiaECF = QString::fromLatin1(c.tecnologia);
        // Set before the click because the fake driver only returns a text. For BEMATECH this
        // global is the result that the command goes on to read.
        a.g.RetornoECF = c.retornoECF;
        resposta = QString::fromUtf8(c.resposta);
        driver.clear();
        janelas.chamadas.clear();
        a.msg.caixas.clear();
        // The question defaults to No, so without this answer the driver would not be called in
        // the case.
        a.msg.responder(Resposta::Sim);
        console.mnCanUltCupom_Click();
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_EQ(a.msg.caixas[0], (Caixa{"Pergunta", "Deseja realmente cancelar o último cupom ?", Icone::Critico,
                                         Botoes::SimNao, 2}));
        EXPECT_EQ(driver, QStringList{"CancelaUltimoCupom"});
        // After a success the sale screen is cleared first and the receipt heading started next. A
        // failure must leave the screen as it is, since the receipt still stands.
        EXPECT_EQ(janelas.chamadas,
                  (c.sucesso ? QStringList{"frmVendaItem_LimpaTela", "IniciaCupomTela"} : QStringList{}));
        // The status shows just "OK" or "Erro": the raw answers "-27" and "Impressora não
        // responde" both end as "Erro".
        EXPECT_EQ(a.status.texto(), c.sucesso ? "OK" : "Erro");
    }
}

TEST_F(Comandos, CancelaUltimoCupomRecusadoNaoCancela) {
    console.mnCanUltCupom_Click(); // default answer: No
    EXPECT_TRUE(driver.isEmpty());

    // This step answers Yes but lacks the right, and the login is refused, so the driver stays
    // untouched although the user confirmed.
    a.g.ControleAcesso = 1;
    a.g.PermissaoCancelamento = 0;
    a.msg.responder(Resposta::Sim);
    console.mnCanUltCupom_Click();
    EXPECT_EQ(janelas.chamadas, QStringList{"Frm_Login:bCancelamento"});
    EXPECT_TRUE(driver.isEmpty());

    // The same click with the authorization granted reaches the driver, so the login was the only
    // thing that stopped the previous one.
    janelas.autorizar = true;
    a.msg.responder(Resposta::Sim);
    console.mnCanUltCupom_Click();
    EXPECT_EQ(driver, QStringList{"CancelaUltimoCupom"});
}

TEST_F(Comandos, InutilizarNFCeConfirmaEPedeODireitoDeCancelamento) {
    // The same shape of box as for cancelling the last receipt, with No as the default, so the
    // number range is not voided by a stray Enter.
    const Caixa pergunta{"Pergunta", "Deseja realmente inutilizar numeração de NFC-e ?", Icone::Critico,
                         Botoes::SimNao, 2};
    console.mnu_Operacoes_Inutilizar_Click();
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{pergunta});
    EXPECT_TRUE(janelas.chamadas.isEmpty());

    // There is no right of its own for this operation: the request names bCancelamento, the one
    // that the cancellation of the last receipt uses.
    a.g.ControleAcesso = 1;
    a.msg.responder(Resposta::Sim);
    console.mnu_Operacoes_Inutilizar_Click();
    EXPECT_EQ(janelas.chamadas, QStringList{"Frm_Login:bCancelamento"});

    a.g.PermissaoCancelamento = 1;
    a.msg.responder(Resposta::Sim);
    console.mnu_Operacoes_Inutilizar_Click();
    // Only the last entry is compared, because the list still holds the login request of the step
    // before.
    EXPECT_EQ(janelas.chamadas.last(), "Frm_Inutilizar_NFCe");
}

// Each technology's own answer for a cancelled receipt clears the screen: Daruma's library
// result 1, "OK" elsewhere; a refusal, or no receipt to cancel (empty), leaves it.
TEST_F(Comandos, CancelaCupomAtualLimpaATelaNoSucessoDeCadaTecnologia) {
    // Unlike the cancellation of the last receipt, a refusal shows the driver's raw answer here:
    // DARUMA's "-27" stays "-27", while its "1" becomes "OK". The text "OK" is no success for
    // DARUMA, nor is "1" for YANCO.
    struct Caso {
        const char* tecnologia;
        const char* resposta;
        bool sucesso;
        const char* status;
    };
    const Caso casos[] = {
        {"NFC-e", "OK", true, "OK"},      {"NFC-e", "ERRO", false, "ERRO"},  {"DARUMA", "1", true, "OK"},
        {"DARUMA", "0", false, "0"},      {"DARUMA", "-27", false, "-27"},   {"DARUMA", "", false, ""},
        {"DARUMA", "OK", false, "OK"},    {"BEMATECH", "OK", true, "OK"},    {"BEMATECH", "", false, ""},
        {"YANCO", "OK", true, "OK"},      {"YANCO", "1", false, "1"},        {"NCR", "OK", true, "OK"},
        {"NCR", "Erro", false, "Erro"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tecnologia << " [" << c.resposta << "]");
        a.g.TecnologiaECF = QString::fromLatin1(c.tecnologia);
        resposta = QString::fromUtf8(c.resposta);
        driver.clear();
        janelas.chamadas.clear();
        a.msg.caixas.clear();
        // The status history is emptied with the other lists, so each case starts without the
        // messages of the one before.
        a.status.historico.clear();
        console.mnCancCupomAtual_Click();
        EXPECT_EQ(driver, QStringList{"CancelaCupomAtual"});
        EXPECT_EQ(janelas.chamadas,
                  (c.sucesso ? QStringList{"frmVendaItem_LimpaTela", "IniciaCupomTela"} : QStringList{}));
        EXPECT_TRUE(a.msg.caixas.isEmpty()); // no confirmation
        // QByteArray makes this a comparison of the text, where two char pointers would compare
        // addresses. The status text is not compared for a BEMATECH refusal; for that case the
        // driver call, the untouched screen and the missing box are the checks.
        if (c.sucesso || QByteArray(c.tecnologia) != "BEMATECH") {
            EXPECT_EQ(a.status.texto(), QString::fromUtf8(c.status));
        }
    }
}

// ---- drawer, X reading, card administration ----

TEST_F(Comandos, GavetaRecusaComCupomEmAndamento) {
    // The drawer goes by the CupomAberto flag of the sale, while the float, withdrawal and X
    // reading tests set the receipt state of the printer.
    a.g.CupomAberto = true;
    console.mnAbreGaveta_Click();
    EXPECT_EQ(a.msg.caixas, (QList<Caixa>{Caixa{a.g.TituloSistema,
                                                "Gaveta não pode ser aberta em operação de venda iniciada. \n"
                                                "Favor finalizar cupom.",
                                                Icone::Nenhum, Botoes::Ok, 1}}));
    EXPECT_TRUE(driver.isEmpty());

    // With the flag down the same command reaches the driver and shows its answer, so the refusal
    // hung on the flag alone.
    a.g.CupomAberto = false;
    console.mnAbreGaveta_Click();
    EXPECT_EQ(driver, QStringList{"AbreGaveta"});
    EXPECT_EQ(a.status.texto(), "OK");
}

TEST_F(Comandos, LeituraXComCupomAbertoRecusa) {
    // State 2 is an open receipt. The command must refuse before the window of the X reading is
    // opened.
    estadoCupom = 2;
    console.mnleituraX_Click();
    EXPECT_EQ(a.msg.caixas,
              (QList<Caixa>{Caixa{a.g.TituloSistema, "Cupom Fiscal Aberto !", Icone::Critico, Botoes::Ok, 1}}));
    EXPECT_TRUE(janelas.chamadas.isEmpty());

    estadoCupom = 1;
    console.mnleituraX_Click();
    EXPECT_EQ(janelas.chamadas, QStringList{"frmLeituraX"});
    // Only the last two messages are compared: the waiting text is shown and then wiped, so
    // "AGUARDE..." does not stay behind once the window has been called.
    EXPECT_EQ(a.status.historico.mid(a.status.historico.size() - 2), (QStringList{"AGUARDE...", ""}));
}

TEST_F(Comandos, FuncoesAdministrativasDoTef) {
    estadoCupom = 2;
    console.mnu_tef_gerenciador_Click();
    EXPECT_EQ(a.msg.caixas, QList<Caixa>{cupomAberto()});

    estadoCupom = 1;
    a.msg.caixas.clear();
    // The three switches hold "off" in three forms: the number 0, the text "0" and a null
    // QVariant. Each must count as disabled, or the box would not appear.
    a.g.UsaTefPadrao = 0;
    a.g.UsaTefTecBan = QStringLiteral("0");
    a.g.UsaTefHiper = QVariant();
    console.mnu_tef_gerenciador_Click();
    EXPECT_EQ(a.msg.caixas, (QList<Caixa>{Caixa{"ATENÇÃO", " TEF NÃO HABILITADO NESTE TERMINAL", Icone::Critico,
                                                Botoes::Ok, 1}}));
    EXPECT_TRUE(janelas.chamadas.isEmpty());

    // One enabled manager is enough, and the text "1" counts as on.
    a.g.UsaTefTecBan = QStringLiteral("1");
    console.executar("Cmd_Admin");
    EXPECT_EQ(janelas.chamadas, QStringList{"Frm_Tipo_Tef"});
    // Both globals are left for later steps: the last card command, and the request mark that the
    // next sale resets to 0.
    EXPECT_EQ(a.g.UltimoComandoTEF, "ADM");
    EXPECT_EQ(a.g.SolicitacaoADM, 1);
}

// ---- windows of the other subsystems ----

TEST_F(Comandos, CadaEntradaAbreSuaJanela) {
    // Pairs of control name and recorded window call. Some windows have two controls, such as
    // frmClientes from the menu and from the button, and both must lead to the same call.
    const std::pair<const char*, const char*> casos[] = {
        {"mnuConsutasCupom", "Frm_VendasECF"},
        {"mnuConsutasExtratoProd", "Frm_Extrato_Prod"},
        {"mn_Cons_Movimentacao", "Frm_Movimentacao"},
        {"mnuConsutasNF", "Frm_NF"},
        {"mnuConsutasNFCons", "Frm_Consulta_Consumidor"},
        {"Mnu_Consulta_NFS", "Frm_Conf_NF"},
        {"mnuConsutasProd", "frmMostraProdutos"},
        {"mnProdutos", "frmProdutos"},
        {"Cmd_CadProdutos", "frmProdutos"},
        {"mnu_NF_Cadastro", "Frm_Entrada"},
        {"mnu_NF_Consumidor", "Frm_NF2"},
        {"mnClientes", "frmClientes"},
        {"Cmd_CadCliente", "frmClientes"},
        {"mnParam", "frmParametro"},
        {"Cmd_Paramentros", "frmParametro"},
        {"mnu_Contador", "Frm_Contador"},
        {"mnu_Sintegra", "Frm_Sintegra"},
        {"Cmd_ChamadoON", "Frm_ChamadoON"},
        {"mnReinicio", "btAtualizaStatus_Click"},
        {"btAtualizaStatus", "btAtualizaStatus_Click"},
        {"btAtualizaSistema", "btAtualizaSistema_Click"},
        {"menu5", "Form_Unload"},
    };
    for (const auto& [controle, janela] : casos) {
        // Emptied for each pair, so the comparison also shows that a control makes exactly one
        // call.
        janelas.chamadas.clear();
        EXPECT_TRUE(console.executar(QString::fromLatin1(controle))) << controle;
        EXPECT_EQ(janelas.chamadas, QStringList{QString::fromLatin1(janela)}) << controle;
    }
    janelas.chamadas.clear();
    // A known control without a window: it returns true and opens nothing. An unknown name returns
    // false, so the result tells whether the name was recognized, not whether something opened.
    EXPECT_TRUE(console.executar("Cmd_MenuFiscal"));
    EXPECT_TRUE(janelas.chamadas.isEmpty());
    EXPECT_FALSE(console.executar("naoExiste"));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(Comandos, JanelasRecebemOQueOConsolePrepara) {
    executarSql("INSERT INTO PRODUTOS (CODIGO, DESCRICAO) VALUES (2, 'SAL')");
    // The product list reads its own pages: the sale's list is not loaded for it.
    console.mnProdutos_Click();
    EXPECT_EQ(a.g.SQL_Texto, "SELECT * FROM PRODUTOS");
    // The table holds one product, yet the count is 0: the query text is prepared for the list
    // window, but the sale's cursor has not run it.
    EXPECT_EQ(a.form2.BD.contagem(), 0);

    // Starts at the sale's value 1, so the 3 expected below can only come from this command.
    a.g.OrigemPesquisaProduto = 1;
    console.mnuConsutasProd_Click();
    EXPECT_EQ(a.g.OrigemPesquisaProduto, 3);

    // A leftover edit mark from an earlier note must be cleared before the window opens, or the
    // new note would start as an edit.
    a.g.ConsumidorEmEdicao = 1;
    console.mnu_NF_Consumidor_Click();
    EXPECT_EQ(a.g.ConsumidorEmEdicao, 0);
}

TEST_F(Comandos, ListaDeProdutosAbreSemCarregarATabela) {
    // A broken product table is the list window's business (its database box), not the end of
    // the program from the console.
    executarSql("DROP TABLE PRODUTOS");
    console.mnProdutos_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // The window call is still recorded with the table gone, which shows that the console did not
    // stop on it.
    EXPECT_EQ(janelas.chamadas, QStringList{"frmProdutos"});
}

// ---- keys, the network box, the upload timer ----

TEST_F(Comandos, TeclasF5EEsc) {
    // The return value tells whether the key was used up: F5 and Esc are, while an ordinary letter
    // returns false and is left to others.
    EXPECT_TRUE(console.Form_KeyDown(Qt::Key_F5));
    EXPECT_TRUE(console.Form_KeyDown(Qt::Key_Escape));
    EXPECT_FALSE(console.Form_KeyDown(Qt::Key_A));
    EXPECT_EQ(janelas.chamadas, (QStringList{"btAtualizaSistema_Click", "Form_Unload"}));

    // While a card receipt prints every key is dropped.
    janelas.chamadas.clear();
    // With input blocked the result is true even for the letter A: the key counts as handled, so
    // it goes no further, and neither Esc nor F5 opens its window.
    a.g.EntradaBloqueada = true;
    EXPECT_TRUE(console.Form_KeyDown(Qt::Key_Escape));
    EXPECT_TRUE(console.Form_KeyDown(Qt::Key_F5));
    EXPECT_TRUE(console.Form_KeyDown(Qt::Key_A));
    EXPECT_TRUE(janelas.chamadas.isEmpty());
}

TEST_F(Comandos, CaixaRedeSoMostraOModo) {
    // Both values are tried in turn, so the box has to follow ModoRede in each direction and
    // cannot pass by keeping its initial state.
    for (const bool rede : {true, false}) {
        a.g.ModoRede = rede;
        console.chkRede_Click();
        EXPECT_EQ(console.painel().chkRede, rede);
    }
}

TEST_F(Comandos, TemporizadorDeEnvioDisparaUmaVez) {
    for (const bool rede : {false, true}) {
        a.g.ModoRede = rede;
        console.Tmp_Baixa_Estoque.start();
        // qWaitFor keeps the event loop running, without which the timer could not fire. The timer
        // must stop itself after the first shot, and the 2000 ms are only a ceiling.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !console.Tmp_Baixa_Estoque.isActive(); }, 2000));
        EXPECT_EQ(console.Tmp_Baixa_Estoque.interval(), 100);
    }
}

// The copy waits while the window thread waits on a peer (an NFC-e being sent): the timer
// fires it after the wait, not inside it.
TEST_F(Comandos, TemporizadorDeEnvioEsperaOFimDaEsperaPorPar) {
    // Network mode is on with an empty server address and a timed-out status, so the copy that
    // finally runs finds no server to talk to.
    a.g.ModoRede = true;
    a.g.IPServidor.clear();
    a.g.StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT;
    console.Tmp_Baixa_Estoque.start();
    // The timer's interval passes three times over during the wait: a copy run then would have
    // stopped it.
    EsperaPar::executa([] { QThread::msleep(300); });
    EXPECT_TRUE(console.Tmp_Baixa_Estoque.isActive()) << "the copy ran inside the wait";
    // Back in the event loop the held copy may run, and the timer stops with it. The wait ends as
    // soon as that happens, so the 5000 ms matter only on a failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !console.Tmp_Baixa_Estoque.isActive(); }, 5000));
}

// ---- operations no control reaches ----

TEST_F(Comandos, OperacoesSemAcesso) {
    console.LeituraMemoriaFiscal(); // default: Cancel
    // value(0) returns an empty box when none was shown, so a missing question fails the
    // comparison instead of reading past the list. Button 3 is Cancel, the default that keeps the
    // long reading from starting.
    EXPECT_EQ(a.msg.caixas.value(0), (Caixa{a.g.TituloSistema,
                                           "Essa operação poderá demorar alguns minutos.\nDeseja continuar ?",
                                           Icone::Nenhum, Botoes::SimNaoCancelar, 3}));
    EXPECT_TRUE(janelas.chamadas.isEmpty());
    a.msg.responder(Resposta::Sim);
    console.LeituraMemoriaFiscal();
    EXPECT_EQ(janelas.chamadas, QStringList{"frmMemoriaFiscal"});

    console.MostraParametrosECF();
    EXPECT_EQ(a.status.texto(), "Aguarde...");
    console.MostraReducaoZ();
    // mid(1) skips the frmMemoriaFiscal call recorded above and leaves the two windows opened
    // since, in their order.
    EXPECT_EQ(janelas.chamadas.mid(1), (QStringList{"frmMostraParametros", "Frm_RZ"}));

    // The typed answer replaces the default "1" offered by the input box, and the driver receives
    // it as 3 lines.
    a.msg.digitar(QStringLiteral("3"));
    console.AvancaPapel();
    EXPECT_EQ(a.msg.entradas.value(0), (CaixaEntrada{"AVANÇA PAPEL", "Número de Linhas (1~9): ", "1"}));
    EXPECT_EQ(driver, QStringList{"AvancaPapel[3]"});

    // The register number is what the operator box offers as its default text, with its zeros
    // kept: "0002".
    a.g.NumeroCaixa = QStringLiteral("0002");
    // An empty name is refused with a box. The next call types "PEDRO" and must reach the driver,
    // so one refusal does not block a second try.
    a.msg.digitar(QStringLiteral(""));
    console.InformaOperador();
    EXPECT_EQ(a.msg.entradas.value(1), (CaixaEntrada{a.g.TituloSistema, "Nome do Operador: ", "0002"}));
    EXPECT_EQ(a.msg.caixas.last(),
              (Caixa{a.g.TituloSistema, "Nome do Operador Obrigatório", Icone::Nenhum, Botoes::Ok, 1}));
    a.msg.digitar(QStringLiteral("PEDRO"));
    console.InformaOperador();
    EXPECT_EQ(driver.last(), "IdentificaOperador[PEDRO]");
    EXPECT_EQ(a.status.texto(), "OK");

    estadoCupom = 2;
    // The count is taken first because earlier steps left boxes in the list. The open receipt must
    // add exactly one.
    const auto caixas = a.msg.caixas.size();
    console.CancelaVendaCartao();
    EXPECT_EQ(a.msg.caixas.size(), caixas + 1);
    EXPECT_EQ(a.msg.caixas.last(), cupomAberto());
    // With the receipt closed the same command opens its window.
    estadoCupom = 1;
    console.CancelaVendaCartao();
    EXPECT_EQ(janelas.chamadas.last(), "frmCancelaVendaCartao");
}

TEST_F(Comandos, PendenciaTefLeARespostaDeCadaGerenciadorLigado) {
    // Each of the three managers gets a folder pair of its own, so the pair found in the shared
    // globals at the end tells which manager was read.
    a.g.PastaReqTefPadrao = "P/REQ";
    a.g.PastaRespTefPadrao = "P/RESP";
    a.g.PastaReqTefTecBan = "T/REQ";
    a.g.PastaRespTefTecBan = "T/RESP";
    a.g.PastaReqTefHiper = "H/REQ";
    a.g.PastaRespTefHiper = "H/RESP";
    // Only the second manager is on. The switches mix numbers and text again, and the text "0"
    // must count as off like the number.
    a.g.UsaTefPadrao = 0;
    a.g.UsaTefTecBan = 1;
    a.g.UsaTefHiper = QStringLiteral("0");

    // With no transaction under way nothing is read, although a manager is enabled.
    a.g.TransacaoTEFEmCurso = 0;
    console.ResolvePendenciaTEF();
    EXPECT_TRUE(janelas.chamadas.isEmpty());

    a.g.TransacaoTEFEmCurso = 1;
    console.ResolvePendenciaTEF();
    // One enabled manager gives one reading. Its folders are copied into PastaReqTef and
    // PastaRespTef, the pair that does not name a manager.
    EXPECT_EQ(janelas.chamadas, QStringList{"Tef_Le_Resposta"});
    EXPECT_EQ(a.g.PastaReqTef, "T/REQ");
    EXPECT_EQ(a.g.PastaRespTef, "T/RESP");
}

} // namespace
} // namespace lumivo::teste
