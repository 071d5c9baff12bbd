// The first-run set-up: the order in which bad entries are refused (each with its own box and
// focus, nothing stored), the NFC-e mode and its zero fill, the values OK leaves for the
// registration, and the Bematech printer test over the library stand-in.

#include "base/Arq_INI.h"
#include "console/PrimeiraExecucao.h"
#include "console/ui/Frm_PortaCOM.h"
#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QScreen>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

using namespace lumivo;
using namespace lumivo::teste;
using Campo = PrimeiraExecucao::Campo;

// The last two digits are check digits. For 112223330001 the weighted sum is 102, which leaves 3
// when divided by 11, and 11 - 3 gives 8; the second sum is 120, which leaves 10 and gives 1.
// Changing the ending to 82, as the tests below do, therefore makes the number invalid.
const QString CnpjValido = QStringLiteral("11.222.333/0001-81");

// Shared by the tests of the logic and of the window. The logic tests copy by hand what the window
// does: they set a field, then call its LostFocus method, since that is where zeros are filled and
// boxes cleared.
class PrimeiraExecucaoTest : public ::testing::Test {
protected:
    void SetUp() override { a.g.TituloSistema = QStringLiteral("Lumivo PDV"); }
    // An NFC-e set-up with valid entries, as the window leaves them after the boxes lose focus.
    void nfce(PrimeiraExecucao& p, const QString& loja = QStringLiteral("1"), const QString& ordem = QStringLiteral("2")) {
        // The technology comes before the store and the order number because Combo2_LostFocus
        // clears both boxes. With the default arguments they end up as 0001 and 002. Port and
        // address keep their starting values, which are valid.
        p.Msk_CNPJ = CnpjValido;
        p.Combo2 = QStringLiteral("NFC-e");
        p.Combo2_LostFocus();
        p.Txt_CodNacECF = loja;
        p.Txt_CodNacECF_LostFocus();
        p.Txt_Ordem = ordem;
        p.Txt_Ordem_LostFocus();
    }
    // The window's boxes a typist fills.
    struct Caixas {
        QLineEdit* cnpj;
        QComboBox* tec;
        QLineEdit* loja;
        QLineEdit* ordem;
    };
    // The window shown and active, as the console opens it.
    static Caixas mostraJanela(Frm_PortaCOM& w) {
        // The window has to be active for focus changes and key presses to reach its boxes. A
        // control that cannot be found comes back as null, so the callers check the pointers they
        // use.
        w.show();
        QApplication::setActiveWindow(&w);
        return {w.findChild<QLineEdit*>(QStringLiteral("Msk_CNPJ")),
                w.findChild<QComboBox*>(QStringLiteral("Combo2")),
                w.findChild<QLineEdit*>(QStringLiteral("Txt_CodNacECF")),
                w.findChild<QLineEdit*>(QStringLiteral("Txt_Ordem"))};
    }
    // Returns -1 when the query gives no row, for instance because the table is missing, so a
    // failed count cannot pass for an empty table.
    int linhas(const char* tabela) {
        QSqlQuery q(a.pasta.banco());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela)));
        return q.next() ? q.value(0).toInt() : -1;
    }
    AmbienteTeste a;
};

// preparar spoils a valid set-up; mensagem and foco are the box and the field that the first
// failing check must produce. Campo::Nenhum means that no field is to be focused.
struct CasoRecusado {
    const char* nome;
    std::function<void(PrimeiraExecucao&)> preparar;
    const char* mensagem;
    Campo foco;
};

