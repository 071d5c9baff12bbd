// The service status and contingency window: the Internet through the echo probe (a real echo
// to 127.0.0.1 when up), the service at the simulator (107, 108 or silent), the two questions,
// the restoration box, the contingency record and the sale screen's network box.

#include "nfce/ContingenciaNFCe.h"
#include "nfce/ServicosSefazFixture.h"
#include "nfce/StatusNFCe.h"
#include "nfce/ui/Frm_NFCeStatus.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace lumivo;
using namespace lumivo::teste;
namespace NFCe = lumivo::Funcoes_NFCe;
using Rotulo = NFCe::StatusNFCe::Rotulo;

namespace {

// An Internet that does not answer.
class SondaSemInternet : public Mod_ICMP::Sonda {
public:
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override {
        r.status = Mod_ICMP::IP_REQ_TIMED_OUT;
        return r.status;
    }
};

class StatusNFCeTeste : public ServicosSefazTeste {
protected:
    Mod_ICMP::Sonda sondaReal;
    SondaSemInternet sondaMorta;
    QStringList rede; // what the sale screen's network box was given
    int aguarde = 0;

    void SetUp() override {
        ServicosSefazTeste::SetUp();
        executaSql(t.pasta.banco(), "INSERT INTO Tb_Configuracao_NFCe (ID_Configuracao, Tipo_Emissao) VALUES (1, 0)");
        t.g.HostTesteInternet = QStringLiteral("127.0.0.1");
        t.g.FusoHorario = QStringLiteral("-03:00");
        // The shop's clock at 10:00 in its own zone, whatever zone the test machine runs in.
        t.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0), QTimeZone(-3 * 3600)));
    }

    NFCe::TelaVendaStatus tela() {
        NFCe::TelaVendaStatus s;
        s.AguardeOn = [this] { ++aguarde; };
        s.AguardeOff = [this] { --aguarde; };
        s.visivel = [] { return true; };
        s.Txt_Rede = [this](const QString& texto, bool verde) { rede << texto + (verde ? " verde" : " vermelho"); };
        return s;
    }

    QVariant configuracao(const char* coluna) {
        QSqlQuery q(t.pasta.banco());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM Tb_Configuracao_NFCe").arg(QLatin1String(coluna))) && q.next());
        return q.value(0);
    }
};

struct CasoStatus {
    bool internet;
    const char* servico; // forced status rule, "" for 107
    int emissao;         // TipoEmissaoNFCe at load
    Resposta resposta;   // to the question, when there is one
    Rotulo sefaz;
    const char* pergunta; // second line of the question, nullptr: none
    Icone icone;
    bool restabelece;
    int emissaoFinal;
    QStringList rede;
};

