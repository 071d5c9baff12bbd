// The fiscal menu: its buttons per technology (printer off, receipt open, Z pending, each dialog
// opened with its TipoRelatorioFiscal), the PAF-ECF identification printed on the Bematech and
// Daruma library stand-ins and read back from their journals, its retry question and every way
// out of its wait state, and the window driven by the keyboard.
#include "fiscalmenu/MenuFiscal.h"

#include "device/Comandos_Impressora.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalmenu/ui/Frm_MenuFiscal.h"
#include "fiscalops/OperacoesFiscais.h"
#include "base/Utilidades.h"
#include "support/LinhasBanco.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

// Drives the menu's logic object through its button handlers, and its window through key events,
// against printer, message and status doubles that the fixture keeps in `a`. A test picks a
// printer, normally opens the day, clicks, and then compares the boxes shown, the dialogs opened,
// the journal text and the "RG" rows in the database. The printer has to be picked before the
// selling helpers or the journal names are used, because they branch on whether `bema` is set.
// Failure scripts go in through configurar(), and the identification tests need companheiros()
// first, since it fills the digests that the expected text contains.
const QString kMenuDesligada = QStringLiteral("Impressora desligada ou cabo de comunicação desconectado");
const QString kMenuZPendente = QStringLiteral("Impressora fiscal com Redução Z Pendente!");
// 44 dashes separate the blocks inside the identification. The journal closes a report with 48, so
// the two lengths must stay different or relatoriosMenu() would cut a report short.
const QString kMenuSep = QString(44, u'-');

// The dialogs the menu opened, each with the TipoRelatorioFiscal it found.
class JanelasMenuRegistro : public JanelasMenuFiscal {
public:
    // Keeps a reference to the shared state, not a copy, so what gets noted is the value at the
    // moment a dialog opens. The state must outlive this object.
    explicit JanelasMenuRegistro(const EstadoGlobal& g) : m_g(g) {}
    void Frm_Tp_Fiscal1() override { anota("Frm_Tp_Fiscal1"); }
    void Frm_Tp_Fiscal2_MP2000() override { anota("Frm_Tp_Fiscal2_MP2000"); }
    void Frm_Tp_Fiscal2_MP2100() override { anota("Frm_Tp_Fiscal2_MP2100"); }
    // Noted without a type, so the expected text for this dialog is the bare name with no ":n"
    // after it.
    void Frm_Dt_MovECF() override { abertas << QStringLiteral("Frm_Dt_MovECF"); }
    void Frm_Periodo() override { anota("Frm_Periodo"); }
    void Frm_VendaPeriodo() override { anota("Frm_VendaPeriodo"); }
    QStringList abertas;

private:
    // Joins name and type in one string, for example "Frm_Tp_Fiscal1:2" when the handler set 2
    // before opening the dialog. A type set after the opening would show up here as the old
    // number.
    void anota(const char* nome) { abertas << QLatin1String(nome) + u':' + QString::number(m_g.TipoRelatorioFiscal); }
    const EstadoGlobal& m_g;
};

// Upper-case hexadecimal, 32 characters. The digests are compared as text with the journal and the
// log, so the letter case matters.
QString md5Hex(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Md5).toHex().toUpper());
}

