// The console's status panel follows the device: the receipt a recovery left open, once the sale
// screen closed it; the paper after the Z that ran it low; the Yanco roll while and after it
// prints. Real printer stand-ins (the Bematech library, the Yanco simulator on a pseudo-terminal)
// and the console's own window, driven by keys sent to it as a keyboard does.

#include "ParPty.h"
#include "Simuladores.h"

#include "base/Arq_INI.h"
#include "base/Instalacao.h"
#include "base/Variaveis_Globais.h"
#include "console/ConsoleTeste.h"
#include "console/ui/Form2.h"
#include "device/ImpressoraBiblioteca.h"
#include "device/PortaSerial.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"
#include "support/LinhasBanco.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace lumivo::teste {
namespace {

// The console's windows recorded; the sale screen runs what the test gives it while it is up.
class JanelasPainel : public JanelasRoteiro {
public:
    using JanelasRoteiro::JanelasRoteiro;
    std::function<void()> venda;
    void frmVendaItem() override {
        JanelasRoteiro::frmVendaItem();
        if (venda)
            venda();
    }
};

// The console window over the test's context, its cursors on the fresh if.db, shown and active.
struct ConsoleNaTela {
    explicit ConsoleNaTela(AmbienteTeste& a) : janelas(a.g) {
        // Its activation neither initialises the printer nor asks the server: the test does.
        a.g.ECFInicializado = 1;
        a.g.ContabilidadeVerificada = 1;
        form = std::make_unique<Form2>(a.ctx);
        form->console().definirJanelas(&janelas);
        CursoresForm2& c = form->cursores();
        for (Cursor* cursor : {&c.Ado_Parametros, &c.BD, &c.BD_Geral, &c.BD_Geral1, &c.BD_Prod, &c.BD_Est, &c.Ado_Totais,
                               &c.Ado_NFCe})
            cursor->apontar(a.pasta.local());
        Ativacao& at = form->ativacao();
        at.op.Cadastra_ECF = [](Contexto&) {};
        at.op.Calcula_MD5 = [](Contexto&) { return true; };
    }
    ~ConsoleNaTela() { form.reset(); }

    void mostrar() {
        form->show();
        // No window manager hands a display's keyboard to a new window: it asks for it.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Tab until the control has the focus, then Space: a keyboard user's press of a button.
    void aperta(const char* nome) {
        QWindow* w = form->windowHandle();
        for (int i = 0; i < 60 && !(QApplication::focusWidget() &&
                                    QApplication::focusWidget()->objectName() == QLatin1String(nome));
             ++i)
            QTest::keyClick(w, Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget()) << nome;
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(nome));
        QTest::keyClick(w, Qt::Key_Space);
    }
    // The window's picture, when the screenshot script names a folder for it.
    void foto(const char* nome) {
        const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_CONSOLE");
        if (!pasta.isEmpty()) {
            EXPECT_TRUE(form->grab().save(pasta + u'/' + QLatin1String(nome)));
        }
    }
    QString caixa(const char* nome) const {
        const auto* c = form->findChild<QLineEdit*>(QLatin1String(nome));
        return c ? c->text() : QStringLiteral("<sem %1>").arg(QLatin1String(nome));
    }

    JanelasPainel janelas;
    std::unique_ptr<Form2> form;
};

class PainelBematech : public ImpressoraBiblioteca {
protected:
    PainelBematech() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        usarBematech();
        EstadoGlobal& g = a.g;
        g.PortaECF = 1;
        g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        g.NomeSupervisor = QStringLiteral("SUPER");
        g.PermissaoFimTurno = 1;
        tela = std::make_unique<ConsoleNaTela>(a);
        // The sale screen puts back the receipt the rows hold.
        tela->form->ativacao().op.RecuperaNFCe = [](Contexto&) { return true; };
    }
    void TearDown() override { tela.reset(); }

    std::unique_ptr<ConsoleNaTela> tela;
};

