// The network choice and the card-sale cancellation: their control states per manager flags,
// every way out that writes nothing, the requests they write to the manager simulator, and the
// windows reaching their logic by objectName.

#include "device/DriverECF.h"
#include "sale/ui/frmVendaItem.h"
#include "tef/CancelaVendaCartao.h"
#include "tef/TefInterno.h"
#include "tef/TerminalTef.h"
#include "tef/TipoTef.h"
#include "tef/ui/Frm_Tipo_Tef.h"
#include "tef/ui/frmCancelaVendaCartao.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// Common ground for the window tests: a terminal with every manager enabled, a known request
// number and the client timer switch recorded. A test then narrows the flags it cares about before
// Form_Load, and checks at the end what was written, shown or switched.
struct Janelas : TerminalTef {
    Janelas() {
        habilitaTodos();
        // The counter starts at a known 41, so a test can tell whether a number was used up. A
        // request carries it as 0000000041, and a completed cancellation leaves 42 behind.
        parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
        // Keeps the last state asked of the timer, not a history: a switch on followed by a switch
        // off reads as false again.
        temporizadores.Tmp_Tef = [this](bool b) { tef = b; };
        // Boxes recorded while the terminal was being set up must not count, because the tests
        // compare the whole list of boxes or its exact size.
        a.msg.caixas.clear();
    }
    // Whatever a request could have left: the work copy, and a file in any request folder.
    QStringList escritos() const {
        // Gives one entry per trace found, "copia" for the work copy and "folder/name" for a
        // request file, so a failed check can print what was left. Response folders are not looked
        // at.
        QStringList r;
        if (QFileInfo::exists(a.amb.caminhoWindows(QStringLiteral("intpos.001"))))
            r << QStringLiteral("copia");
        // A request folder that does not exist gives an empty list, so it counts as nothing
        // written.
        for (const char* p : {kReqPadrao, kReqTecBan, kReqHiper})
            for (const QString& e : QDir(raiz(p)).entryList(QDir::Files))
                r << QLatin1String(p) + u'/' + e;
        return r;
    }
    // False at the end of a test means that the timer was not switched on, or was switched off
    // again.
    bool tef = false;
};

TEST(TipoTef, OpcoesSeguemAsFlagsDosGerenciadores) {
    // The flags come as QVariant and the rows mix their types on purpose: text "1" and number 1
    // both enable an option, while "0", 0 and an empty QVariant all disable it. In the third row
    // padrao is the number 1, tecban the number 0 and hiper has no value, so only the first option
    // is enabled.
    const struct {
        QVariant padrao, tecban, hiper;
        bool redes, opcTecban, opcHiper;
    } casos[] = {
        {QStringLiteral("1"), 1, QStringLiteral("1"), true, true, true},
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), false, true, false},
        {1, 0, QVariant(), true, false, false},
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), false, false, true},
    };
    for (const auto& c : casos) {
        // Each row gets its own terminal. The constructor has just enabled every manager, so all
        // three flags are overwritten before Form_Load.
        Janelas t;
        t.a.g.UsaTefPadrao = c.padrao;
        t.a.g.UsaTefTecBan = c.tecban;
        t.a.g.UsaTefHiper = c.hiper;
        TipoTef tipo(t.a.ctx);
        tipo.Form_Load();
        Frm_Tipo_Tef janela(tipo);
        EXPECT_EQ(janela.findChild<QRadioButton*>(QStringLiteral("Opt_Redes"))->isEnabled(), c.redes);
        EXPECT_EQ(janela.findChild<QRadioButton*>(QStringLiteral("Opt_TecBan"))->isEnabled(), c.opcTecban);
        EXPECT_EQ(janela.findChild<QRadioButton*>(QStringLiteral("Opt_HiperCard"))->isEnabled(), c.opcHiper);
        for (QRadioButton* r : janela.findChildren<QRadioButton*>())
            EXPECT_FALSE(r->isChecked()) << "no option is chosen when the window shows";
        // A disabled option cannot be chosen, even by the logic.
        tipo.escolhe(TipoTef::Opcao::Opt_TecBan);
        // Works in both directions: with TecBan enabled the choice must take effect, and with it
        // disabled opcao() must stay on something else. In the third row c.opcTecban is false, so
        // the comparison with Opt_TecBan has to be false too.
        EXPECT_EQ(tipo.opcao() == TipoTef::Opcao::Opt_TecBan, c.opcTecban);
    }
}