class MenuFiscal : public ImpressoraBiblioteca {
protected:
    MenuFiscal() : ImpressoraBiblioteca(true) {}
    // The printed identification is built from these values, so a change here needs the same
    // change in identificacaoEsperada().
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        apontaCursoresVenda(a);
        EstadoGlobal& g = a.g;
        // Also the last line of the printed identification and the second column of the "RG" row;
        // the retry test takes it as the mark of a report printed to its end.
        g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        // The same day as the clock time the tests configure, 2026-12-16. A different day here,
        // together with a sale, is what produces the pending Z reduction.
        g.DataECF = QStringLiteral("16/12/2026");
        g.ModeloECF = QStringLiteral("MP-4000 TH FI");
        g.NumeroLaudo = QStringLiteral("ABC1234567890");
        // Seven digits on purpose: the mask fills its groups from the left and leaves the rest
        // empty, giving "12.345.67/-".
        g.DesenvolvedorCNPJ = QStringLiteral("1234567");
        // Outer blanks and excess length on purpose. The expected line drops the leading blanks
        // and stops at 48 characters: 11 of label plus 37 of name, ending in "COMERCIA".
        g.DesenvolvedorRazaoSocial = QStringLiteral("  LUMIVO SISTEMAS DE AUTOMACAO COMERCIAL LTDA ME  ");
        g.DesenvolvedorEndereco = QStringLiteral("RUA DAS FLORES, 100");
        g.DesenvolvedorCidade = QStringLiteral("SAO PAULO - SP - 01000-000");
        g.DesenvolvedorFone = QStringLiteral("(11) 3333-4444");
        g.DesenvolvedorResponsavel = QStringLiteral("JOSE DA SILVA");
        g.DesenvolvedorExecutavel = QStringLiteral("Lumivo.exe");
        g.VersaoPAF = QStringLiteral("2026");
        g.MD5Programa = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    }
    // Any text other than "DARUMA" selects the Bematech.
    void usar(const char* tecnologia) {
        QLatin1String(tecnologia) == QLatin1String("DARUMA") ? usarDaruma() : usarBematech();
    }
    // An ASSERT inside a helper leaves the helper, not the test that called it, so after a failure
    // here the test body still runs on.
    void abreDia() { ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK"); }
    // One complete, paid receipt. The Daruma calls follow the order of a receipt: open, item,
    // start of closing, payment, end. The payment of 12,50 equals 1,000 x 12,50, so nothing is
    // left owing.
    void vendeUm() {
        if (bema) {
            vendeCupomBematech();
            return;
        }
        ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
        ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, "12,50", "$", "0"), 1);
        ASSERT_EQ(dar->Daruma_FI_IniciaFechamentoCupom("D", "$", "0"), 1);
        ASSERT_EQ(dar->Daruma_FI_EfetuaFormaPagamento("Dinheiro", "12,50"), 1);
        ASSERT_EQ(dar->Daruma_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
    }
    // Stops after the first item on purpose, so the printer stays inside a receipt. The caller has
    // to cancel it before anything else can be sold.
    void deixaCupomAberto() {
        if (bema) {
            ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
            ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0", "01", "UN"), 1);
            return;
        }
        ASSERT_EQ(dar->Daruma_FI_AbreCupom(""), 1);
        ASSERT_EQ(dar->Daruma_FI_VendeItem("1", "ARROZ", "FF", "I", "1,000", 2, "12,50", "$", "0"), 1);
    }
    // The body of each management report in the journal, its title first.
    QList<QStringList> relatoriosMenu(const char* nome) const {
        QList<QStringList> r;
        const QStringList b = bobina(nome).split(u'\n');
        // The inner loop advances the same index and leaves it on the closing rule, which the
        // outer increment then steps over.
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (!b[i].startsWith(QStringLiteral("RELATÓRIO GERENCIAL")))
                continue;
            QStringList rel{b[i]};
            // Stops at the 48-dash rule or at the end of the journal, so a report without its
            // closing rule is still returned with the lines it has.
            for (++i; i < b.size() && b[i] != QString(48, u'-'); ++i)
                rel << b[i];
            r << rel;
        }
        return r;
    }
    // Rows come back in ID order with the columns joined by a bar, as in "RG|SERIE0000000000001".
    QStringList linhasRGMenu() const {
        // The Daruma's opening float has rows of its own ("02" and "CN").
        return linhasSql(a.pasta.banco(), QStringLiteral("SELECT Denominacao, N_Fiscal FROM Tb_NFiscal "
                                                         "WHERE Denominacao = 'RG' ORDER BY ID"));
    }
    // One companion in the program folder, one in the system folder (another spelling of the
    // Windows path), the others missing; a declaration that disagrees with the file.
    void companheiros() {
        // The contents are arbitrary but different, so that a digest printed under the wrong file
        // name would be noticed.
        const QByteArray sign("assinatura stand-in\n"), mfd("biblioteca mfd\n");
        // QFile does not create folders, so the path must exist before the second file is opened.
        QDir().mkpath(a.amb.raizWindows + QStringLiteral("/Windows/System32"));
        QFile f1(a.pasta.arquivo(QStringLiteral("sign_bema.dll")));
        ASSERT_TRUE(f1.open(QIODevice::WriteOnly));
        f1.write(sign);
        QFile f2(a.amb.raizWindows + QStringLiteral("/Windows/System32/BemaMFD.DLL"));
        ASSERT_TRUE(f2.open(QIODevice::WriteOnly));
        f2.write(mfd);
        // The first declaration, 32 times "F", disagrees with the file; the second is the file's
        // real digest. One run thus covers both the logged difference and the silent match.
        executaSql(a.pasta.banco(), QStringLiteral("INSERT INTO Tb_MD5_Declarado (Arquivo, MD5) VALUES (?, ?), (?, ?)"),
                   {QStringLiteral("sign_bema.dll"), QString(32, u'F'), QStringLiteral("BemaMFD.DLL"), md5Hex(mfd)});
        // Kept for identificacaoEsperada(). Without this step its "MD5: " lines would end in
        // nothing. Both files are closed when the function returns, so their bytes are on disk
        // before the menu reads them.
        md5Sign = md5Hex(sign);
        md5Mfd = md5Hex(mfd);
    }
    // The 25 lines of the body, compared as a whole. Only the two files that companheiros() writes
    // have a block here, although the menu's list holds eleven names.
    QStringList identificacaoEsperada() const {
        return {QStringLiteral("N. Laudo:  ABC1234567890"),
                QStringLiteral("CNPJ:      12.345.67/-"),
                QStringLiteral("R. Social: LUMIVO SISTEMAS DE AUTOMACAO COMERCIA"),
                QStringLiteral("Endereco:  RUA DAS FLORES, 100"),
                QStringLiteral(" SAO PAULO - SP - 01000-000"),
                QStringLiteral("Telefone:  (11) 3333-4444"),
                QStringLiteral("Responsavel Tecnico: JOSE DA SILVA"),
                QStringLiteral("N. Comercial: Lumivo"),
                QStringLiteral("Versao: 2026"),
                QStringLiteral("P. Executavel:"),
                QStringLiteral("Lumivo.exe"),
                QStringLiteral("MD-5: 0123456789ABCDEF0123456789ABCDEF"),
                kMenuSep,
                QString(),
                QStringLiteral("OUTROS ARQUIVOS:"),
                QStringLiteral("sign_bema.dll"),
                QStringLiteral("MD5: ") + md5Sign,
                kMenuSep,
                QString(),
                QStringLiteral("BemaMFD.DLL"),
                QStringLiteral("MD5: ") + md5Mfd,
                kMenuSep,
                QString(),
                QStringLiteral("ECF(S) LIBERADO(S) NESTE PAF-ECF:"),
                QStringLiteral("SERIE0000000000001")};
    }
    // Gives an empty text when the log cannot be opened. A check that something is absent from it
    // means little alone, so the caller first checks for a line that must be there.
    QString logDoDia() const {
        QFile f(Funcoes_Genericas::arquivoLog(a.pasta.caminho(), a.relogio.hoje()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString md5Sign, md5Mfd;
};

// One string with line breaks lets GoogleTest show a line-by-line difference when two reports
// disagree.
std::string juntaMenu(const QStringList& l) { return l.join(u'\n').toStdString(); }

// Each button with the printer answering and with it off, on both library printers.
TEST_F(MenuFiscal, BotoesPorTecnologiaComImpressoraLigadaEDesligada) {
    struct Caso {
        const char* botao;
        const char* ligada;    // the dialog opened, printer on
        const char* desligada; // printer off: the dialog opened after the box, or none
    };
    // Two buttons depart from the rest: Command12 opens its dialog even with the printer off,
    // after the box, and Command7 opens its own with no box at all.
    const QList<Caso> casos{
        {"Command2", "Frm_Tp_Fiscal1:2", nullptr},        {"Command3", "Frm_Tp_Fiscal1:3", nullptr},
        {"Command4", "Frm_Tp_Fiscal2_MP2100:4", nullptr}, {"Command5", "Frm_Tp_Fiscal2_MP2100:5", nullptr},
        {"Command10", "Frm_Periodo:0", nullptr},          {"Command12", "Frm_VendaPeriodo:4", "Frm_VendaPeriodo:4"},
        {"Command7", "Frm_Dt_MovECF", "Frm_Dt_MovECF"},
    };
    for (const char* tecnologia : {"BEMATECH", "DARUMA"}) {
        for (bool desligada : {false, true}) {
            SCOPED_TRACE(std::string(tecnologia) + (desligada ? " desligada" : " ligada"));
            // The script replaces the configuration on each pass, so the "ligada" pass, with an
            // empty script, carries no failure over from the pass before.
            configurar(QStringLiteral("2026-12-16T10:00:00"), desligada ? QStringLiteral("[Falhas]\nDesligada=1\n") : QString());
            usar(tecnologia);
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.botao);
                // A new recorder and a new menu per button, so that no dialog or wait state
                // carries over from the previous case.
                JanelasMenuRegistro janelas(a.g);
                Frm_MenuFiscalLogica menu(a.ctx, &janelas);
                // 9 is not an expected type, so a handler that forgot to set its own would be
                // noted as ":9". That is how the 0 of Command10 is known to be written by the
                // click.
                a.g.TipoRelatorioFiscal = 9;
                a.msg.caixas.clear();
                ASSERT_TRUE(menu.clicar(QLatin1String(c.botao)));
                const char* esperada = desligada ? c.desligada : c.ligada;
                EXPECT_EQ(janelas.abertas, esperada ? QStringList{QLatin1String(esperada)} : QStringList());
                // Command7 does not ask whether the printer answers, so no box is expected from it
                // in either state.
                const bool comVerificacao = QLatin1String(c.botao) != QLatin1String("Command7");
                EXPECT_EQ(a.msg.textos(), desligada && comVerificacao ? QStringList{kMenuDesligada} : QStringList());
                // The text was compared above; this adds title, icon and buttons. The guard keeps
                // the index valid when no box was shown.
                if (!a.msg.caixas.isEmpty()) {
                    EXPECT_EQ(a.msg.caixas[0], (Caixa{"Lumivo", kMenuDesligada, Icone::Critico, Botoes::Ok, 1}));
                }
            }
            // "L&X" and the identification stop at the box; nothing printed, nothing recorded.
            for (const char* botao : {"Command1", "Command11"}) {
                // With the printer answering, these two would print and the identification would
                // be recorded, which would spoil the check for no "RG" rows at the end.
                if (!desligada)
                    continue;
                Frm_MenuFiscalLogica menu(a.ctx);
                a.msg.caixas.clear();
                ASSERT_TRUE(menu.clicar(QLatin1String(botao)));
                EXPECT_EQ(a.msg.textos(), QStringList{kMenuDesligada}) << botao;
                EXPECT_FALSE(menu.aguardando());
            }
        }
    }
    EXPECT_TRUE(linhasRGMenu().isEmpty());
}