// A receipt an earlier run left open shows "Aberto"; the sale screen closes it, and the console
// it returns to shows "Fechado". The Z then runs the roll low: the panel says so.
TEST_F(PainelBematech, CupomRecuperadoFechadoEPapelAposAReducao) {
    ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
    ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
    ASSERT_TRUE(tela->form->ativacao().InicializaImpressora()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(a.msg.textos(), QStringList{"NFC-e Recuperada!"});
    EXPECT_EQ(tela->caixa("txtStatusCupom"), "Aberto");
    EXPECT_EQ(tela->caixa("txtSensorPapel"), "Com Papel");

    tela->janelas.venda = [this] {
        ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
        ASSERT_EQ(bema->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000001250"), 1);
        ASSERT_EQ(bema->Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
    };
    tela->mostrar();
    tela->aperta("Cmd_Vendas");
    ASSERT_TRUE(tela->janelas.chamadas.contains(QStringLiteral("frmVendaItem"))) << tela->form->texto().toStdString();
    EXPECT_EQ(tela->caixa("txtStatusCupom"), "Fechado");
    EXPECT_EQ(a.g.EstadoCupom, 1);

    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nPoucoPapel=1\n"));
    a.msg.caixas.clear();
    a.msg.responder(Resposta::Sim);
    tela->aperta("Cmd_FimDia");
    ASSERT_FALSE(a.msg.caixas.isEmpty());
    EXPECT_EQ(a.msg.caixas[0].texto, "Deseja realmente executar o fim do turno ?");
    EXPECT_TRUE(bobina("BemaFI32").contains(QStringLiteral("REDUÇÃO Z")));
    EXPECT_EQ(tela->caixa("txtSensorPapel"), "Pouco Papel");
    EXPECT_EQ(tela->caixa("txtStatusCupom"), "Fechado");
    tela->foto("console-painel-bematech.png");
}

// A box the sale screen opens brings the console forward while a receipt is open: the panel says
// "Aberto". After the Z the status box says the day is closed, not a bare "OK".
TEST_F(PainelBematech, CupomDaVendaAbertoEDiaFechadoAposAReducao) {
    ASSERT_TRUE(tela->form->ativacao().InicializaImpressora()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(tela->caixa("txtStatusCupom"), "Fechado");
    tela->mostrar();
    QString naVenda;
    tela->janelas.venda = [this, &naVenda] {
        ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
        ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
        a.g.CupomAberto = true; // as the sale screen leaves it
        QWidget caixa;
        caixa.show();
        caixa.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&caixa));
        tela->form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela->form.get()));
        naVenda = tela->caixa("txtStatusCupom");
        tela->foto("console-painel-venda.png");
        ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
        ASSERT_EQ(bema->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000001250"), 1);
        ASSERT_EQ(bema->Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
        a.g.CupomAberto = false;
    };
    tela->aperta("Cmd_Vendas");
    EXPECT_EQ(naVenda, "Aberto");
    EXPECT_EQ(tela->caixa("txtStatusCupom"), "Fechado");

    a.msg.responder(Resposta::Sim);
    tela->aperta("Cmd_FimDia");
    EXPECT_TRUE(bobina("BemaFI32").contains(QStringLiteral("REDUÇÃO Z")));
    EXPECT_EQ(tela->form->texto(), "Caixa Fechado") << a.msg.textos().join(u'|').toStdString();
    tela->foto("console-painel-dia-fechado.png");
}

// A report the printer was silent through the close of, in a run that then ended: the next
// start, with the printer answering, closes it, records it and says so.
TEST_F(PainelBematech, RelatorioDeixadoAbertoFechadoNaPartida) {
    ASSERT_TRUE(Comandos_Impressora::AbreRelatorioGerencial(a.ctx, QStringLiteral("01"), QStringLiteral("RELATORIO")));
    configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\nDesligada=1\n"));
    PAF::FechaRelatorioGerencial(a.ctx, true);
    Funcoes_Genericas::LiberaConsoleImpressao(a.ctx);
    EXPECT_EQ(contaLinhas(a.pasta.banco(), QStringLiteral("Tb_NFiscal")), 0);

    configurar();
    a.msg.caixas.clear();
    ASSERT_TRUE(tela->form->ativacao().InicializaImpressora()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(a.msg.textos(),
              QStringList{"O relatório gerencial que ficou aberto quando a impressora não respondeu foi fechado agora."});
    EXPECT_EQ(linhasSql(a.pasta.banco(), QStringLiteral("SELECT Denominacao FROM Tb_NFiscal")), QStringList{"RG"});
    EXPECT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1) << "the printer takes a receipt again";
}

// The Yanco simulator on a pseudo-terminal that lumivo.ini names for COM1.
class PainelYanco : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(par.ok()) << par.erro().toStdString();
        Variaveis_Globais::InicializaVariaveis(a.g, a.relogio.hoje(), a.amb.pastaPrograma, InstalacaoConfig());
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.TecnologiaECF = QStringLiteral("YANCO");
        a.g.PortaECF = 1;
        a.g.NumeroSerieECF = QStringLiteral("YA0000000000000042");
        a.g.NomeSupervisor = QStringLiteral("SUPER");
        a.g.PermissaoFimTurno = 1;
        a.ctx.MSComm1 = &porta;
        a.ctx.driverECF = &driver;
        sim = std::make_unique<pares::SimuladorYanco>(memoria.path());
        ASSERT_TRUE(sim->conectar(par.ladoSimulador()));
        ASSERT_TRUE(Arq_INI::gravar(InstalacaoConfig::arquivo(a.amb.pastaPrograma), QStringLiteral("PORTAS"),
                                    QStringLiteral("COM1"), par.ladoPrograma()));
        tela = std::make_unique<ConsoleNaTela>(a);
    }
    void TearDown() override {
        tela.reset();
        porta.desconectar();
        if (sim)
            sim->desconectar();
    }
    void falhas(const QString& texto) {
        QFile f(QDir(memoria.path()).filePath(QStringLiteral("Yanco-ecf.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[Falhas]\n").toUtf8() + texto.toUtf8());
    }
    QString bobina() const {
        QFile f(QDir(memoria.path()).filePath(QStringLiteral("Yanco-bobina.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    AmbienteTeste a;
    pares::ParPty par;
    QTemporaryDir memoria;
    std::unique_ptr<pares::SimuladorBase> sim;
    PortaSerial porta;
    DriverECF driver;
    std::unique_ptr<ConsoleNaTela> tela;
};

// A printer with paper shows "Com Papel" from the start and after it printed the Z; once the roll
// runs out, the next operation leaves "SEM PAPEL".
TEST_F(PainelYanco, PapelAntesDuranteEDepoisDeImprimir) {
    ASSERT_TRUE(tela->form->ativacao().InicializaImpressora()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(tela->caixa("txtSensorPapel"), "Com Papel");
    EXPECT_EQ(tela->caixa("txtStatusCupom"), "Fechado");

    tela->mostrar();
    a.msg.responder(Resposta::Sim);
    tela->aperta("Cmd_FimDia");
    EXPECT_TRUE(bobina().contains(QStringLiteral("REDUÇÃO Z"))) << tela->form->texto().toStdString();
    EXPECT_EQ(tela->caixa("txtSensorPapel"), "Com Papel");

    falhas(QStringLiteral("SemPapel=1\n"));
    tela->aperta("Cmd_InicioDia");
    EXPECT_EQ(tela->caixa("txtSensorPapel"), "SEM PAPEL");
    tela->foto("console-painel-yanco.png");
}

} // namespace
} // namespace lumivo::teste