TEST(TipoTef, JanelaComSeusTextosEFontes) {
    Janelas t;
    TipoTef tipo(t.a.ctx);
    tipo.Form_Load();
    Frm_Tipo_Tef janela(tipo);
    EXPECT_EQ(janela.windowTitle(), "Selecione Rede");
    // Title and button texts are compared with their ampersands, since Qt takes the keyboard
    // shortcut from the letter that follows one. Changing a text here can therefore change a
    // shortcut.
    EXPECT_EQ(janela.findChild<QGroupBox*>(QStringLiteral("Frm_Redes"))->title(), "&Redes");
    EXPECT_EQ(janela.Opt_Redes->text(), "&VISA/REDECARD/AMEX");
    EXPECT_EQ(janela.Opt_TecBan->text(), "&TECBAN");
    EXPECT_EQ(janela.Opt_HiperCard->text(), "&HIPERCARD");
    EXPECT_EQ(janela.Cmd_Redes_Ok->text(), "&OK");
    EXPECT_EQ(janela.Cmd_Redes_Fechar->text(), "&Fechar");
    // The window is 18 point bold italic, and Qt hands a parent's font down to its children. The
    // upright option and the small OK button thus show that the controls set fonts of their own
    // instead of inheriting.
    EXPECT_TRUE(janela.font().bold() && janela.font().italic());
    EXPECT_EQ(janela.font().pointSizeF(), 18);
    EXPECT_TRUE(janela.Opt_Redes->font().bold());
    EXPECT_FALSE(janela.Opt_Redes->font().italic());
    // 8.25 has an exact binary representation, so plain equality is fine for this floating-point
    // size.
    EXPECT_EQ(janela.Cmd_Redes_Ok->font().pointSizeF(), 8.25);
}

TEST(TipoTef, SemGerenciadorFechaComACaixaENadaEscreve) {
    Janelas t;
    // The loop goes over pointers so that the assignment reaches the terminal's own flags and not
    // copies of them.
    for (QVariant* f : {&t.a.g.UsaTefPadrao, &t.a.g.UsaTefTecBan, &t.a.g.UsaTefHiper})
        *f = QStringLiteral("0");
    // Starts at 1 so that the 0 expected at the end proves a reset.
    t.a.g.PagamentoTEF = 1;
    TipoTef tipo(t.a.ctx);
    tipo.Form_Load();
    Frm_Tipo_Tef janela(tipo);
    janela.show();
    // The window closes by way of the event loop and not inside show(), so the test has to process
    // events until it disappears, for at most 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !janela.isVisible(); }, 5000));
    // Stops the test on a wrong count, because indexing an empty list below would be invalid.
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0], (Caixa{"Lumivo PDV", "TEF não habilitado neste terminal.\r\nEscolha outra forma de pagamento...!",
                                        Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(t.a.g.PagamentoTEF, 0);
    EXPECT_TRUE(t.escritos().isEmpty());
}

TEST(TipoTef, OkSemOpcaoEFecharNadaEscrevem) {
    Janelas t;
    // A manager still counted active from an earlier activation, its folders in use.
    t.a.g.GerenciadorTEFAtivo = QStringLiteral("1");
    // Puts the terminal on the folders of the padrao manager, so that the empty folder names
    // expected after closing are a real change.
    t.usaPadrao();
    t.a.g.PagamentoTEF = 1;
    TipoTef tipo(t.a.ctx);
    tipo.Form_Load();
    tipo.Cmd_Redes_Ok_Click();
    // OK without a choice must change nothing: the window stays open, PagamentoTEF stays 1 and the
    // request number stays 41, so the operator can still choose.
    EXPECT_FALSE(tipo.fechada()) << "the window stays";
    EXPECT_TRUE(t.escritos().isEmpty());
    EXPECT_EQ(t.a.g.PagamentoTEF, 1);
    EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), "41");

    // A network is chosen before closing to show that Fechar drops the choice and does not act on
    // it.
    tipo.escolhe(TipoTef::Opcao::Opt_Redes);
    tipo.Cmd_Redes_Fechar_Click();
    EXPECT_TRUE(tipo.fechada());
    EXPECT_TRUE(t.a.g.PastaReqTef.isEmpty());
    EXPECT_TRUE(t.a.g.PastaRespTef.isEmpty());
    EXPECT_EQ(t.a.g.PagamentoTEF, 0) << "a later 05 is never registered without a card transaction";
    EXPECT_TRUE(t.escritos().isEmpty());
    EXPECT_FALSE(t.tef);
}