// The detail-memory dialog by the exact model text; other technologies judge by the last result.
TEST_F(MenuFiscal, DialogoMFDPeloModeloEOutrasTecnologiasPeloUltimoRetorno) {
    usarBematech();
    // The model is compared exactly, with no trimming: "MP-2000 TH FI" opens the MP2000 dialog,
    // but the same text with a trailing blank falls to the MP2100 one, as other models do.
    const QList<std::pair<QString, QString>> modelos{
        {QStringLiteral("MP-2000 TH FI"), QStringLiteral("Frm_Tp_Fiscal2_MP2000:4")},
        {QStringLiteral("MP-6000 TH FI"), QStringLiteral("Frm_Tp_Fiscal2_MP2000:4")},
        {QStringLiteral("MP-2000 TH FI "), QStringLiteral("Frm_Tp_Fiscal2_MP2100:4")},
        {QStringLiteral("MP-2100 TH FI"), QStringLiteral("Frm_Tp_Fiscal2_MP2100:4")},
    };
    for (const auto& [modelo, dialogo] : modelos) {
        JanelasMenuRegistro janelas(a.g);
        Frm_MenuFiscalLogica menu(a.ctx, &janelas);
        // Set after the menu is built, so the model has to be read at the click.
        a.g.ModeloECF = modelo;
        menu.Command4_Click();
        EXPECT_EQ(janelas.abertas, QStringList{dialogo}) << "\"" << modelo.toStdString() << "\"";
    }
    a.g.TecnologiaECF = QStringLiteral("YANCO");
    // With this technology the click relies on the RetornoECF already stored: 1 opens the dialog
    // with no box, 0 gives the printer-off box and no dialog.
    for (int retorno : {0, 1}) {
        JanelasMenuRegistro janelas(a.g);
        Frm_MenuFiscalLogica menu(a.ctx, &janelas);
        a.g.RetornoECF = retorno;
        a.msg.caixas.clear();
        menu.Command2_Click();
        EXPECT_EQ(janelas.abertas, retorno == 1 ? QStringList{QStringLiteral("Frm_Tp_Fiscal1:2")} : QStringList());
        EXPECT_EQ(a.msg.textos(), retorno == 1 ? QStringList() : QStringList{kMenuDesligada});
    }
}

