// The customer identification window as a cashier meets it: Alt+Space on the shown NFC-e sale
// screen opens it, keys go to the top-level window and from there to the focused box, Tab moves
// through the boxes (each box's leaving runs its step), Enter saves and Esc leaves. The real
// test server and a fresh if.db; the echo to loopback is real.

#include "VendaTeste.h"
#include "base/Instalacao.h"
#include "base/Variaveis_Globais.h"
#include "device/DriverECF.h"
#include "partners/ui/Frm_Cliente_Temporario.h"
#include "sale/ui/frmVendaItem.h"
#include "support/LinhasBanco.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace lumivo::teste {
namespace {

struct JanelaClienteTeclado {
    JanelaClienteTeclado() {
        a.ctx.driverECF = &driver;
        Variaveis_Globais::InicializaVariaveis(a.g, QDate(2026, 12, 16), a.pasta.caminho(), InstalacaoConfig());
        apontaCursoresVenda(a);
        identidadeVenda(a.g, QStringLiteral("NFC-e"));
        a.g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
        a.g.VendaLiberada = 1;
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.EmitenteUF = QStringLiteral("SP");
        a.g.EmitenteCidade = QStringLiteral("SÃO PAULO");
        a.g.EmitenteCEP = QStringLiteral("01310-100");
        a.g.EmitenteCodigoUF = QStringLiteral("35");
        a.g.EmitenteCodigoMunicipio = QStringLiteral("3550308");
        executaSql(a.pasta.banco(), QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
        tela = std::make_unique<frmVendaItem>(a.ctx);
        tela->cursores().Ado_Cupom.apontar(a.pasta.local());
        tela->cursores().Ado_Item.apontar(a.pasta.local());
        tela->logica().op.ConectaBancos = [](Contexto&) { return true; };
        tela->logica().op.Carrega_Config_Componente = [](Contexto&) {};
        tela->logica().metrica() = MetricaTela::pixels(1024, 768);
        tela->logica().Form_Load();
        tela->logica().IniciaCupomTela();
        tela->logica().definirVisivel(true);
        tela->show();
        QApplication::processEvents();
    }

    // Alt+Space at the sale screen; `noDialogo` runs once the window is up and active, with its
    // keys sent to the window as the keyboard sends them. The window is closed afterwards if the
    // keys left it open, so a failing test never hangs.
    void identifica(const std::function<void(Frm_Cliente_Temporario&)>& noDialogo) {
        abriu = false;
        QTimer espera;
        QObject::connect(&espera, &QTimer::timeout, [&] {
            auto* w = qobject_cast<Frm_Cliente_Temporario*>(QApplication::activeModalWidget());
            if (!w || abriu)
                return;
            abriu = true;
            espera.stop();
            // Active, and its first box holding the focus, as a cashier finds it.
            if (QTest::qWaitForWindowActive(w) && QTest::qWaitFor([w] { return w->focusWidget() && w->focusWidget()->hasFocus(); }))
                noDialogo(*w);
            else
                ADD_FAILURE() << "the window never became active";
            if (w->isVisible()) {
                ADD_FAILURE() << "the keys left the window open";
                w->done(QDialog::Rejected);
            }
        });
        espera.start(10);
        QTest::keyClick(tela->windowHandle(), Qt::Key_Space, Qt::AltModifier);
        espera.stop();
        EXPECT_TRUE(abriu) << "Alt+Space opened no Frm_Cliente_Temporario";
    }

    static void tecla(QWidget& w, Qt::Key k) { QTest::keyClick(w.windowHandle(), k); }
    static void digita(QWidget& w, const char* texto) {
        for (const char* c = texto; *c; ++c)
            QTest::keyClick(w.windowHandle(), *c);
    }

    AmbienteTeste a;
    DriverECF driver;
    std::unique_ptr<frmVendaItem> tela;
    bool abriu = false;
};

class ClienteTemporarioJanela : public ::testing::Test {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        servidor.emplace();
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        j.emplace();
        j->a.g.ServidorBD = servidor->config();
    }
    std::optional<BancoServidor> servidor;
    std::optional<JanelaClienteTeclado> j;
};

// The document alone and Enter: letters never reach the masked box, the placeholders fill the
// customer, no row is written and the sale screen shows the lines.
TEST_F(ClienteTemporarioJanela, SoODocumentoEEnter) {
    j->identifica([](Frm_Cliente_Temporario& w) {
        EXPECT_EQ(w.windowTitle(), " Cadastro de cliente");
        EXPECT_EQ(w.Cbo_Tipo_Doc->currentText(), "CPF");
        EXPECT_TRUE(w.Cbo_Tipo_Doc->hasFocus());
        EXPECT_TRUE(w.Cmd_Gravar->isDefault());
        EXPECT_EQ(w.Msk_Cpf_Cnpj->text(), "___.___.___-__");
        EXPECT_EQ(w.Cbo_UF->currentText(), "SP");
        EXPECT_EQ(w.Cbo_Cidade->currentText(), "SÃO PAULO");
        JanelaClienteTeclado::tecla(w, Qt::Key_Tab);
        EXPECT_TRUE(w.Msk_Cpf_Cnpj->hasFocus());
        JanelaClienteTeclado::digita(w, "529x.98a22-4725");
        EXPECT_EQ(w.Msk_Cpf_Cnpj->text(), "529.982.247-25");
        JanelaClienteTeclado::tecla(w, Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
    });
    const EstadoGlobal& g = j->a.g;
    EXPECT_TRUE(j->a.msg.caixas.isEmpty()) << j->a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(g.ConsumidorDocumento, "529.982.247-25");
    EXPECT_EQ(g.ConsumidorNome, "CONSUMIDOR FINAL");
    EXPECT_EQ(g.ConsumidorNumero, "S/N");
    EXPECT_EQ(g.ConsumidorFone, "(00)0000-0000");
    EXPECT_EQ(g.ClienteSelecionado, 1);
    EXPECT_EQ(j->tela->logica().texto(QStringLiteral("lbCli2")).trimmed(), "CONSUMIDOR FINAL");
    EXPECT_EQ(j->tela->logica().texto(QStringLiteral("lbCli5")), "TELEFONE: (00)0000-0000");
    EXPECT_TRUE(linhasSql(servidor->banco(), QStringLiteral("SELECT * FROM CLIENTES")).isEmpty());
}

// Every box typed through the keyboard, Tab after Tab: upper case where the window turns letters
// up, "SN" left by the number box, the mobile's mask, the e-mail in lower case; Enter inserts the
// row and the sale gets its number.
TEST_F(ClienteTemporarioJanela, TodosOsCamposPeloTeclado) {
    j->identifica([](Frm_Cliente_Temporario& w) {
        using J = JanelaClienteTeclado;
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "52998224725");
        J::tecla(w, Qt::Key_Tab);
        EXPECT_TRUE(w.Txt_Nome_Cli->hasFocus());
        J::digita(w, "ana souza");
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "rua das flores");
        J::tecla(w, Qt::Key_Tab);
        J::tecla(w, Qt::Key_Tab); // the number left blank
        EXPECT_EQ(w.Txt_Numero_Cli->text(), "SN");
        J::tecla(w, Qt::Key_Tab); // no complement
        J::digita(w, "centro");
        J::tecla(w, Qt::Key_Tab);
        EXPECT_TRUE(w.Cbo_UF->hasFocus());
        J::digita(w, "rj"); // typing is refused in the state box
        EXPECT_EQ(w.Cbo_UF->currentText(), "SP");
        J::tecla(w, Qt::Key_Tab);
        EXPECT_TRUE(w.Cbo_Cidade->hasFocus());
        EXPECT_EQ(w.Cbo_Cidade->currentText(), "SÃO PAULO") << "the store's city, remembered";
        EXPECT_EQ(w.Cbo_Cidade->count(), 4);
        J::digita(w, "x");
        EXPECT_EQ(w.Cbo_Cidade->currentText(), "SÃO PAULO") << "three characters or more: picked, not typed";
        J::tecla(w, Qt::Key_Tab);
        EXPECT_TRUE(w.Msk_Cep->hasFocus());
        J::digita(w, "01310100");
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "1198765432");
        EXPECT_EQ(w.Msk_Telefone->text(), "(11)9876-5432");
        J::digita(w, "1");
        EXPECT_EQ(w.Msk_Telefone->text(), "(11)98765-4321");
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "ANA@Exemplo.COM");
        EXPECT_EQ(w.Txt_Email->text(), "ana@exemplo.com");
        EXPECT_EQ(w.Txt_Nome_Cli->text(), "ANA SOUZA");
        EXPECT_EQ(w.Txt_Endereco_Cli->text(), "RUA DAS FLORES");
        J::tecla(w, Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
    });
    const EstadoGlobal& g = j->a.g;
    EXPECT_TRUE(j->a.msg.caixas.isEmpty()) << j->a.msg.textos().join(u'|').toStdString();
    const QStringList r = linhasSql(servidor->banco(),
                                    QStringLiteral("SELECT ID_CODIGO, CPF, NOME, ENDERECO, Numero, Complemento, BAIRRO, "
                                                   "CIDADE, UF, CEP, Telefone, Email, Cod_Cidade FROM CLIENTES"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().section(u'|', 1).toStdString(),
              "529.982.247-25|ANA SOUZA|RUA DAS FLORES|SN|NULL|CENTRO|SÃO PAULO|SP|01.310-100|(11)98765-4321|"
              "ana@exemplo.com|3550308");
    EXPECT_EQ(g.CodigoClienteCupom, r.first().section(u'|', 0, 0).toDouble());
    EXPECT_EQ(g.ClienteCupom[2], QStringLiteral("RUA DAS FLORES SN ").leftJustified(40));
}