TEST(TipoTef, TecBanInativoMostraSuaCaixaESemRequisicao) {
    Janelas t;
    // No simulator is started in this test, so the activation goes unanswered and has to give up
    // at this limit.
    t.parametro(Tef::ParametroLimiteAtivacao, QStringLiteral("400")); // no manager runs
    t.a.g.PagamentoTEF = 1;
    TipoTef tipo(t.a.ctx);
    tipo.Form_Load();
    tipo.escolhe(TipoTef::Opcao::Opt_TecBan);
    tipo.Cmd_Redes_Ok_Click();
    EXPECT_TRUE(tipo.fechada());
    // The mode is set although the activation failed, so ModoTEF alone does not tell that a
    // manager is active.
    EXPECT_EQ(t.a.g.ModoTEF, "TECBAN");
    EXPECT_EQ(t.textos(), QStringList{"O Gerencial Padrão TecBan se encontra INATIVO !"});
    // Only the activation request lies there: no card sale.
    EXPECT_EQ(campoTef(lerArquivo(QDir(t.raiz(TerminalTef::kReqTecBan)).filePath(QStringLiteral("intpos.001"))),
                       "000-000"),
              "ATV");
    // The activation request does not use up a transaction number. escritos() is no help in this
    // test, because the ATV file is expected to be in the folder.
    EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), "41");
    EXPECT_FALSE(t.tef);
    EXPECT_EQ(t.a.g.PagamentoTEF, 0);
}