class MenuFiscalPorMarca : public MenuFiscal, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuFiscalPorMarca, LeituraXCupomAbertoZPendenteESucesso) {
    usar(GetParam());
    abreDia();
    const char* nomeBobina = bema ? "BemaFI32" : "Daruma32";
    // The journal may already hold readings by now, so the checks compare against this count and
    // not against a fixed number.
    const qsizetype leiturasAntes = bobina(nomeBobina).count(QStringLiteral("LEITURA X"));
    Frm_MenuFiscalLogica menu(a.ctx);
    // Cleared so that the title, the status history and the boxes checked below can come only from
    // this click.
    a.g.TituloOperacaoCaixa.clear();
    a.status.historico.clear();
    a.msg.caixas.clear();
    menu.Command1_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(a.g.TituloOperacaoCaixa, QStringLiteral("Financeiro"));
    ASSERT_FALSE(a.status.historico.isEmpty());
    // The first status shows that the wait was announced, the last that it ended in "OK".
    EXPECT_EQ(a.status.historico.first(), QStringLiteral("Aguarde..."));
    EXPECT_EQ(a.status.texto(), QStringLiteral("OK"));
    EXPECT_EQ(bobina(nomeBobina).count(QStringLiteral("LEITURA X")), leiturasAntes + 1);