// Each case starts from a valid set-up and breaks it; several broken entries show only the first
// box in the order of the checks.
TEST_F(PrimeiraExecucaoTest, BadEntriesAreRefusedInOrderWithTheirBoxAndWriteNothing) {
    // PARAMETROS may already have rows, so its count is compared with the one taken here, whereas
    // Tb_ECF has to be empty at the end.
    const int parametros = linhas("PARAMETROS");
    // Fourteen zeros need a refusal of their own, because their weighted sums are 0 and the check
    // digits come out as 0 and match. The store number 40000 has a permitted length but lies above
    // 32767. Where a case spoils two entries, the message shows which check comes first: CNPJ
    // before port, port before technology, address before store.
    const std::vector<CasoRecusado> casos = {
        {"cnpj invalido antes de porta vazia",
         [](PrimeiraExecucao& p) { p.Msk_CNPJ = QStringLiteral("11.222.333/0001-82"); p.Combo1.clear(); },
         "CNPJ Inválido!", Campo::Nenhum},
        {"cnpj de quatorze zeros", [](PrimeiraExecucao& p) { p.Msk_CNPJ = QStringLiteral("00.000.000/0000-00"); },
         "CNPJ Inválido!", Campo::Nenhum},
        {"sem porta", [](PrimeiraExecucao& p) { p.Combo1 = QStringLiteral("  "); p.Combo2.clear(); },
         "ERRO ao informar porta serial!", Campo::Combo1},
        {"sem tecnologia", [](PrimeiraExecucao& p) { p.Combo2.clear(); }, "ERRO ao informar Tecnologia!", Campo::Combo2},
        {"nfce endereco vazio antes da loja",
         [](PrimeiraExecucao& p) { p.txtIpServidor.clear(); p.Txt_CodNacECF = QStringLiteral("0000"); },
         "IP do servidor inválido", Campo::txtIpServidor},
        {"nfce endereco que nao e endereco", [](PrimeiraExecucao& p) { p.txtIpServidor = QStringLiteral("servidor"); },
         "IP do servidor inválido", Campo::txtIpServidor},
        {"nfce octeto acima de 255", [](PrimeiraExecucao& p) { p.txtIpServidor = QStringLiteral("192.168.0.256"); },
         "IP do servidor inválido", Campo::txtIpServidor},
        {"nfce endereco incompleto", [](PrimeiraExecucao& p) { p.txtIpServidor = QStringLiteral("192.168.0"); },
         "IP do servidor inválido", Campo::txtIpServidor},
        {"loja com letras", [](PrimeiraExecucao& p) { p.Txt_CodNacECF = QStringLiteral("12a"); },
         "ERRO ao informar Número da Loja!", Campo::Txt_CodNacECF},
        {"loja zero", [](PrimeiraExecucao& p) { p.Txt_CodNacECF = QStringLiteral("0000"); },
         "ERRO ao informar Número de Loja!\r\nValor não pode ser igual a ZERO", Campo::Txt_CodNacECF},
        {"loja acima de 32767", [](PrimeiraExecucao& p) { p.Txt_CodNacECF = QStringLiteral("40000"); },
         "ERRO ao informar Número da Loja!", Campo::Txt_CodNacECF},
        {"ordem com letras", [](PrimeiraExecucao& p) { p.Txt_Ordem = QStringLiteral("x2"); },
         "ERRO ao informar Número do PDV NFC-e!", Campo::Txt_Ordem},
        {"ordem vazia", [](PrimeiraExecucao& p) { p.Txt_Ordem.clear(); }, "ERRO ao informar Número do PDV NFC-e!",
         Campo::Txt_Ordem},
        {"ordem zero", [](PrimeiraExecucao& p) { p.Txt_Ordem = QStringLiteral("000"); },
         "ERRO ao informar Número de Ordem do PDV no Estabelecimento!\r\nValor não pode ser igual a ZERO", Campo::Txt_Ordem},
        {"ecf codigo de cinco digitos",
         [](PrimeiraExecucao& p) { p.Combo2 = QStringLiteral("DARUMA"); p.Combo2_LostFocus(); p.Txt_CodNacECF = QStringLiteral("12345"); },
         "ERRO ao informar Código Nacional do ECF!", Campo::Txt_CodNacECF},
        {"ecf codigo com letra",
         [](PrimeiraExecucao& p) { p.Combo2 = QStringLiteral("DARUMA"); p.Combo2_LostFocus(); p.Txt_CodNacECF = QStringLiteral("12A456"); },
         "ERRO ao informar Código Nacional do ECF!", Campo::Txt_CodNacECF},
        {"ecf endereco digitado que nao e endereco",
         [](PrimeiraExecucao& p) {
             // Leaving the technology list clears the code box, so a valid six-digit code has to
             // be typed after it. Without it the case could stop at the code and not at the
             // address it is about.
             p.Combo2 = QStringLiteral("DARUMA"); p.Combo2_LostFocus();
             p.Txt_CodNacECF = QStringLiteral("123456"); p.txtIpServidor = QStringLiteral("10.0.0.1;x");
         },
         "IP do servidor inválido", Campo::txtIpServidor},
    };
    for (const CasoRecusado& c : casos) {
        SCOPED_TRACE(c.nome);
        // A copy of the globals to compare with after the refusal. EmitenteCNPJ is left out of the
        // comparison because the check of the CNPJ stores its digits even when it refuses them.
        EstadoGlobal antes = a.g;
        PrimeiraExecucao p(a.ctx);
        nfce(p);
        c.preparar(p);
        a.msg.caixas.clear();
        // The set-up object is new for each case, so a focus or a mode left by the case before
        // cannot influence the result.
        EXPECT_FALSE(p.Command1_Click());
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Atenção"), QString::fromUtf8(c.mensagem), Icone::Critico, Botoes::Ok, 1}));
        EXPECT_EQ(p.foco(), c.foco);
        // OK stopped before taking the entries.
        EXPECT_EQ(a.g.ModoRede, antes.ModoRede);
        EXPECT_EQ(a.g.TecnologiaECF, antes.TecnologiaECF);
        EXPECT_EQ(a.g.CodigoNacionalECF, antes.CodigoNacionalECF);
    }
    EXPECT_EQ(linhas("Tb_ECF"), 0);
    EXPECT_EQ(linhas("PARAMETROS"), parametros);
}