TEST_F(StatusNFCeTeste, InternetServiceAndModeGiveLabelsQuestionsAndTheirEffects) {
    const Rotulo emOperacao{"SERVIÇO EM OPERAÇÃO", true};
    const Rotulo foraDoAr{"SERVIÇO FORA DO AR", false};
    const char* semInternet = "PDV sem Comunicação com Internet!";
    const char* semServico = "Servidores NFC-e fora do AR!";
    const CasoStatus casos[] = {
        {true, "", 0, Resposta::Sim, emOperacao, nullptr, Icone::Nenhum, false, 0, {}},
        {true, "", 1, Resposta::Sim, emOperacao, nullptr, Icone::Nenhum, true, 0, {"ON-LINE verde"}},
        {true, "NFeStatusServico4 * 108", 0, Resposta::Sim, foraDoAr, semServico, Icone::Nenhum, false, 1,
         {"OFF-LINE vermelho"}},
        {true, "NFeStatusServico4 * 108", 0, Resposta::Nao, foraDoAr, semServico, Icone::Nenhum, false, 0, {}},
        {true, "NFeStatusServico4 * 108", 1, Resposta::Nao, foraDoAr, semServico, Icone::Nenhum, false, 1, {}},
        {true, "NFeStatusServico4 * queda", 0, Resposta::Sim, foraDoAr, semServico, Icone::Nenhum, false, 1,
         {"OFF-LINE vermelho"}},
        {true, "NFeStatusServico4 * queda", 1, Resposta::Sim, foraDoAr, semServico, Icone::Nenhum, false, 1,
         {"OFF-LINE vermelho"}},
        {false, "", 0, Resposta::Sim, foraDoAr, semInternet, Icone::Critico, false, 1, {"OFF-LINE vermelho"}},
        {false, "", 0, Resposta::Nao, foraDoAr, semInternet, Icone::Critico, false, 0, {}},
        // Already in contingency: asked again, and Yes stamps a new contingency moment.
        {false, "", 1, Resposta::Sim, foraDoAr, semInternet, Icone::Critico, false, 1, {"OFF-LINE vermelho"}},
    };
    int n = 0;
    for (const CasoStatus& c : casos) {
        SCOPED_TRACE(::testing::Message() << "caso " << n++);
        sim.forcar(QString::fromUtf8(c.servico));
        t.msg.caixas.clear();
        rede.clear();
        t.g.DataHoraContingencia.clear();
        t.g.TipoEmissaoNFCe = c.emissao;
        executaSql(t.pasta.banco(), "UPDATE Tb_Configuracao_NFCe SET Tipo_Emissao = ?, Hora_Contingencia = NULL",
                   {c.emissao});
        t.g.StatusServidor = Mod_ICMP::IP_REQ_TIMED_OUT; // the server's last ping
        comp().DefineAmbiente(1);
        const int pedidos = sim.pedidos().size();

        NFCe::StatusNFCe s(t.ctx, c.internet ? static_cast<Mod_ICMP::Sonda&>(sondaReal) : sondaMorta, tela());
        s.Form_Load();
        EXPECT_EQ(aguarde, 0);
        EXPECT_EQ(s.Lbl_Ret_Internet(), (c.internet ? Rotulo{"CONECTADA", true} : Rotulo{"DESCONECTADA", false}));
        EXPECT_EQ(s.Lbl_Ret_Sefaz(), c.sefaz);
        EXPECT_EQ(s.Lbl_Ret_Emissao(),
                  (c.emissao ? Rotulo{"CONTINGÊNCIA OFF-LINE", false} : Rotulo{"EMISSÃO ON-LINE", true}));
        // The Internet's echo leaves the server's status alone.
        EXPECT_EQ(t.g.StatusServidor, Mod_ICMP::IP_REQ_TIMED_OUT);
        // Down Internet: the authority is not asked; up, it is asked under the terminal's environment.
        EXPECT_EQ(sim.pedidos().size(), pedidos + (c.internet ? 1 : 0));
        if (c.internet) {
            EXPECT_TRUE(sim.arquivosPedidos().last().endsWith("-hom-NFeStatusServico4.xml"));
        }

        if (c.pergunta)
            t.msg.responder(c.resposta);
        s.Cmd_Ok_Click();
        QList<Caixa> esperadas;
        if (c.pergunta)
            esperadas << Caixa{QString(),
                               "Deseja habilitar PDV para Emissão NFC-e em Contingência?\n" + QString::fromUtf8(c.pergunta),
                               c.icone, Botoes::SimNao, 2};
        if (c.restabelece)
            esperadas << Caixa{"Lumivo", "PDV Operando em Modo ON-Line\nServiços Restabelecidos!", Icone::Informacao,
                               Botoes::Ok, 1};
        EXPECT_EQ(t.msg.caixas, esperadas) << t.msg.textos().join(" | ").toStdString();
        EXPECT_EQ(t.g.TipoEmissaoNFCe, c.emissaoFinal);
        EXPECT_EQ(configuracao("Tipo_Emissao").toInt(), c.emissaoFinal);
        const bool entrou = c.pergunta && c.resposta == Resposta::Sim;
        EXPECT_EQ(configuracao("Hora_Contingencia").toString(), entrou ? QString("10:00:00") : QString());
        EXPECT_EQ(t.g.DataHoraContingencia, c.emissaoFinal == 1 && entrou ? "2026-12-16T10:00:00-03:00" : QString());
        EXPECT_EQ(rede, c.rede);
        EXPECT_EQ(s.Lbl_Ret_Emissao().texto, c.emissaoFinal ? "CONTINGÊNCIA OFF-LINE" : "EMISSÃO ON-LINE");
    }
}

// The status code decides, whatever the reason's accents or case; a component that cannot ask
// leaves the service down without a box of its own.
TEST_F(StatusNFCeTeste, ServiceStatusIsReadByItsCode) {
    Mod_ICMP::Sonda sonda;
    NFCe::StatusNFCe s(t.ctx, sonda, {});
    s.Form_Load();
    EXPECT_TRUE(s.servicoEmOperacao());
    t.g.ComponenteNFCe.reset();
    s.Form_Load();
    EXPECT_FALSE(s.servicoEmOperacao());
    EXPECT_TRUE(t.msg.caixas.isEmpty());
}

TEST_F(StatusNFCeTeste, WindowShowsTheLabelsAndLeavesOnEnter) {
    t.g.TipoEmissaoNFCe = 1;
    Frm_NFCeStatus janela(t.ctx, sondaMorta, tela());
    janela.show();
    QApplication::processEvents();
    auto* internet = janela.findChild<QLabel*>(QStringLiteral("Lbl_Ret_Internet"));
    auto* emissao = janela.findChild<QLabel*>(QStringLiteral("Lbl_Ret_Emissao"));
    ASSERT_TRUE(internet && emissao);
    EXPECT_EQ(internet->text(), "DESCONECTADA");
    EXPECT_EQ(internet->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(emissao->text(), "CONTINGÊNCIA OFF-LINE");
    EXPECT_EQ(janela.windowTitle(), " Status dos Serviços NFC-e");
    EXPECT_EQ(janela.findChild<QPushButton*>(QStringLiteral("Cmd_Ok"))->text(), "&Sair");
    // Enter on the button leaves through the exit decision, once.
    t.msg.responder(Resposta::Nao);
    QTest::keyClick(janela.findChild<QPushButton*>(QStringLiteral("Cmd_Ok")), Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    ASSERT_EQ(t.msg.caixas.size(), 1);
    EXPECT_TRUE(t.msg.caixas.first().texto.endsWith("PDV sem Comunicação com Internet!"));
}

TEST_F(StatusNFCeTeste, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS não definido";
    Mod_ICMP::Sonda sonda;
    t.g.TipoEmissaoNFCe = 1;
    Frm_NFCeStatus janela(t.ctx, sonda, tela());
    janela.show();
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_NFCeStatus.png")));
    Frm_NFCeStatus fora(t.ctx, sondaMorta, tela());
    t.g.TipoEmissaoNFCe = 0;
    fora.show();
    QApplication::processEvents();
    EXPECT_TRUE(fora.grab().save(pasta + QStringLiteral("/Frm_NFCeStatus-sem-internet.png")));
}

} // namespace