    deixaCupomAberto();
    menu.Command1_Click();
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Cupom Fiscal Aberto")});
    a.msg.caixas.clear();
    // Closed again, with a sale of the day, and the printer's date read as another day.
    if (bema)
        ASSERT_EQ(bema->Bematech_FI_CancelaCupom(), 1);
    else
        ASSERT_EQ(dar->Daruma_FI_CancelaCupom(), 1);
    vendeUm();
    a.g.DataECF = QStringLiteral("17/12/2026");
    menu.Command1_Click();
    menu.Command11_Click();
    // One box per click: the X reading and the identification are both refused for the same
    // reason.
    EXPECT_EQ(a.msg.textos(), (QStringList{kMenuZPendente, kMenuZPendente}));
    EXPECT_FALSE(menu.aguardando());
    // Still one more than at the start, so neither the open receipt nor the pending Z let a second
    // reading through.
    EXPECT_EQ(bobina(nomeBobina).count(QStringLiteral("LEITURA X")), leiturasAntes + 1) << "no reading refused";
}

// The identification read back from each printer's journal; the declared digest that differs is
// logged, the computed one printed; the report recorded as "RG".
TEST_P(MenuFiscalPorMarca, IdentificacaoNaBobinaEGravadaComoRG) {
    companheiros();
    usar(GetParam());
    abreDia();
    {
        Frm_MenuFiscalLogica menu(a.ctx);
        QList<bool> banner;
        // Notes the wait state at each change. The expected true, false means it was entered once
        // and left once, with no repeated notice.
        menu.aoMudar = [&] { banner << menu.aguardando(); };
        a.msg.caixas.clear();
        menu.Command11_Click();
        EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(" | ").toStdString();
        const auto rel = relatoriosMenu(bema ? "BemaFI32" : "Daruma32");
        ASSERT_EQ(rel.size(), 1);
        // The title differs by brand: the Bematech journal shows the report's number, the Daruma
        // journal its name.
        EXPECT_EQ(rel[0].first(), bema ? QStringLiteral("RELATÓRIO GERENCIAL 03")
                                       : QStringLiteral("RELATÓRIO GERENCIAL IDENT DO PAF-ECF"));
        // Takes the last 25 lines, so the title and anything printed between it and the body do
        // not disturb the comparison.
        const QStringList corpo = rel[0].mid(rel[0].size() - identificacaoEsperada().size());
        EXPECT_EQ(juntaMenu(corpo), juntaMenu(identificacaoEsperada()));
        EXPECT_EQ(linhasRGMenu(), QStringList{QStringLiteral("RG|SERIE0000000000001")});
        EXPECT_EQ(banner, QList<bool>({true, false}));
        EXPECT_EQ(a.g.TipoRelatorioFiscal, 4);
        EXPECT_FALSE(a.g.EntradaBloqueada);
        EXPECT_EQ(menu.List1().size(), 11);
        const QString log = logDoDia();
        EXPECT_TRUE(log.contains(QStringLiteral("MD5 de sign_bema.dll calculado ") + md5Sign +
                                 QStringLiteral(" difere do declarado ") + QString(32, u'F')))
            << log.toStdString();
        // The digest of this file equals the declared one, so nothing about it is written.
        EXPECT_FALSE(log.contains(QStringLiteral("BemaMFD.DLL")));
    }
    // A second run in the same window adds the eleven names again and reads the first eleven.
    Frm_MenuFiscalLogica menu(a.ctx);
    menu.Command11_Click();
    menu.Command11_Click();
    // 11 + 11 names in the list. The rows come to 3: one from the block above and one for each of
    // these two clicks.
    EXPECT_EQ(menu.List1().size(), 22);
    EXPECT_EQ(linhasRGMenu().size(), 3);
}