TEST_F(PrimeiraExecucaoTest, InvalidCnpjStillLeavesItsDigits) {
    PrimeiraExecucao p(a.ctx);
    p.Msk_CNPJ = QStringLiteral("11.222.333/0001-82");
    EXPECT_FALSE(p.ValidaDados());
    // The mask is stripped and the digits stored before the number is judged, so the global holds
    // them although ValidaDados returns false. Code that reads EmitenteCNPJ cannot take it as
    // proof of a valid number.
    EXPECT_EQ(a.g.EmitenteCNPJ, QStringLiteral("11222333000182"));
}

TEST_F(PrimeiraExecucaoTest, NfceSetUpFillsZerosAndTestsNoPrinter) {
    PrimeiraExecucao p(a.ctx);
    nfce(p);
    EXPECT_EQ(p.Label4, QStringLiteral("Loja:"));
    EXPECT_TRUE(p.OrdemVisivel);
    EXPECT_EQ(p.Txt_CodNacECF, QStringLiteral("0001"));
    EXPECT_EQ(p.Txt_Ordem, QStringLiteral("002"));
    // USB has no number in its name and is stored as port 11. The blanks around the address on the
    // next line have to be gone in IPServidor.
    p.Combo1 = QStringLiteral("USB");
    p.txtIpServidor = QStringLiteral(" 192.168.100.200 ");
    EXPECT_TRUE(p.Command1_Click());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_TRUE(p.ModoNFCe);
    EXPECT_TRUE(a.g.ModoRede);
    EXPECT_EQ(a.g.PortaECF, 11);
    EXPECT_EQ(a.g.TecnologiaECF, QStringLiteral("NFC-e"));
    EXPECT_EQ(a.g.IPServidor, QStringLiteral("192.168.100.200"));
    // An NFC-e terminal has no code typed for it, so one is made from 99 and the four-digit store
    // number: 99 and 0001 give 990001. That is why the store box must have been filled with zeros
    // first.
    EXPECT_EQ(a.g.CodigoNacionalECF, QStringLiteral("990001"));
    EXPECT_EQ(a.g.NumeroLoja, QStringLiteral("0001"));
    EXPECT_EQ(a.g.NumeroCaixa, QStringLiteral("002"));
    EXPECT_EQ(a.g.EmitenteCNPJ, QStringLiteral("11222333000181"));
    // The result is already 1, although this test sets up no printer.
    EXPECT_EQ(a.g.RetornoECF.toInt(), 1);
}

