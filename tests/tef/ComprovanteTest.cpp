// Card receipts on a real printer stand-in with the dial-up manager simulator answering: an
// approved card sale is registered, closed, printed twice in a linked receipt, recorded and
// confirmed; a printer that stops or refuses a step is asked about, and every way out leaves the
// input free, the console and the sale screen usable, and never a CNF after a refused step.

#include "device/Comandos_Impressora.h"
#include "device/DispositivosVenda.h"
#include "fiscalops/OperacoesFiscais.h"
#include "tef/TefInterno.h"
#include "tef/TerminalTef.h"

#include <EcfVirtual.h>

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;

// The message service with a look at every box before the script answers it.
class MensagensComGancho : public Mensagens {
public:
    explicit MensagensComGancho(MensagensRoteiro& r) : m_r(r) {}
    Resposta mostrar(const Caixa& c) override {
        if (antes)
            antes(c);
        return m_r.mostrar(c);
    }
    std::optional<QString> entrada(const CaixaEntrada& c) override { return m_r.entrada(c); }
    std::function<void(const Caixa&)> antes;

private:
    MensagensRoteiro& m_r;
};

const QByteArray kLinhaLonga(60, 'X');

// A receipt of 24,50 (two items) on a Bematech or Daruma stand-in, paid by card through the
// dial-up manager; the console and the sale screen as recorded hooks.
struct CartaoNaImpressora : TerminalTef {
    explicit CartaoNaImpressora(bool bematech = true, bool vende = true)
        : disp(bematech, QStringLiteral("Forma2=Cheque\nForma3=Cartao;1\n")), nome(bematech ? "BemaFI32" : "Daruma32"),
          ganchos(a.msg) {
        preparaVenda(a, bematech ? QStringLiteral("BEMATECH") : QStringLiteral("DARUMA"));
        EXPECT_TRUE(disp.preparar(a));
        if (vende) {
            EXPECT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "10,000", "2,00", "20,00", "01", "0"), "OK");
            EXPECT_EQ(CI::VendeItem(a.ctx, "2", "FEIJAO", "3,000", "1,50", "4,50", "02", "0"), "OK");
        }
        a.g.ModeloECF = QStringLiteral("MP-4000 TH FI");

        habilitaTodos();
        a.g.UsaTefTecBan = 0;
        a.g.UsaTefHiper = 0;
        DriverECF& d = *a.ctx.driverECF;
        d.BlockInput = [this](bool b) { bloqueado = b; };
        d.habilitaConsole = [this](bool b) { console << b; };
        d.travaMenusConsole = [this](bool b) { menusTravados = b; };
        a.ctx.telaVendaTef = &tela;
        tela.habilitaBotoes = [this](bool b) { botoes << b; };
        tela.mostraAguarde = [this](bool b) {
            if (b && desligaAposPrimeiroPar && impresso().contains(QStringLiteral("COMPROVANTE LINHA 1"))) {
                desligaAposPrimeiroPar = false;
                desliga();
            }
        };
        tela.IniciaCupomTela = [this] { eventos << QStringLiteral("IniciaCupomTela"); };
        a.ctx.msg = &ganchos;
        ganchos.antes = [this](const Caixa& c) {
            bloqueadoNaCaixa << bloqueado;
            if (c.botoes == Botoes::SimNao && religaNaPergunta > 0 && --religaNaPergunta == 0)
                liga();
        };
        a.msg.caixas.clear();
    }

    // The manager's answer to the card sale: three receipt lines (one of 60 columns) with a
    // message between them, as a file the simulator answers with.
    void cenarioCartao(const QByteArray& extra = {}) {
        const QByteArray resposta = "000-000 = CRT\r\n001-000 = 0000000041\r\n002-000 = 000000\r\n003-000 = 2450\r\n"
                                    "009-000 = 0\r\n010-000 = REDECARD\r\n012-000 = 123456\r\n027-000 = FIN41\r\n"
                                    "028-000 = 3\r\n029-001 = \"COMPROVANTE LINHA 1\"\r\n"
                                    "030-000 = TRANSACAO APROVADA\r\n029-002 = \"" +
                                    kLinhaLonga + "\"\r\n029-003 = \"REDE: REDECARD\"\r\n999-999 = 0\r\n";
        const QString arq = QDir(logs.path()).filePath(QStringLiteral("resposta-crt.001"));
        gravaArquivo(arq, resposta);
        cenario("padrao CRT arquivo:" + arq.toUtf8() + "\n" + extra);
        inicia(QStringLiteral("padrao"));
    }

    void desliga() { disp.configurar(QStringLiteral("[Falhas]\nDesligada=1\n")); }
    void liga() { disp.configurar({}); }
    void falhas(const QString& f) { disp.configurar(QStringLiteral("[Falhas]\n") + f + QLatin1Char('\n')); }

    QString impresso() { return disp.impresso(); }
    QStringList linhasImpressas() { return impresso().split(QLatin1Char('\n')); }
    QStringList documentos() {
        QStringList r;
        for (const QVariantMap& m :
             linhasVenda(a.pasta.banco(), QStringLiteral("SELECT Denominacao FROM Tb_NFiscal ORDER BY ID")))
            r << m.value(QStringLiteral("DENOMINACAO")).toString();
        return r;
    }
    int pagamentos() { return contaLinhas(a.pasta.banco(), QStringLiteral("Tb_FinalizadoraXCupom")); }
    ecfvirtual::EstadoCupom cupom() const {
        ecfvirtual::Configuracao cfg;
        cfg.pasta = disp.pasta();
        cfg.nome = QLatin1String(nome);
        return ecfvirtual::EcfVirtual(cfg).status().cupom;
    }
    // The commands the dial-up manager took, in order.
    QStringList comandos() const {
        QStringList r;
        for (const QString& n : requisicoes(QStringLiteral("padrao")))
            r << n.section(u'-', 2, 2).section(u'.', 0, 0);
        return r;
    }

    // After every way out: input free, console and sale screen usable.
    void confereLiberado() {
        EXPECT_FALSE(bloqueado);
        EXPECT_FALSE(a.g.EntradaBloqueada);
        EXPECT_EQ(a.g.ImprimindoComprovanteTEF, 0);
        EXPECT_FALSE(menusTravados);
        ASSERT_FALSE(console.isEmpty());
        EXPECT_TRUE(console.last());
        ASSERT_FALSE(botoes.isEmpty());
        EXPECT_TRUE(botoes.last());
        EXPECT_FALSE(bloqueadoNaCaixa.contains(true)) << "every box is shown with input free";
    }

    BibliotecaVenda disp;
    const char* nome;
    MensagensComGancho ganchos;
    TelaVendaTef tela;
    bool bloqueado = false, menusTravados = false, desligaAposPrimeiroPar = false;
    int religaNaPergunta = 0;
    QList<bool> console, botoes, bloqueadoNaCaixa;
};