// RelatorioRecusado, further down, belongs to this suite too and also runs for both brands,
// because GoogleTest combines tests and values only at start-up.
INSTANTIATE_TEST_SUITE_P(Marcas, MenuFiscalPorMarca, ::testing::Values("BEMATECH", "DARUMA"));

// The printer falls silent after the report opened: the question, and every answer ends the wait
// with the report closed (the next receipt opens) and every report the printer counted recorded.
struct CasoRetentativaMenu {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* nome;
    const char* falhas; // Bematech_FI_VerificaImpressoraLigada: the 4th call (or the 4th and 5th) silent
    Resposta resposta;
    bool segundaCaixa;      // "ERRO! ECF não responde !"
    int relatoriosCompletos;
    int relatoriosEmitidos; // the "RG" rows
};

// In each case the first report is open when the printer goes silent, and it is closed empty but
// still counted. "Não" ends there: 0 complete, 1 counted. "Sim" with an answer prints a second
// one: 1 complete, 2 counted. "Sim" with silence again opens no second report, so the count stays
// at 1 and the error box follows.
const CasoRetentativaMenu kRetentativasMenu[] = {
    {"nao", "0,1,3", Resposta::Nao, false, 0, 1},
    {"simEResponde", "0,1,3", Resposta::Sim, false, 1, 2},
    {"simEContinuaCalada", "0,2,3", Resposta::Sim, true, 0, 1},
};

class MenuFiscalRetentativa : public MenuFiscal, public ::testing::WithParamInterface<CasoRetentativaMenu> {};

TEST_P(MenuFiscalRetentativa, IdentificacaoPerguntaETerminaSempreOAguarde) {
    const CasoRetentativaMenu& c = GetParam();
    const QString pergunta = QStringLiteral("Impressora não responde.\rTentar imprimir novamente ?");
    companheiros();
    usarBematech();
    abreDia();
    // Installed after the day is opened, so InicioDia runs without the failure.
    configurar(QStringLiteral("2026-12-16T10:00:00"),
               QStringLiteral("[Falhas]\nBematech_FI_VerificaImpressoraLigada=") + QLatin1String(c.falhas) + u'\n');
    Frm_MenuFiscalLogica menu(a.ctx);
    // Queued before the click, because the question is asked and answered while Command11_Click()
    // is still running.
    a.msg.responder(c.resposta);
    menu.Command11_Click();
    QList<Caixa> esperadas{{"Atenção", pergunta, Icone::Pergunta, Botoes::SimNao, 1}};
    if (c.segundaCaixa)
        esperadas << Caixa{"Lumivo", "ERRO! ECF não responde !", Icone::Nenhum, Botoes::Ok, 1};
    EXPECT_EQ(a.msg.caixas, esperadas) << a.msg.textos().join(" | ").toStdString();
    EXPECT_FALSE(menu.aguardando());
    EXPECT_TRUE(menu.habilitado(QStringLiteral("Command11")) && menu.habilitado(QStringLiteral("Command6")));
    EXPECT_FALSE(a.g.EntradaBloqueada);
    const auto rel = relatoriosMenu("BemaFI32");
    int completos = 0;
    // A report closed empty does not end in the serial number, so it adds 0; one printed to its
    // end adds 1.
    for (const QStringList& r : rel)
        completos += r.size() > 1 && r.last() == QStringLiteral("SERIE0000000000001");
    EXPECT_EQ(completos, c.relatoriosCompletos);
    if (c.relatoriosCompletos) {
        // An ASSERT, since the next line reads the second report by index.
        ASSERT_EQ(rel.size(), 2) << "the first report closed empty, the second printed whole";
        EXPECT_EQ(juntaMenu(rel[1].mid(rel[1].size() - identificacaoEsperada().size())), juntaMenu(identificacaoEsperada()));
    }
    EXPECT_EQ(relatoriosMenu("BemaFI32").size(), c.relatoriosEmitidos);
    EXPECT_EQ(linhasRGMenu().size(), c.relatoriosEmitidos);
    EXPECT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1) << "the report left open blocks the next receipt";
}

// Names each run after its case, so a failure reads "simEResponde" and not a bare index.
INSTANTIATE_TEST_SUITE_P(Respostas, MenuFiscalRetentativa, ::testing::ValuesIn(kRetentativasMenu),
                         [](const ::testing::TestParamInfo<CasoRetentativaMenu>& i) { return std::string(i.param.nome); });