TEST_F(PrimeiraExecucaoTest, LeavingTheTechnologyListResetsTheBoxesEvenWhenUnchanged) {
    PrimeiraExecucao p(a.ctx);
    nfce(p);
    // The list is left a second time with the same text in it. Both boxes are emptied all the
    // same, so a user who only passes through the list has to type the numbers again.
    p.Combo2_LostFocus();
    EXPECT_TRUE(p.Txt_CodNacECF.isEmpty());
    EXPECT_TRUE(p.Txt_Ordem.isEmpty());
    EXPECT_EQ(p.Label4, QStringLiteral("Loja:"));
    p.Txt_CodNacECF = QStringLiteral("7");
    p.Combo2 = QStringLiteral("DARUMA");
    p.Combo2_LostFocus();
    EXPECT_TRUE(p.Txt_CodNacECF.isEmpty());
    EXPECT_EQ(p.Label4, QStringLiteral("Cód. Nac. ECF:"));
    EXPECT_FALSE(p.OrdemVisivel);
    // The ECF code box is not zero-filled; the order box always is.
    p.Txt_CodNacECF = QStringLiteral("12");
    p.Txt_CodNacECF_LostFocus();
    EXPECT_EQ(p.Txt_CodNacECF, QStringLiteral("12"));
    p.Txt_Ordem = QStringLiteral("5");
    p.Txt_Ordem_LostFocus();
    EXPECT_EQ(p.Txt_Ordem, QStringLiteral("005"));
}

TEST_F(PrimeiraExecucaoTest, DarumaSetUpTakesCodeAndPortWithoutPrinterTestAndBlankAddress) {
    // COM10 shows that the whole number is read and not just its first digit. USB maps to 11, just
    // after it.
    for (const auto& [porta, numero] : std::vector<std::pair<QString, int>>{{"COM10", 10}, {"COM1", 1}, {"USB", 11}}) {
        PrimeiraExecucao p(a.ctx);
        p.Msk_CNPJ = QStringLiteral("11222333000181");
        p.Combo1 = porta;
        p.Combo2 = QStringLiteral("DARUMA");
        p.Combo2_LostFocus();
        // The code is kept as text, so its leading zero survives into CodigoNacionalECF.
        p.Txt_CodNacECF = QStringLiteral("012345");
        // A printer set-up may leave the address blank, while the NFC-e mode refuses that. An
        // address that is typed is checked in both modes.
        p.txtIpServidor.clear();
        ASSERT_TRUE(p.Command1_Click()) << porta.toStdString();
        EXPECT_EQ(a.g.PortaECF, numero);
        EXPECT_EQ(a.g.CodigoNacionalECF, QStringLiteral("012345"));
        EXPECT_TRUE(a.g.IPServidor.isEmpty());
        EXPECT_FALSE(p.ModoNFCe);
    }
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST_F(PrimeiraExecucaoTest, KeyFilterKeepsDigitsAndBackspaceOnly) {
    // The codes are 8 for backspace and 48 to 57 for the digits. 47 and 58 are the neighbours just
    // outside that range, and a result of 0 drops the key. The filter refuses Enter, code 13, too,
    // so the window has to let that key pass by itself.
    for (int k : {8, 48, 57})
        EXPECT_EQ(PrimeiraExecucao::SoNumeros(k), k);
    for (int k : {0, 13, 32, 47, 58, 65, 97})
        EXPECT_EQ(PrimeiraExecucao::SoNumeros(k), 0) << k;
}

TEST_F(PrimeiraExecucaoTest, SairAsksAndEndsOnlyOnYes) {
    PrimeiraExecucao p(a.ctx);
    int fim = 0;
    // The hook counts the requests to end the program, so the test can go on after a yes and also
    // see that there was just one.
    p.encerrar = [&] { ++fim; };
    a.msg.responder(Resposta::Nao);
    p.Command2_Click();
    EXPECT_EQ(fim, 0);
    a.msg.responder(Resposta::Sim);
    p.Command2_Click();
    EXPECT_EQ(fim, 1);
    ASSERT_EQ(a.msg.caixas.size(), 2);
    EXPECT_EQ(a.msg.caixas[0].texto, QStringLiteral("Deseja sair ?"));
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Nenhum);
    EXPECT_EQ(a.msg.caixas[0].botoes, Botoes::SimNao);
}