// Esc after typing: the sale's customer stays as the sale screen left it, empty.
TEST_F(ClienteTemporarioJanela, EscDepoisDeDigitar) {
    j->identifica([](Frm_Cliente_Temporario& w) {
        JanelaClienteTeclado::tecla(w, Qt::Key_Tab);
        JanelaClienteTeclado::digita(w, "52998224725");
        JanelaClienteTeclado::tecla(w, Qt::Key_Tab);
        JanelaClienteTeclado::digita(w, "ana");
        JanelaClienteTeclado::tecla(w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    const EstadoGlobal& g = j->a.g;
    EXPECT_TRUE(g.ConsumidorDocumento.isEmpty());
    EXPECT_TRUE(g.ConsumidorNome.isEmpty());
    EXPECT_TRUE(g.DocumentoCliente.isEmpty());
    EXPECT_EQ(g.CodigoClienteCupom, 0);
    EXPECT_TRUE(j->tela->logica().texto(QStringLiteral("lbCli1")).trimmed().isEmpty());
}

// A photograph of the window with a customer typed in (LUMIVO_TELA_CLIENTE names the file).
TEST_F(ClienteTemporarioJanela, Fotografia) {
    const QString arquivo = qEnvironmentVariable("LUMIVO_TELA_CLIENTE");
    if (arquivo.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELA_CLIENTE não definido";
    j->identifica([&arquivo](Frm_Cliente_Temporario& w) {
        using J = JanelaClienteTeclado;
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "52998224725");
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "maria aparecida dos santos");
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "avenida paulista");
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "1578");
        J::tecla(w, Qt::Key_Tab);
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "bela vista");
        J::tecla(w, Qt::Key_Tab);
        J::tecla(w, Qt::Key_Tab);
        J::tecla(w, Qt::Key_Tab);
        J::digita(w, "013101");
        QTest::qWait(150);
        EXPECT_TRUE(w.grab().save(arquivo));
        J::tecla(w, Qt::Key_Escape);
    });
}

} // namespace
} // namespace lumivo::teste