// A report the printer would not open: the box on either printer, nothing printed or recorded.
TEST_P(MenuFiscalPorMarca, RelatorioRecusado) {
    usar(GetParam());
    abreDia();
    // Comes after usar(), which decides the brand, and after abreDia(), so that only the menu's
    // report meets the refusal. Each library has its own function for opening the report, hence
    // the two scripts.
    configurar(QStringLiteral("2026-12-16T10:00:00"),
               bema ? QStringLiteral("[Falhas]\nBematech_FI_AbreRelatorioGerencialMFD=0\n")
                    : QStringLiteral("[Falhas]\nDaruma_FIMFD_AbreRelatorioGerencial=0\n"));
    Frm_MenuFiscalLogica menu(a.ctx);
    menu.Command11_Click();
    EXPECT_EQ(a.msg.caixas, (QList<Caixa>{{"Lumivo",
                                           "Erro ao Imprimir Identificação PAF-ECF!\r\nFavor Verificar Impressora Fiscal e "
                                           "Redução Z Pendente",
                                           Icone::Critico, Botoes::Ok, 1}}));
    EXPECT_FALSE(menu.aguardando());
    EXPECT_FALSE(a.g.EntradaBloqueada);
    EXPECT_TRUE(relatoriosMenu(bema ? "BemaFI32" : "Daruma32").isEmpty());
    EXPECT_TRUE(linhasRGMenu().isEmpty());
}

TEST_F(MenuFiscal, VendasDoPeriodoPelaCostura) {
    usarBematech();
    // The period-sales dialog belongs to a later folder: until it registers, the button opens
    // nothing and shows nothing; once registered, it is shown with TipoRelatorioFiscal 4.
    Frm_MenuFiscal janela(a.ctx);
    janela.logica().Command12_Click();
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    QList<int> mostrado;
    // Registered after the window was built and still used by it, so the opener is looked up at
    // the click.
    Frm_MenuFiscal::definirVendaPeriodo([&](Contexto& ctx, QWidget* pai) {
        mostrado << ctx.g->TipoRelatorioFiscal;
        EXPECT_EQ(pai, &janela);
    });
    janela.logica().Command12_Click();
    // The opener belongs to the class, not to this window, and its lambda refers to locals of this
    // test. Left registered, it would be called by a later test after those locals are gone.
    Frm_MenuFiscal::definirVendaPeriodo({});
    EXPECT_EQ(mostrado, QList<int>{4});
}