// The Bematech printer test through the loaded stand-in: a printer that does not answer keeps
// the window with the communication box; the port is written into the library's settings.
class PrimeiraExecucaoBematech : public PrimeiraExecucaoTest {
protected:
    void SetUp() override {
        // This override replaces the SetUp of the base class, so it has to be called for the title
        // that the communication box shows.
        PrimeiraExecucaoTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        // The library is copied into the temporary folder because impressora writes the printer's
        // settings file next to it, so each test gives its printer its own behaviour.
        ASSERT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QStringLiteral("libBemaFI32.so")),
                                tmp.filePath(QStringLiteral("libBemaFI32.so"))));
        // The root must be changed before caminhoWindows is used, so that the ini file below lands
        // in the temporary folder. It starts with COM1, which lets a later COM3 prove that the
        // port was written.
        a.amb.raizWindows = tmp.filePath(QStringLiteral("C"));
        QDir().mkpath(a.amb.caminhoWindows(QStringLiteral("C:\\Windows\\System32")));
        QFile ini(a.amb.caminhoWindows(QStringLiteral("C:\\Windows\\System32\\BemaFI32.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Sistema]\r\nPorta=COM1\r\n");
    }
    // Writes the settings of the simulated printer, loads the library and hands it to the context.
    // A test has to call this before Command1_Click. The file is flushed at the latest when f goes
    // out of scope, which is before the printer is first spoken to.
    void impressora(const char* ini) {
        QFile f(tmp.filePath(QStringLiteral("BemaFI32-ecf.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
        bema = std::make_unique<BibliotecaBematech>(tmp.path(), a.amb.raizWindows);
        ASSERT_TRUE(bema->disponivel());
        // The driver gets a plain pointer and bema stays the owner, so bema must live as long as
        // the driver may be used.
        driver.bematech = bema.get();
        a.ctx.driverECF = &driver;
    }
    void preencher(PrimeiraExecucao& p) {
        p.Msk_CNPJ = CnpjValido;
        p.Combo1 = QStringLiteral("COM3");
        p.Combo2 = QStringLiteral("BEMATECH");
        // Called before the code is typed, because leaving the list empties that box. The code has
        // six digits, as printer mode requires.
        p.Combo2_LostFocus();
        p.Txt_CodNacECF = QStringLiteral("031501");
    }
    // Declared before bema and so destroyed after it: the library object is gone by the time its
    // folder is removed.
    QTemporaryDir tmp;
    DriverECF driver;
    std::unique_ptr<BibliotecaBematech> bema;
};

TEST_F(PrimeiraExecucaoBematech, PrinterOffKeepsTheWindowWithTheCommunicationBox) {
    // Makes the printer silent, so the entries pass their checks and only the communication test
    // fails.
    impressora("[Falhas]\nDesligada=1\n");
    PrimeiraExecucao p(a.ctx);
    preencher(p);
    EXPECT_FALSE(p.Command1_Click());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo PDV"),
                                      QStringLiteral("ERRO de comunicação com o ECF!\r\nFavor verificar Porta / Cabo de Comunicação"),
                                      Icone::Critico, Botoes::Ok, 1}));
    // The entries taken stay, and the port is already in the library's settings.
    EXPECT_EQ(a.g.TecnologiaECF, QStringLiteral("BEMATECH"));
    EXPECT_EQ(a.g.PortaECF, 3);
    EXPECT_EQ(Arq_INI::ler(a.amb.caminhoWindows(QStringLiteral("C:\\Windows\\System32\\BemaFI32.ini")),
                           QStringLiteral("Sistema"), QStringLiteral("Porta")),
              QStringLiteral("COM3"));
    EXPECT_EQ(p.Txt_CodNacECF, QStringLiteral("031501"));
}