TEST(TipoTef, OkDeCadaRedeAtivaEEscreveAVendaOuOAdm) {
    // The first three rows are sales, one per network, and the last is an administrative request
    // through the padrao manager. "antes" is the value put into ModoTEF beforehand: the HiperCard
    // path is expected to leave the mode untouched, while the others overwrite it.
    const struct {
        TipoTef::Opcao opcao;
        const char* gerente;
        bool adm;
        const char* modo;
    } casos[] = {
        {TipoTef::Opcao::Opt_Redes, "padrao", false, "PADRAO"},
        {TipoTef::Opcao::Opt_TecBan, "tecban", false, "TECBAN"},
        {TipoTef::Opcao::Opt_HiperCard, "hiper", false, "antes"},
        {TipoTef::Opcao::Opt_Redes, "padrao", true, "PADRAO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gerente);
        Janelas t;
        t.cenario("padrao ativo sim\nhiper ativo sim\n");
        t.inicia(QStringLiteral("padrao,tecban,hiper"));
        t.a.g.ModoTEF = QStringLiteral("antes");
        t.a.g.ValorTEFCentavos = QStringLiteral("2450");
        // PagamentoTEF and SolicitacaoADM are set as opposites, and this pair decides between the
        // two commands: 1 and 0 lead to CRT, 0 and 1 lead to ADM.
        t.a.g.PagamentoTEF = c.adm ? 0 : 1;
        t.a.g.SolicitacaoADM = c.adm ? 1 : 0;
        TipoTef tipo(t.a.ctx);
        tipo.Form_Load();
        tipo.escolhe(c.opcao);
        tipo.Cmd_Redes_Ok_Click();
        EXPECT_TRUE(tipo.fechada());
        EXPECT_EQ(t.a.g.ModoTEF, c.modo);
        const QString g = QLatin1String(c.gerente);
        const QString comando = c.adm ? QStringLiteral("ADM") : QStringLiteral("CRT");
        // The simulator handles requests in its own time, so the test polls for the command. It
        // must stop on failure, since last() below needs at least one request.
        ASSERT_TRUE(espera([&] { return t.comandos(g).contains(comando); })) << t.comandos(g).join(u',').toStdString();
        const QByteArray req = t.requisicao(t.requisicoes(g).last());
        EXPECT_EQ(campoTef(req, "001-000"), "0000000041");
        // A sale carries the amount in cents, 2450 for 24.50, and an administrative request
        // carries none. An empty QByteArray equals a null one, so this check does not separate a
        // missing field from an empty one.
        EXPECT_EQ(campoTef(req, "003-000"), c.adm ? QByteArray() : QByteArray("2450"));
        EXPECT_TRUE(t.tef);
        // Unlike the ways out without a transaction, a sent sale keeps PagamentoTEF at 1.
        EXPECT_EQ(t.a.g.PagamentoTEF, c.adm ? 0 : 1);
    }
}

// ---- the card-sale cancellation ----

struct Cancelamento : Janelas {
    // Fills in a complete, acceptable cancellation, so that each refusal case can spoil a single
    // thing and be sure that this is what was refused.
    Cancelamento() {
        c.txtValor = QStringLiteral("2450");
        c.Cmb_Rede = QStringLiteral("REDECARD");
        c.txtDOC = QStringLiteral("123456");
        c.txtData = QStringLiteral("15022024");
        c.txtHora = QStringLiteral("134501");
        // Replaces the authorisation dialog: it notes which right was asked for and answers
        // through AutorizacaoConcedida, the way the logic reads the result. The lambda holds this
        // object's address, so a Cancelamento must not be copied or moved.
        c.Frm_Login_Autorizacao = [this](const QString& direito) {
            pedidos << direito;
            a.g.AutorizacaoConcedida = concede ? 1 : 0;
        };
    }
    // Built on the context of the base class, which is complete by the time this member is
    // initialised.
    CancelaVendaCartao c{a.ctx};
    QStringList pedidos;
    // Authorisation is denied unless a test sets this to true before cmdOK_Click.
    bool concede = false;
};

TEST(CancelaVendaCartao, EntradaRecusadaNadaEscreve) {
    // Several inputs have the right length and still must be refused: 31022024 has eight digits
    // but names 31 February, 246000 has six digits but no such hour or minute, and "13:45:" has
    // six characters that are not all digits. The document number with a line break matters
    // because the request holds one field per line, so the break would start another field, here
    // an early 999-999. A null caixa means a refusal without any message box.
    const struct {
        const char* nome;
        std::function<void(Cancelamento&)> muda;
        const char* caixa;
    } casos[] = {
        {"letras no valor", [](Cancelamento& t) { t.c.txtValor = QStringLiteral("24a0"); },
         "Valor da Compra inválido: informe o valor somente com números, sem ponto decimal."},
        {"valor com vírgula", [](Cancelamento& t) { t.c.txtValor = QStringLiteral("24,50"); },
         "Valor da Compra inválido: informe o valor somente com números, sem ponto decimal."},
        {"valor vazio", [](Cancelamento& t) { t.c.txtValor.clear(); },
         "Valor da Compra inválido: informe o valor somente com números, sem ponto decimal."},
        {"rede em branco", [](Cancelamento& t) { t.c.Cmb_Rede = QStringLiteral(" "); },
         "Nome da Rede inválido: escolha uma rede da lista."},
        {"rede fora da lista", [](Cancelamento& t) { t.c.Cmb_Rede = QStringLiteral("CIELO"); },
         "Nome da Rede inválido: escolha uma rede da lista."},
        {"linha a mais no documento",
         [](Cancelamento& t) { t.c.txtDOC = QStringLiteral("1\r\n999-999 = 0"); }, "Número do DOC inválido."},
        {"data 31022024", [](Cancelamento& t) { t.c.txtData = QStringLiteral("31022024"); },
         "Data da Transação inválida: informe DDMMAAAA."},
        {"data curta", [](Cancelamento& t) { t.c.txtData = QStringLiteral("1502202"); },
         "Data da Transação inválida: informe DDMMAAAA."},
        {"hora 246000", [](Cancelamento& t) { t.c.txtHora = QStringLiteral("246000"); },
         "Hora da Transação inválida: informe HHMMSS."},
        {"hora com separadores", [](Cancelamento& t) { t.c.txtHora = QStringLiteral("13:45:"); },
         "Hora da Transação inválida: informe HHMMSS."},
        {"sem o direito de cancelar",
         [](Cancelamento& t) {
             // With access control on and the permission at 0, the logic has to ask for
             // authorisation, which this fixture denies by default.
             t.a.g.ControleAcesso = 1;
             t.a.g.PermissaoCancelamento = 0;
         },
         nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cancelamento t;
        caso.muda(t);
        t.c.cmdOK_Click();
        EXPECT_FALSE(t.c.fechada());
        // The whole list is compared, so one wrong field must give exactly one message and the
        // denied authorisation none.
        EXPECT_EQ(t.textos(), caso.caixa ? QStringList{QString::fromUtf8(caso.caixa)} : QStringList());
        EXPECT_TRUE(t.escritos().isEmpty()) << t.escritos().join(u' ').toStdString();
        EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), "41");
        EXPECT_FALSE(t.tef);
        // Only the case about the missing right may reach the authorisation step, and it asks
        // once.
        EXPECT_EQ(t.pedidos, caso.caixa ? QStringList() : QStringList{"bCancelamento"});
    }
}