// One copy of the card receipt as the journal shows it: 48-column pairs (the long line cut).
QStringList copia() {
    return {QStringLiteral("COMPROVANTE LINHA 1"), QString::fromLatin1(kLinhaLonga.left(48)),
            QStringLiteral("REDE: REDECARD"), QString()};
}

TEST(Comprovante, CartaoAprovadoImprimeDuasViasNoVinculadoEConfirma) {
    for (bool bematech : {true, false}) {
        SCOPED_TRACE(bematech ? "Bematech" : "Daruma");
        CartaoNaImpressora t(bematech);
        t.cenarioCartao();
        t.pagaCartaoDiscado();
        Tef::Le_Resposta(t.a.ctx);

        ASSERT_TRUE(t.esperaRequisicoes(QStringLiteral("padrao"), 3));
        EXPECT_EQ(t.comandos(), (QStringList{"ATV", "CRT", "CNF"}));
        EXPECT_EQ(t.pagamentos(), 1);
        EXPECT_EQ(t.documentos(), QStringList{"CC"});
        EXPECT_EQ(t.cupom(), ecfvirtual::EstadoCupom::Fechado);
        EXPECT_EQ(lerArquivo(t.a.amb.caminhoWindows(QStringLiteral("IMPRIME.TXT"))),
                  "COMPROVANTE LINHA 1\r\n" + kLinhaLonga + "\r\nREDE: REDECARD\r\n");

        // Two copies of the pairs, six blank lines and the cut between them (the Daruma stand-in
        // has no cutter), then the end of the linked receipt.
        const QStringList linhas = t.linhasImpressas();
        const qsizetype i = linhas.indexOf(QStringLiteral("COMPROVANTE LINHA 1"));
        ASSERT_GE(i, 0) << t.impresso().toStdString();
        QStringList esperado = copia();
        for (int k = 0; k < 12; ++k)
            esperado << QString();
        if (bematech)
            esperado << QStringLiteral("- - - - - - - - - - corte - - - - - - - - - -");
        esperado << copia();
        EXPECT_EQ(linhas.mid(i, esperado.size()), esperado) << t.impresso().toStdString();
        EXPECT_TRUE(linhas.value(i + esperado.size()).startsWith(QStringLiteral("-----")));
        EXPECT_EQ(t.impresso().count(QStringLiteral("COMPROVANTE LINHA 1")), 2);

        EXPECT_TRUE(t.textos().isEmpty()) << t.textos().join(u'|').toStdString();
        EXPECT_EQ(t.a.g.FalhaImpressaoTEF, "0");
        EXPECT_TRUE(t.eventos.contains(QStringLiteral("IniciaCupomTela")));
        EXPECT_TRUE(QFileInfo::exists(t.a.amb.caminhoWindows(QStringLiteral("TEF_Log\\intpos.001"))));
        t.confereLiberado();
    }
}