TEST_F(PrimeiraExecucaoBematech, PrinterOnClosesTheWindow) {
    // The printer answers this time, with its clock held at one moment so that the run does not
    // depend on the current time.
    impressora("[Relogio]\nFixo=2026-12-16T10:00:00\n");
    PrimeiraExecucao p(a.ctx);
    preencher(p);
    EXPECT_TRUE(p.Command1_Click());
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    EXPECT_EQ(a.g.CodigoNacionalECF, QStringLiteral("031501"));
}

// The window by its control names: the mode shown after the technology list loses focus, the
// zero fill, and OK closing it once the entries pass.
TEST_F(PrimeiraExecucaoTest, WindowWiring) {
    Frm_PortaCOM w(a.ctx);
    w.show();
    auto* cnpj = w.findChild<QLineEdit*>(QStringLiteral("Msk_CNPJ"));
    auto* tec = w.findChild<QComboBox*>(QStringLiteral("Combo2"));
    auto* loja = w.findChild<QLineEdit*>(QStringLiteral("Txt_CodNacECF"));
    auto* ordem = w.findChild<QLineEdit*>(QStringLiteral("Txt_Ordem"));
    auto* ok = w.findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_TRUE(cnpj && tec && loja && ordem && ok);
    // No technology is chosen in advance, so the user has to pick one, while the address starts
    // with the local machine.
    EXPECT_TRUE(tec->currentText().isEmpty());
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("txtIpServidor"))->text(), QStringLiteral("127.0.0.1"));
    cnpj->setText(QStringLiteral("11222333000181"));
    tec->setCurrentText(QStringLiteral("NFC-e"));
    // The focus event is sent straight to the control, so the handlers run without depending on
    // which window the desktop has made active. The same event object serves the three boxes in
    // turn.
    QFocusEvent sai(QEvent::FocusOut);
    QCoreApplication::sendEvent(tec, &sai);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("Loja:"));
    // isHidden looks at the box itself, not at whether its parents are on the screen.
    EXPECT_FALSE(ordem->isHidden());
    loja->setText(QStringLiteral("1"));
    QCoreApplication::sendEvent(loja, &sai);
    EXPECT_EQ(loja->text(), QStringLiteral("0001"));
    ordem->setText(QStringLiteral("2"));
    QCoreApplication::sendEvent(ordem, &sai);
    EXPECT_EQ(ordem->text(), QStringLiteral("002"));
    // The accepted result shows that the entries passed and the window closed itself; the order
    // number in the globals shows that they were taken from the controls.
    ok->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(a.g.NumeroCaixa, QStringLiteral("002"));
}