// Keys sent to the window as a keyboard does: Tab and Space, Escape ignored, the
// banner and disabled buttons while a file is made, "&Sair" and the close box; the sale's
// product page is left as the menu found it, never reopened on the whole table.
TEST_F(MenuFiscal, JanelaPeloTeclado) {
    usarBematech();
    const QString paginaVenda = QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO LIMIT 20");
    ASSERT_TRUE(a.form2.BD.abrir(paginaVenda));
    // Declared outside the block because both windows below use it.
    JanelasMenuRegistro janelas(a.g);
    {
        Frm_MenuFiscal f(a.ctx, nullptr, &janelas);
        f.show();
        // The keys go to the focused button, so the window must be active first. Showing it also
        // creates the windowHandle() that the key events are sent to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.windowTitle(), QStringLiteral(" Menu Fiscal"));
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("MENU FISCAL"));
        auto* b7 = f.findChild<QPushButton*>(QStringLiteral("Command7"));
        auto* b12 = f.findChild<QPushButton*>(QStringLiteral("Command12"));
        // The negated "or" requires both buttons to be disabled, not just one.
        EXPECT_FALSE(b7->isEnabled() || b12->isEnabled());
        EXPECT_FALSE(f.findChild<QLineEdit*>(QStringLiteral("txtMsg"))->isVisible());

        // The focus starts on "L&X"; Tab walks the columns, Space presses.
        ASSERT_TRUE(f.findChild<QPushButton*>(QStringLiteral("Command1"))->hasFocus());
        // Sends real Tab presses, so the test depends on the tab order: 1 press reaches Command2,
        // 2 more Command4, 3 more Command9 and 3 more Command6. Disabled buttons take no press.
        const auto tab = [&](int vezes) {
            for (int i = 0; i < vezes; ++i)
                QTest::keyClick(f.windowHandle(), Qt::Key_Tab);
        };
        tab(1);
        QTest::keyClick(f.windowHandle(), Qt::Key_Space);
        tab(2);
        ASSERT_TRUE(f.findChild<QPushButton*>(QStringLiteral("Command4"))->hasFocus());
        QTest::keyClick(f.windowHandle(), Qt::Key_Space);
        EXPECT_EQ(janelas.abertas, (QStringList{QStringLiteral("Frm_Tp_Fiscal1:2"), QStringLiteral("Frm_Tp_Fiscal2_MP2100:4")}));
        QTest::keyClick(f.windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        // Past "&Arq. MFD" the disabled "&Movimento por ECF" is skipped.
        tab(3);
        ASSERT_TRUE(f.findChild<QPushButton*>(QStringLiteral("Command9"))->hasFocus());

        // "Es&toque" with nothing to list: the box shows over the banner and the disabled buttons.
        struct Visto {
            bool banner, botoes;
        };
        QList<Visto> vistos;
        // Looks at the window while the box is being shown, then lets the scripted messages record
        // and answer it. After the click the wait is already over and there would be nothing to
        // see.
        class MensagensMenu : public MensagensRoteiro {
        public:
            std::function<void()> aoMostrar;
            Resposta mostrar(const Caixa& c) override {
                aoMostrar();
                return MensagensRoteiro::mostrar(c);
            }
        } msg;
        msg.aoMostrar = [&] {
            bool algum = false;
            for (QPushButton* b : f.findChildren<QPushButton*>())
                algum = algum || b->isEnabled();
            vistos << Visto{f.findChild<QLineEdit*>(QStringLiteral("txtMsg"))->isVisible(), algum};
        };
        // Swapped for one key press and put back before the first check, so a failed ASSERT cannot
        // leave the context pointing at this local object.
        a.ctx.msg = &msg;
        QTest::keyClick(f.windowHandle(), Qt::Key_Space);
        a.ctx.msg = &a.msg;
        ASSERT_EQ(vistos.size(), 1);
        EXPECT_TRUE(vistos[0].banner);
        EXPECT_FALSE(vistos[0].botoes);
        EXPECT_EQ(msg.textos(), QStringList{QStringLiteral("Tabela Cadastro de Produtos sem Registro!")});
        EXPECT_FALSE(f.findChild<QLineEdit*>(QStringLiteral("txtMsg"))->isVisible());
        EXPECT_TRUE(f.findChild<QPushButton*>(QStringLiteral("Command9"))->isEnabled());
        EXPECT_FALSE(b7->isEnabled() || b12->isEnabled()) << "no wait state enables them";

        // Reset so that the 1 expected below can come only from "&Sair".
        a.g.ECFInicializado = 0;
        // On to "&Sair" past the disabled "&Vendas do Período".
        tab(3);
        ASSERT_TRUE(f.findChild<QPushButton*>(QStringLiteral("Command6"))->hasFocus());
        QTest::keyClick(f.windowHandle(), Qt::Key_Space);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(a.g.ECFInicializado, 1);
        // The sale's query text is unchanged, which shows that the menu did not open another query
        // on the shared data.
        EXPECT_EQ(a.form2.BD.sql(), paginaVenda);
    }
    Frm_MenuFiscal f(a.ctx, nullptr, &janelas);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // The same starting value as before "&Sair", with the opposite result: closing by the box must
    // not set it to 1.
    a.g.ECFInicializado = 0;
    f.close();
    EXPECT_EQ(a.g.ECFInicializado, 0) << "the close box leaves it";
}

// Pictures of the menu for a person to look at, when LUMIVO_FOTOS names a folder (run under a
// real X server by scripts/screenshot-menu-fiscal.sh); nothing otherwise.
TEST_F(MenuFiscal, Fotos) {
    // Unset and empty give the same empty text, so either one skips the test.
    const QString pasta = qEnvironmentVariable("LUMIVO_FOTOS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_FOTOS não definido";
    usarBematech();
    JanelasMenuRegistro janelas(a.g);
    Frm_MenuFiscal f(a.ctx, nullptr, &janelas);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.findChild<QPushButton*>(QStringLiteral("Command1"))->setFocus();
    // Lets the pending focus and paint events run, so the picture shows the button with its focus.
    QCoreApplication::processEvents();
    // save() does not create folders; a folder that does not exist makes this check fail.
    EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(QStringLiteral("frm_menufiscal.png"))));
    // Called directly, with no job behind it, so the banner stays up long enough for the picture.
    // AguardeOff() below ends the wait.
    f.logica().AguardeOn();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(QStringLiteral("frm_menufiscal_aguarde.png"))));
    f.logica().AguardeOff();
}

} // namespace