// Each stop injected before the registration, the close or during the copies, answered "Sim"
// (with the printer back) or "Não".
TEST(Comprovante, TabelaDeFalhas) {
    using ecfvirtual::EstadoCupom;
    struct Caso {
        const char* nome;
        QString falhas;          // injected before the answer is decided
        bool desligaNaCopia;     // the printer goes off after the first pair
        QList<Resposta> respostas;
        int religaNaPergunta;    // the printer answers again at this question (0: never)
        QString pergunta;        // title and first line of the first question
        int pagamentos;          // payment rows (-1: left to the receipt cancellation)
        QStringList documentos;
        bool confirma;           // CNF (else NCN)
        std::optional<EstadoCupom> cupom; // closed also when cancelled
    };
    const QString comunicacao = QStringLiteral("Problemas de Comunicação|Impressora não responde");
    const QString erroFecha = QStringLiteral("Problemas de Comunicação|Erro de comunicação com a Impressora Fiscal");
    const QString atencao = QStringLiteral("Atenção|Impressora não responde.");
    const QList<Caso> casos = {
        {"desligada antes do registro, Sim", "Desligada=1", false, {Resposta::Sim}, 1, comunicacao, 1, {"CC"}, true,
         EstadoCupom::Fechado},
        {"desligada antes do registro, Não", "Desligada=1", false, {Resposta::Nao}, 0, comunicacao, 0, {}, false,
         EstadoCupom::Totalizado},
        {"pagamento recusado, Sim", "Bematech_FI_EfetuaFormaPagamento=0,1", false, {Resposta::Sim}, 0, comunicacao, 1,
         {"CC"}, true, EstadoCupom::Fechado},
        {"pagamento recusado, Não", "Bematech_FI_EfetuaFormaPagamento=0", false, {Resposta::Nao}, 0, comunicacao, 0,
         {}, false, EstadoCupom::Totalizado},
        {"fechamento recusado, Sim", "Bematech_FI_TerminaFechamentoCupom=0,1", false, {Resposta::Sim}, 0, erroFecha, 1,
         {"CC"}, true, EstadoCupom::Fechado},
        {"fechamento recusado, Não", "Bematech_FI_TerminaFechamentoCupom=0", false, {Resposta::Nao}, 0, erroFecha, -1,
         {}, false, EstadoCupom::Fechado},
        {"desligada numa via, Sim", {}, true, {Resposta::Sim}, 1, atencao, 1, {"RG"}, true, EstadoCupom::Fechado},
        {"desligada numa via, Não", {}, true, {Resposta::Nao}, 0, atencao, 1, {}, false, EstadoCupom::Fechado},
        {"desligada numa via, Sim ainda desligada, Sim", {}, true, {Resposta::Sim, Resposta::Sim}, 2, atencao, 1,
         {"RG"}, true, EstadoCupom::Fechado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CartaoNaImpressora t;
        t.cenarioCartao();
        t.pagaCartaoDiscado();
        if (!c.falhas.isEmpty())
            t.falhas(c.falhas);
        t.desligaAposPrimeiroPar = c.desligaNaCopia;
        t.religaNaPergunta = c.religaNaPergunta;
        for (Resposta r : c.respostas)
            t.a.msg.responder(r);
        Tef::Le_Resposta(t.a.ctx);
        t.liga();

        ASSERT_FALSE(t.a.msg.caixas.isEmpty());
        EXPECT_EQ(t.a.msg.caixas[0].titulo + u'|' + t.a.msg.caixas[0].texto.section(QRegularExpression("[\r\n]+"), 0, 0),
                  c.pergunta);
        EXPECT_FALSE(t.a.msg.respostasPendentes());
        if (c.pagamentos >= 0) {
            EXPECT_EQ(t.pagamentos(), c.pagamentos);
        }
        EXPECT_EQ(t.documentos(), c.documentos);
        const QString fim = c.confirma ? QStringLiteral("CNF") : QStringLiteral("NCN");
        ASSERT_TRUE(espera([&] { return t.comandos().contains(fim); })) << t.comandos().join(u' ').toStdString();
        EXPECT_EQ(t.comandos().count(QStringLiteral("CNF")), c.confirma ? 1 : 0) << t.comandos().join(u' ').toStdString();
        EXPECT_EQ(t.comandos().count(QStringLiteral("NCN")), c.confirma ? 0 : 1) << t.comandos().join(u' ').toStdString();
        if (!c.confirma) {
            EXPECT_TRUE(t.textos().contains(QStringLiteral("Cancelada a Transação:\r\nRede: REDECARD\r\n\r\n"
                                                           "NSU: 123456\r\n\r\nValor: 24,50")))
                << t.textos().join(u'|').toStdString();
        }
        if (c.documentos == QStringList{"RG"}) {
            EXPECT_EQ(t.impresso().count(QStringLiteral("RELATÓRIO GERENCIAL")), 1) << t.impresso().toStdString();
        }
        if (c.cupom) {
            EXPECT_EQ(t.cupom(), *c.cupom);
        }
        t.confereLiberado();
    }
}

// An administrative function's receipt: a management report twice, recorded and confirmed; a
// printer off at the report is asked about.
TEST(Comprovante, RelatorioDaFuncaoAdministrativa) {
    const struct {
        const char* nome;
        bool desligada;
        QList<Resposta> respostas;
        int religaNaPergunta;
        QStringList documentos;
        bool confirma;
    } casos[] = {
        // The first box is the printer check of the linked receipt's end, before the report.
        {"impresso", false, {}, 0, {"RG"}, true},
        {"desligada, Não", true, {Resposta::Ok, Resposta::Nao}, 0, {}, false},
        {"desligada, Sim e de volta", true, {Resposta::Ok, Resposta::Sim}, 1, {"RG"}, true},
        {"desligada, Sim sem voltar nas duas vias", true, {Resposta::Ok, Resposta::Sim, Resposta::Sim}, 0, {}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        CartaoNaImpressora t(true, false);
        t.cenario("padrao ADM aprovada:3\n");
        t.inicia(QStringLiteral("padrao"));
        t.usaPadrao();
        t.parametro(QStringLiteral("ID_TEF"), QStringLiteral("41"));
        Tef::Solicita_ADM(t.a.ctx);
        ASSERT_TRUE(espera([&] { return QFile::exists(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001")); }));
        if (c.desligada)
            t.desliga();
        t.religaNaPergunta = c.religaNaPergunta;
        for (Resposta r : c.respostas)
            t.a.msg.responder(r);
        Tef::Le_Resposta(t.a.ctx);
        t.liga();

        EXPECT_FALSE(t.a.msg.respostasPendentes());
        EXPECT_EQ(t.documentos(), c.documentos);
        EXPECT_EQ(t.a.g.CodigoFinalizadora, "05");
        const QString fim = c.confirma ? QStringLiteral("CNF") : QStringLiteral("NCN");
        ASSERT_TRUE(espera([&] { return t.comandos().contains(fim); })) << t.comandos().join(u' ').toStdString();
        EXPECT_EQ(t.comandos().count(QStringLiteral("CNF")), c.confirma ? 1 : 0);
        EXPECT_EQ(t.comandos().count(QStringLiteral("NCN")), c.confirma ? 0 : 1);
        if (c.confirma) {
            EXPECT_EQ(t.impresso().count(QStringLiteral("COMPROVANTE LINHA 3")), 2) << t.impresso().toStdString();
            EXPECT_EQ(t.impresso().count(QStringLiteral("RELATÓRIO GERENCIAL")), 1);
        }
        EXPECT_EQ(t.a.status.texto(), "OK");
        EXPECT_FALSE(t.bloqueado);
        EXPECT_FALSE(t.a.g.EntradaBloqueada);
        EXPECT_FALSE(t.menusTravados);
        ASSERT_FALSE(t.console.isEmpty());
        EXPECT_TRUE(t.console.last());
        EXPECT_FALSE(t.bloqueadoNaCaixa.contains(true));
    }
}

// The answer gone before the printing reads it: the wait ends at its limit and the transaction
// is not confirmed.
TEST(Comprovante, RespostaQueNaoChegaNaoEConfirmada) {
    CartaoNaImpressora t;
    t.cenarioCartao();
    t.pagaCartaoDiscado();
    t.parametro(Tef::ParametroLimiteResposta, QStringLiteral("50"));
    t.parametro(Tef::ParametroLimiteAtivacao, QStringLiteral("200"));
    t.a.g.ComandoRespostaTEF = QStringLiteral("CRT");
    t.para();
    QFile::remove(t.raiz(TerminalTef::kRespPadrao) + QStringLiteral("/INTPOS.001"));
    t.a.msg.responder(Resposta::Nao); // the manager does not answer the undo: left for later
    Tef::Imprime_Comprovante(t.a.ctx);
    EXPECT_EQ(t.pagamentos(), 1);
    EXPECT_EQ(t.a.g.FalhaImpressaoTEF, "1");
    EXPECT_TRUE(t.documentos().isEmpty());
    EXPECT_FALSE(t.comandos().contains(QStringLiteral("CNF")));
    t.confereLiberado();
}

} // namespace