// The boxes behave as a typist expects: shortcuts pass, focus selects what is shown so typing
// replaces it, the store box holds no more digits than a store number has; the CNPJ box shows all
// of its text in printer mode; the window stays centred when NFC-e widens it.
TEST_F(PrimeiraExecucaoTest, CaixasDaJanelaParaQuemDigita) {
    Frm_PortaCOM w(a.ctx);
    const auto [cnpj, tec, loja, ordem] = mostraJanela(w);
    ASSERT_TRUE(cnpj && tec && loja);
    const QPoint centroTela = w.screen()->availableGeometry().center();
    // Allows two pixels in total, across both directions, since halving an odd width or height
    // rounds.
    auto centrada = [&] { return (w.frameGeometry().center() - centroTela).manhattanLength() <= 2; };

    cnpj->setText(QStringLiteral("11222333000181"));
    EXPECT_GE(cnpj->width(), cnpj->fontMetrics().horizontalAdvance(cnpj->displayText()));
    EXPECT_TRUE(centrada());

    tec->setCurrentText(QStringLiteral("NFC-e"));
    QFocusEvent sai(QEvent::FocusOut);
    QCoreApplication::sendEvent(tec, &sai);
    EXPECT_TRUE(centrada());
    // Five digits are enough for the highest store number, 32767. Numbers above it with the same
    // length are left to the check made by OK.
    EXPECT_EQ(loja->maxLength(), 5);

    loja->setText(QStringLiteral("0000"));
    loja->setFocus();
    QFocusEvent entra(QEvent::FocusIn);
    // The event is sent by hand in case setFocus alone brings none, and the pending events are
    // then processed so that a selection made a moment later is in place before it is read.
    QCoreApplication::sendEvent(loja, &entra);
    QCoreApplication::processEvents();
    EXPECT_EQ(loja->selectedText(), QStringLiteral("0000"));
    QTest::keyClicks(loja, QStringLiteral("12"));
    EXPECT_EQ(loja->text(), QStringLiteral("12"));
    // Ctrl+A is a shortcut, not a letter to refuse.
    QTest::keyClick(loja, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(loja->selectedText(), QStringLiteral("12"));
    // The 12 is still selected, so the first key replaces it. The sixth digit finds the box full
    // and is dropped, which leaves 12345.
    QTest::keyClicks(loja, QStringLiteral("123456"));
    EXPECT_EQ(loja->text(), QStringLiteral("12345"));
}

// Tab and Enter pass the store box's digit filter: Tab moves on (the box fills its zeros as it
// is left), Shift+Tab comes back, and Enter in the box presses OK. Keys go to the window as a
// keyboard sends them, to its focused box.
TEST_F(PrimeiraExecucaoTest, TabEEnterSaemDaCaixaDaLoja) {
    Frm_PortaCOM w(a.ctx);
    const auto [cnpj, tec, loja, ordem] = mostraJanela(w);
    ASSERT_TRUE(cnpj && tec && loja && ordem);
    cnpj->setText(QStringLiteral("11222333000181"));
    tec->setCurrentText(QStringLiteral("NFC-e"));
    QFocusEvent sai(QEvent::FocusOut);
    QCoreApplication::sendEvent(tec, &sai);

    // The keys below go to the window and not to a box, so they land wherever the focus is. The
    // assertion after this makes sure that it is the store box.
    loja->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(w.focusWidget(), loja);
    // The digit gets through and the letter is dropped, so the box holds just 7.
    for (char c : {'7', 'a'})
        QTest::keyClick(w.windowHandle(), c);
    EXPECT_EQ(loja->text(), QStringLiteral("7"));
    // Moving on with the keyboard also sets off the zero fill: the 7 becomes 0007 as the box is
    // left. Going back with Shift+Tab does the same for the order box, from 3 to 003.
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), ordem);
    EXPECT_EQ(loja->text(), QStringLiteral("0007"));
    QTest::keyClick(w.windowHandle(), '3');
    QTest::keyClick(w.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.focusWidget(), loja);
    EXPECT_EQ(ordem->text(), QStringLiteral("003"));

    // Enter is pressed while the store box has the focus. The accepted result proves that the key
    // was not swallowed by the digit filter and that it reached the OK button.
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(a.g.NumeroLoja, QStringLiteral("0007"));
    EXPECT_EQ(a.g.NumeroCaixa, QStringLiteral("003"));
}

// Pictures of the window in printer and NFC-e mode (scripts/screenshot-primeira-execucao.sh).
TEST_F(PrimeiraExecucaoTest, Telas) {
    // Without the variable the test is skipped, so an ordinary run writes no pictures.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_PRIMEIRA");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_PRIMEIRA não definido";
    Frm_PortaCOM w(a.ctx);
    w.show();
    w.findChild<QLineEdit*>(QStringLiteral("Msk_CNPJ"))->setText(QStringLiteral("11222333000181"));
    auto* tec = w.findChild<QComboBox*>(QStringLiteral("Combo2"));
    QFocusEvent sai(QEvent::FocusOut);
    // The label, the order box and the width of the window change only when the list loses focus,
    // so each mode needs the event after the text is set, and the pending events processed before
    // the grab.
    for (const char* modo : {"BEMATECH", "NFC-e"}) {
        tec->setCurrentText(QLatin1String(modo));
        QCoreApplication::sendEvent(tec, &sai);
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QStringLiteral("%1/primeira-%2.png").arg(pasta, QLatin1String(modo))));
    }
}

} // namespace