TEST(CancelaVendaCartao, EscreveOCncNaPastaDaRede) {
    // REDECARD and visanet share the padrao manager, while TECBAN has its own. The lower-case
    // visanet shows that the name is accepted in any case and written in capitals, and its row
    // also takes the route through a granted authorisation.
    const struct {
        const char* rede;
        const char* gerente;
        bool controle;
    } casos[] = {{"REDECARD", "padrao", false}, {"visanet", "padrao", true}, {"TECBAN", "tecban", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.rede);
        Cancelamento t;
        t.cenario("padrao ativo sim\ntecban ativo sim\n");
        t.inicia(QStringLiteral("padrao,tecban"));
        // An old acknowledgement of the dial-up manager goes first, whatever the network.
        gravaArquivo(QDir(t.raiz(TerminalTef::kRespPadrao)).filePath(QStringLiteral("INTPOS.STS")),
                     "000-000 = CRT\r\n999-999 = 0\r\n");
        t.c.Cmb_Rede = QLatin1String(caso.rede);
        t.a.g.ControleAcesso = caso.controle ? 1 : 0;
        // Has an effect only in the row with access control. In the other two the list of
        // requested rights must stay empty.
        t.concede = true;
        t.c.cmdOK_Click();

        EXPECT_TRUE(t.c.fechada());
        EXPECT_TRUE(t.textos().isEmpty()) << t.textos().join(u'|').toStdString();
        EXPECT_EQ(t.pedidos, caso.controle ? QStringList{"bCancelamento"} : QStringList());
        const QString g = QLatin1String(caso.gerente);
        // Polls until the simulator has received the cancellation, and stops the test otherwise,
        // because the last request is read next.
        ASSERT_TRUE(espera([&] { return t.comandos(g).contains(QStringLiteral("CNC")); }));
        const QString rede = QString::fromLatin1(caso.rede).toUpper();
        // The comparison is byte for byte, so it fixes the field order, the CRLF between lines and
        // the lack of a line end after 999-999. The amount stays in cents, and date and time go
        // out as typed, without separators.
        const QByteArray esperado = "000-000 = CNC\r\n001-000 = 0000000041\r\n003-000 = 2450\r\n010-000 = " +
                                    rede.toLatin1() +
                                    "\r\n012-000 = 123456\r\n022-000 = 15022024\r\n023-000 = 134501\r\n999-999 = 0";
        EXPECT_EQ(t.requisicao(t.requisicoes(g).last()), esperado);
        EXPECT_EQ(lerArquivo(t.a.amb.caminhoWindows(QStringLiteral("intpos.001"))), esperado) << "the work copy stays";
        // Checked for TECBAN only: there the old file lies in the folder of a manager that takes
        // no part in the exchange. In the padrao rows the same folder serves the exchange itself,
        // so a file there need not be the old one.
        if (g == QLatin1String("tecban")) {
            EXPECT_FALSE(QFileInfo::exists(QDir(t.raiz(TerminalTef::kRespPadrao)).filePath(QStringLiteral("INTPOS.STS"))));
        }
        // The request went out with 41 and the counter has moved to 42, so the next request gets a
        // number of its own.
        EXPECT_EQ(t.valorParametro(QStringLiteral("ID_TEF")), "42");
        EXPECT_TRUE(t.tef);
    }
}

TEST(CancelaVendaCartao, JanelaLevaOQueSeDigitouALogica) {
    Janelas t;
    CancelaVendaCartao c(t.a.ctx);
    frmCancelaVendaCartao janela(c);
    EXPECT_EQ(janela.windowTitle(), "Cancela Venda Cartão");
    QStringList rotulos;
    // Only labels placed directly on the window are collected, in the order of its child list. The
    // expected texts therefore fix that order as well, including one label with no text.
    for (const QLabel* l : janela.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        rotulos << l->text();
    EXPECT_EQ(rotulos, (QStringList{"Valor da Compra:", " Sem ponto Decimal", "Nome da Rede:", "", "Número do DOC:",
                                    "Conforme Documento", "Data da Transação:", "(DDMMAAAA)", "Hora da Transação:",
                                    "(HHMMSS)"}));
    EXPECT_EQ(janela.cmdOK->text(), "&OK");
    EXPECT_EQ(janela.cmdCancelar->text(), "&Cancelar");
    auto* rede = janela.findChild<QComboBox*>(QStringLiteral("Cmb_Rede"));
    ASSERT_NE(rede, nullptr);
    // The box starts on a single blank that is not one of its items. The logic refuses this value,
    // so a network has to be chosen deliberately.
    EXPECT_EQ(rede->currentText(), " ");
    QStringList itens;
    for (int i = 0; i < rede->count(); ++i)
        itens << rede->itemText(i);
    EXPECT_EQ(itens, (QStringList{"AMEX", "REDECARD", "VISANET", "TECBAN"}));
    janela.show();
    // The letter is typed on purpose: the field lets it through, and the refusal must come from
    // the logic after OK.
    QTest::keyClicks(janela.findChild<QLineEdit*>(QStringLiteral("txtValor")), QStringLiteral("12a0"));
    QTest::keyClicks(janela.findChild<QLineEdit*>(QStringLiteral("txtDOC")), QStringLiteral("77"));
    QTest::keyClicks(janela.findChild<QLineEdit*>(QStringLiteral("txtData")), QStringLiteral("01012024"));
    QTest::keyClicks(janela.findChild<QLineEdit*>(QStringLiteral("txtHora")), QStringLiteral("101010"));
    // Index 1 is REDECARD in the item list checked above.
    rede->setCurrentIndex(1);
    QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    EXPECT_EQ(c.txtValor, "12a0");
    EXPECT_EQ(c.Cmb_Rede, "REDECARD");
    EXPECT_EQ(c.txtDOC, "77");
    EXPECT_EQ(c.txtData, "01012024");
    EXPECT_EQ(c.txtHora, "101010");
    // value(0) gives an empty text when no box was shown, so the check fails without reading past
    // the list. The 23 characters compared end just before the last letter of "inválido".
    EXPECT_EQ(t.textos().value(0).left(23), "Valor da Compra inválid");
    EXPECT_TRUE(janela.isVisible()) << "refused input keeps the window";
    QTest::mouseClick(janela.findChild<QPushButton*>(QStringLiteral("cmdCancelar")), Qt::LeftButton);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(t.escritos().isEmpty());
}

TEST(TipoTef, JanelaEscolheEFechaPelosControles) {
    Janelas t;
    t.a.g.PagamentoTEF = 1;
    TipoTef tipo(t.a.ctx);
    tipo.Form_Load();
    Frm_Tipo_Tef janela(tipo);
    janela.show();
    // Lets the window finish showing and lay out its controls, since the click position below
    // depends on the button's real height.
    QApplication::processEvents();
    // A radio button reacts only around its indicator and text, so the click goes 8 pixels from
    // the left edge at half height, where the indicator is, and not to the centre of the control.
    QTest::mouseClick(janela.Opt_HiperCard, Qt::LeftButton, {}, QPoint(8, janela.Opt_HiperCard->height() / 2));
    EXPECT_EQ(tipo.opcao(), TipoTef::Opcao::Opt_HiperCard);
    // Esc is "&Fechar".
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(tipo.fechada());
    // Escape must have the full effect of closing without a transaction, resetting the payment as
    // well as hiding the window.
    EXPECT_EQ(t.a.g.PagamentoTEF, 0);
    EXPECT_TRUE(t.a.g.PastaReqTef.isEmpty());
}

// The sale screen's QTimers follow the timer model the TEF client switches, and their ticks reach
// the client: a real 2-second tick clears an acknowledged exchange and stops its timer.
TEST(TemporizadoresVenda, QTimersSeguemOModeloESeusTicksChegamAoCliente) {
    Janelas t;
    // The driver is declared before the screen and so outlives it, which matters because the
    // context and the screen's load both work with it.
    DriverECF driver;
    t.a.ctx.driverECF = &driver;
    frmVendaItem tela(t.a.ctx);
    // Reports a successful connection without making one, so that Form_Load can run to its end in
    // the test.
    tela.logica().op.ConectaBancos = [](Contexto&) { return true; };
    tela.logica().Form_Load();
    // Form_Load must publish both pointers in the context. The test stops here if it did not,
    // because the first is dereferenced below.
    ASSERT_NE(t.a.ctx.temporizadoresTef, nullptr);
    ASSERT_NE(t.a.ctx.telaVendaTef, nullptr);
    // The driver was created with no wiring from the test, so these three callbacks must come from
    // the screen's load.
    EXPECT_TRUE(driver.Frm_Tipo_Tef && driver.Solicita_CHQ && driver.Tmp_Tef);
    // Intervals are in milliseconds. Loading the screen sets them but must leave all three timers
    // stopped.
    EXPECT_EQ(tela.Tmp_Tef.interval(), 3000);
    EXPECT_EQ(tela.Tmp_Checa_Retorno.interval(), 2000);
    EXPECT_EQ(tela.Tmp_Gerenciador.interval(), 1000);
    EXPECT_FALSE(tela.Tmp_Tef.isActive() || tela.Tmp_Checa_Retorno.isActive() || tela.Tmp_Gerenciador.isActive());

    // One call through the driver has to show up in both places, the real QTimer and the model's
    // flag.
    driver.Tmp_Tef();
    EXPECT_TRUE(tela.Tmp_Tef.isActive());
    EXPECT_TRUE(tela.logica().timers().Tmp_Tef);
    // The console's load stops them.
    tela.logica().DesativaTimersTef();
    EXPECT_FALSE(tela.Tmp_Tef.isActive());

    // The check started after answer 41 of the dial-up manager, which then acknowledged its CNF.
    t.usaPadrao();
    t.a.g.IdentificacaoRespostaTEF = QStringLiteral("0000000041");
    // Switched on through the context, as the client does it, and the effect is then read on the
    // screen's own QTimer.
    t.a.ctx.temporizadoresTef->Tmp_Checa_Retorno(true);
    Tef::Tmp_Checa_Retorno_Timer(t.a.ctx); // nothing yet: the timer goes on
    EXPECT_TRUE(tela.Tmp_Checa_Retorno.isActive());
    // The answer and the acknowledgement carry the same number as IdentificacaoRespostaTEF, so the
    // files belong to the exchange being checked.
    gravaArquivo(QDir(t.raiz(TerminalTef::kRespPadrao)).filePath(QStringLiteral("INTPOS.001")),
                 "000-000 = CRT\r\n001-000 = 0000000041\r\n999-999 = 0\r\n");
    gravaArquivo(QDir(t.raiz(TerminalTef::kRespPadrao)).filePath(QStringLiteral("INTPOS.STS")),
                 "000-000 = CNF\r\n001-000 = 0000000041\r\n999-999 = 0\r\n");
    // Tmp_Checa_Retorno(true) above came from the screen's switch, which notes nothing: note it as
    // the TEF routines do.
    Tef::interno::notaTratada(t.a.ctx, QStringLiteral("41"));
    // This time the tick is not called by hand: waiting runs the event loop, and the 2-second
    // QTimer has to reach the client by itself. The 15 seconds leave room for several ticks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tela.Tmp_Checa_Retorno.isActive(); }, 15000));
    // Both files must be gone, since the exchange they belong to is finished.
    EXPECT_FALSE(QFileInfo::exists(QDir(t.raiz(TerminalTef::kRespPadrao)).filePath(QStringLiteral("INTPOS.001"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(t.raiz(TerminalTef::kRespPadrao)).filePath(QStringLiteral("INTPOS.STS"))));
}

// Pictures of both windows for scripts/screenshot-tef.sh (under Xvfb at 1024x768).
TEST(TelasTef, Fotografias) {
    // The pictures are made only on request. The folder named by the variable must already exist,
    // because saving does not create it and would fail the check.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    Janelas t;
    // One manager is turned off so that the picture shows a disabled option next to enabled ones.
    t.a.g.UsaTefHiper = QStringLiteral("0");
    TipoTef tipo(t.a.ctx);
    tipo.Form_Load();
    Frm_Tipo_Tef rede(tipo);
    rede.show();
    // Gives the event loop time to show and paint the window before it is captured.
    QTest::qWait(100);
    // Chosen only after the window is up, as no option is selected when it opens.
    rede.Opt_Redes->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(rede.grab().save(pasta + QStringLiteral("/Frm_Tipo_Tef.png")));
    rede.hide();

    // Here the logic is filled before the window is built on it, the reverse of the typing test
    // above. The network is left as it starts.
    CancelaVendaCartao c(t.a.ctx);
    c.txtValor = QStringLiteral("2450");
    c.txtDOC = QStringLiteral("123456");
    c.txtData = QStringLiteral("15022024");
    c.txtHora = QStringLiteral("134501");
    frmCancelaVendaCartao cancela(c);
    cancela.show();
    QTest::qWait(100);
    EXPECT_TRUE(cancela.grab().save(pasta + QStringLiteral("/frmCancelaVendaCartao.png")));
}

} // namespace
