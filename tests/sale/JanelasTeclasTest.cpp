// The wiring of the payment dialog, the change window and the help window by objectName, with
// real key events; and their photographs (scripts/screenshot-teclas.sh runs them under Xvfb).

#include "TerminalVenda.h"
#include "sale/Ajuda.h"
#include "sale/ui/frmAjuda.h"
#include "sale/ui/frmFechaCupom.h"
#include "sale/ui/frmFinalizadora.h"
#include "sale/ui/frmVendaItem.h"
#include "support/JanelasModais.h"
#include "base/ui/MensagensQt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace lumivo::teste {
namespace {

TEST(JanelasTeclas, FinalizadoraComTeclasReais) {
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    t.teclas.RoteiroTeste1();
    EstadoFinalizadora estado;
    t.a.g.CodigoFinalizadora = QStringLiteral("01");
    FinalizadoraLogica logica(t.a.ctx, t.tela, estado);
    logica.Form_Load();
    frmFinalizadora janela(logica);
    EXPECT_EQ(janela.windowTitle(), "FINALIZADORA");
    auto* valor = janela.findChild<QLineEdit*>(QStringLiteral("txtValor"));
    ASSERT_TRUE(valor);
    EXPECT_EQ(valor->text(), "32,10");
    EXPECT_EQ(valor->selectedText(), "32,10");
    EXPECT_EQ(valor->maxLength(), 13);
    EXPECT_TRUE(janela.findChild<QPushButton*>(QStringLiteral("Opt_credito"))->isHidden());
    janela.show();
    QTest::keyRelease(valor, Qt::Key_F1); // the payment key comes up in the dialog
    QTest::keyClicks(valor, QStringLiteral("5a0,0.0"));
    EXPECT_EQ(valor->text(), "50,00");
    QTest::keyClick(valor, Qt::Key_C);
    EXPECT_EQ(janela.findChild<QLabel*>(QStringLiteral("txtTipo"))->text(), "CARTÃO CRÉDITO");
    QTest::keyClick(valor, Qt::Key_D);
    EXPECT_EQ(janela.txtTipo->text(), "CARTÃO DÉBITO");
    QTest::keyClick(valor, Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible()) << "the limit keeps it open";
    EXPECT_EQ(valor->text(), "32,10");
    QTest::keyClick(valor, Qt::Key_Return);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(t.a.g.PagamentosCupom, QStringList{"06|32,10|32,10"});
}

// A tender beyond what the form allows is refused at the dialog, on every technology, before the
// device is asked: cash up to the change limit over what is due, any other form up to what is
// due. A zero amount says why on NFC-e as on the printers.
class LimitesPagamento : public ::testing::TestWithParam<const char*> {};

TEST_P(LimitesPagamento, AbsurdoRecusadoNaJanela) {
    const QString tecnologia = QString::fromLatin1(GetParam());
    TerminalVenda t(GetParam(), dispositivo(tecnologia));
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    t.teclas.RoteiroTeste1(); // 32,10
    ASSERT_EQ(textoBrasil(g.SubTotalCupom), "32,10");
    auto janelaDe = [&](const char* codigo, EstadoFinalizadora& estado) {
        g.CodigoFinalizadora = QString::fromLatin1(codigo);
        auto logica = std::make_unique<FinalizadoraLogica>(t.a.ctx, t.tela, estado);
        logica->Form_Load();
        return logica;
    };
    auto digitaNaJanela = [](frmFinalizadora& janela, const char* teclas) {
        janela.show();
        QApplication::setActiveWindow(&janela);
        QTest::keyRelease(janela.windowHandle(), Qt::Key_F1); // the payment key comes up in the dialog
        for (const char* c = teclas; *c; ++c)
            QTest::keyClick(janela.windowHandle(), *c);
        QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    };
    auto valorDe = [](frmFinalizadora& janela) { return janela.findChild<QLineEdit*>(QStringLiteral("txtValor")); };

    // 999.999,99 in cash: the most it takes is what is due and the change limit (1.000,00).
    {
        EstadoFinalizadora estado;
        auto logica = janelaDe("01", estado);
        frmFinalizadora janela(*logica);
        digitaNaJanela(janela, "99999999");
        EXPECT_TRUE(janela.isVisible()) << "the limit keeps it open";
        EXPECT_EQ(t.a.msg.textos().value(0), "O valor limite é: R$ 1.032,10");
        EXPECT_EQ(valorDe(janela)->text(), "32,10") << "a refused amount goes back to what is due";
        janela.close();
    }
    // A cheque gives no change.
    t.a.msg.caixas.clear();
    {
        EstadoFinalizadora estado;
        auto logica = janelaDe("02", estado);
        frmFinalizadora janela(*logica);
        digitaNaJanela(janela, "5000");
        EXPECT_TRUE(janela.isVisible());
        EXPECT_EQ(t.a.msg.textos().value(0), "O valor limite é: R$ 32,10");
        janela.close();
    }
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_FinalizadoraXCupom").isEmpty());
    EXPECT_TRUE(g.ValorPago.zero());
    EXPECT_TRUE(g.PagamentosCupom.isEmpty());

    // Zero: one box that says why, and nothing recorded.
    t.a.msg.caixas.clear();
    {
        EstadoFinalizadora estado;
        auto logica = janelaDe("01", estado);
        frmFinalizadora janela(*logica);
        digitaNaJanela(janela, "0");
        EXPECT_FALSE(janela.isVisible());
        EXPECT_EQ(t.a.msg.textos(), QStringList{"Valor não pode ser zero\nOu Cupom Fiscal não está Aberto"});
    }
    EXPECT_TRUE(t.linhas("SELECT * FROM Tb_FinalizadoraXCupom").isEmpty());

    // Within the limit the sale closes with its change.
    t.paga(g.TeclaF1, QStringLiteral("100000"));
    EXPECT_EQ(t.troco, (QStringList{"32,10", "1.000,00", "967,90"})) << t.a.msg.textos().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, LimitesPagamento, ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR", "NFC-e"));

// The change window's logic over a 32,10 receipt paid with 50,00, counting the starts of the copy
// timer it is given.
struct TrocoTeste {
    TrocoTeste() {
        t.a.g.SubTotalCupom = Dinheiro::centavos(3210);
        t.a.g.ValorPago = Dinheiro::centavos(5000);
        logica.Tmp_Baixa_Estoque = [this] { ++copias; };
        logica.Form_Load();
    }
    TerminalVenda t{"NFC-e", nfce()};
    FechaCupomLogica logica{t.a.ctx, t.tela};
    int copias = 0;
};

TEST(JanelasTeclas, TrocoFechaComTeclaDeCaractere) {
    TrocoTeste troco;
    auto& [t, logica, copias] = troco;
    frmFechaCupom janela(logica);
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("txtSubTotal"))->text(), "32,10");
    EXPECT_EQ(janela.txtPago->text(), "50,00");
    EXPECT_EQ(janela.txtTroco->text(), "17,90");
    EXPECT_FALSE(t.tela.controle(QStringLiteral("txtCodigo")).habilitado);
    janela.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return copias == 1; }, 5000)) << "the activation starts the copy timer";
    QTest::keyClick(&janela, Qt::Key_F1);
    QTest::keyClick(&janela, Qt::Key_Down);
    EXPECT_TRUE(janela.isVisible());
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(t.tela.controle(QStringLiteral("txtCodigo")).habilitado);
    EXPECT_EQ(copias, 1);
}

// The closing key comes before the window's activation ran (keys typed ahead): the copy timer is
// still started, once.
TEST(JanelasTeclas, TrocoFechadoAntesDaAtivacaoAindaCopiaAVenda) {
    TrocoTeste troco;
    auto& [t, logica, copias] = troco;
    {
        frmFechaCupom janela(logica);
        janela.show();
        QTest::keyClick(&janela, Qt::Key_Return);
        EXPECT_FALSE(janela.isVisible());
        EXPECT_EQ(copias, 1);
    }
    QApplication::processEvents();
    EXPECT_EQ(copias, 1);
}

TEST(JanelasTeclas, AjudaComOitoQuadros) {
    AmbienteTeste a;
    frmAjuda janela(a.ctx);
    EXPECT_EQ(janela.windowTitle(), "Teclas e funções");
    EXPECT_EQ(janela.findChildren<QGroupBox*>().size(), 8);
    EXPECT_EQ(Ajuda::Linhas().size(), 22);
    auto* ok = janela.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "Sair");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(janela.findChild<QPushButton*>(QStringLiteral("Cmd_ChamadoON"))->toolTip(), "Abrir Chamados On-Line");
    for (int tecla : {Qt::Key_Return, Qt::Key_Escape}) {
        janela.show();
        QTest::keyClick(&janela, static_cast<Qt::Key>(tecla));
        EXPECT_FALSE(janela.isVisible());
    }
}

// The sale screen passes its keys to the handler: F1 shows the payment dialog over the real
// window, and Enter there closes the receipt.
TEST(JanelasTeclas, TelaDeVendaDespachaAsTeclas) {
    TerminalVenda t("NFC-e", nfce());
    frmVendaItem tela(t.a.ctx);
    tela.logica().op.ConectaBancos = [](Contexto&) { return true; };
    tela.logica().metrica() = MetricaTela::pixels(1024, 768);
    tela.logica().Form_Load();
    QStringList chamadas;
    tela.teclas().janelas.frmFinalizadora = [&](FinalizadoraLogica& f) { chamadas << f.txtTipo(); };
    tela.teclas().rotinas.Abre_Gaveta = [&](Contexto&) { chamadas << QStringLiteral("Abre_Gaveta"); };
    auto* codigo = tela.findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
    ASSERT_TRUE(codigo);
    QTest::keyClick(codigo, Qt::Key_F6);
    QTest::keyClick(codigo, Qt::Key_G);
    QTest::keyClicks(codigo, QStringLiteral("12"));
    EXPECT_EQ(chamadas, (QStringList{"PIX", "Abre_Gaveta"}));
    EXPECT_EQ(codigo->text(), "12") << "G reaches the box, whose filter drops it";
}

// S opens the service status window and V the NFC-e query window over the sale screen (each
// closed here as soon as it shows).
TEST(JanelasTeclas, TeclasAbremJanelasNFCe) {
    const struct {
        Qt::Key tecla;
        const char* janela;
    } casos[] = {{Qt::Key_S, "lumivo::Frm_NFCeStatus"}, {Qt::Key_V, "lumivo::Frm_Consultas_NFCe"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.janela);
        TerminalVenda t("NFC-e", nfce());
        frmVendaItem tela(t.a.ctx);
        tela.logica().op.ConectaBancos = [](Contexto&) { return true; };
        tela.logica().metrica() = MetricaTela::pixels(1024, 768);
        tela.logica().Form_Load();
        auto* codigo = tela.findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
        ASSERT_TRUE(codigo);
        EXPECT_EQ(JanelasModaisAbertas([&] { QTest::keyClick(codigo, c.tecla); }), QStringList{QLatin1String(c.janela)});
    }
}

// Keys as the keyboard sends them, one after the other with no pause: each goes to the window that
// then holds the keyboard (a modal dialog first), which hands it to its focused control.
void teclas(const QList<std::pair<Qt::Key, QString>>& sequencia) {
    for (const auto& [k, texto] : sequencia) {
        QWidget* janela = QApplication::activeModalWidget();
        if (!janela)
            janela = QApplication::activeWindow();
        ASSERT_TRUE(janela && janela->windowHandle());
        QKeyEvent desce(QEvent::KeyPress, k, Qt::NoModifier, texto);
        QCoreApplication::sendEvent(janela->windowHandle(), &desce);
        QKeyEvent sobe(QEvent::KeyRelease, k, Qt::NoModifier, texto);
        QCoreApplication::sendEvent(janela->windowHandle(), &sobe);
    }
}

// The sale screen on its own, shown with a receipt started, its receipt cursors on the terminal's
// local database.
void abreTelaVenda(TerminalVenda& t, frmVendaItem& tela) {
    tela.cursores().Ado_Cupom.apontar(t.a.pasta.local());
    tela.cursores().Ado_Item.apontar(t.a.pasta.local());
    tela.logica().op.ConectaBancos = [](Contexto&) { return true; };
    tela.logica().metrica() = MetricaTela::pixels(1024, 768);
    tela.logica().Form_Load();
    tela.logica().IniciaCupomTela();
    tela.logica().definirVisivel(true);
    tela.show();
    QApplication::processEvents();
}

QStringList itensDoCupom(TerminalVenda& t, const QVariant& cupom) {
    QStringList r;
    for (const QVariantMap& i : linhasVenda(t.a.pasta.banco(),
                                            QStringLiteral("SELECT COD_PRODUTO FROM Tb_ItemXCupom WHERE Cod_Cupom = ? ORDER BY Id_Item"),
                                            {cupom}))
        r << i.value(QStringLiteral("COD_PRODUTO")).toString();
    return r;
}

// On a printer, the key that closes the change window and the next customer's first code with
// its Enter, typed in one go while the change window is up (queued before the loop takes any of
// them): the closed receipt is cleared from the screen before the code box takes keys again, so
// the code sells in the next receipt.
TEST(JanelasTeclas, CodigoDigitadoAoFecharOTrocoVendeNoCupomSeguinte) {
    TerminalVenda t("DARUMA", daruma());
    ASSERT_TRUE(t.ok);
    frmVendaItem tela(t.a.ctx);
    abreTelaVenda(t, tela);

    for (char c : {'7', '0', '0', '1'})
        QTest::keyClick(tela.windowHandle(), c);
    QTest::keyClick(tela.windowHandle(), Qt::Key_Return);
    ASSERT_EQ(t.a.g.QuantidadeItens, 1) << t.a.msg.textos().join(" | ").toStdString();

    // F1, Enter in the payment dialog pays what is due; once the change window is up, its closing
    // key and the next code with Enter come in one queued run.
    bool pago = false, trocoVisto = false, digitado = false;
    QTimer olha;
    QObject::connect(&olha, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!pago && qobject_cast<frmFinalizadora*>(w)) {
            pago = true;
            QMetaObject::invokeMethod(qApp, [] { teclas({{Qt::Key_Return, QStringLiteral("\r")}}); }, Qt::QueuedConnection);
        } else if (!trocoVisto && qobject_cast<frmFechaCupom*>(w)) {
            trocoVisto = true;
            QMetaObject::invokeMethod(
                qApp,
                [&digitado] {
                    teclas({{Qt::Key_Return, QStringLiteral("\r")},
                            {Qt::Key_7, QStringLiteral("7")},
                            {Qt::Key_0, QStringLiteral("0")},
                            {Qt::Key_0, QStringLiteral("0")},
                            {Qt::Key_2, QStringLiteral("2")},
                            {Qt::Key_Return, QStringLiteral("\r")}});
                    digitado = true;
                },
                Qt::QueuedConnection);
        }
    });
    olha.start(10);
    QMetaObject::invokeMethod(qApp, [] { teclas({{Qt::Key_F1, QString()}}); }, Qt::QueuedConnection);
    // The code typed while the change window was closing is sold once the payment key is done.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return digitado && !qobject_cast<frmFechaCupom*>(QApplication::activeModalWidget()) && t.a.g.QuantidadeItens == 1 && t.a.g.CupomAberto; },
        20000))
        << t.a.msg.textos().join(" | ").toStdString();
    olha.stop();
    ASSERT_TRUE(trocoVisto) << t.a.msg.textos().join(" | ").toStdString();

    EXPECT_TRUE(t.a.msg.textos().isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_EQ(t.a.g.QuantidadeItens, 1);
    EXPECT_TRUE(t.a.g.CupomAberto);
    const auto cupons = t.linhas("SELECT Cod_Cupom FROM Tb_Cupom ORDER BY Cod_Cupom");
    ASSERT_EQ(cupons.size(), 2);
    auto itens = [&](int cupom) { return itensDoCupom(t, cupons[cupom].value(QStringLiteral("COD_CUPOM"))); };
    EXPECT_EQ(itens(0), QStringList{"7001"});
    EXPECT_EQ(itens(1), QStringList{"7002"});
    EXPECT_TRUE(t.disp->impresso().contains(QLatin1String("PRODUTO 7002"))) << t.disp->impresso().toStdString();
    EXPECT_TRUE(tela.findChild<QLineEdit*>(QStringLiteral("txtCodigo"))->text().isEmpty());
}

// A scanner sends two codes, each with its Enter, faster than the printer takes an item: the keys
// queue up while the first item is being sold (the sale lets the event loop run) and the second
// code is read only after the first item is done, so both are sold in the order read.
TEST(JanelasTeclas, CodigoLidoDeUmaVezVendeNaOrdemLida) {
    TerminalVenda t("DARUMA", daruma());
    ASSERT_TRUE(t.ok);
    frmVendaItem tela(t.a.ctx);
    abreTelaVenda(t, tela);
    for (const QString& k : {QStringLiteral("7001\r"), QStringLiteral("7002\r")})
        for (QChar c : k) {
            const Qt::Key tecla = c == u'\r' ? Qt::Key_Return : Qt::Key(c.unicode());
            QCoreApplication::postEvent(tela.windowHandle(), new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(tela.windowHandle(), new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c)));
        }
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.a.g.QuantidadeItens == 2 || !t.a.msg.textos().isEmpty(); }, 20000));
    EXPECT_TRUE(t.a.msg.textos().isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    const auto cupons = t.linhas("SELECT Cod_Cupom FROM Tb_Cupom ORDER BY Cod_Cupom");
    ASSERT_EQ(cupons.size(), 1);
    EXPECT_EQ(itensDoCupom(t, cupons[0].value(QStringLiteral("COD_CUPOM"))), (QStringList{"7001", "7002"}));
    const QString impresso = t.disp->impresso();
    EXPECT_LT(impresso.indexOf(QLatin1String("PRODUTO 7001")), impresso.indexOf(QLatin1String("PRODUTO 7002"))) << impresso.toStdString();
    EXPECT_TRUE(tela.findChild<QLineEdit*>(QStringLiteral("txtCodigo"))->text().isEmpty());
}

// Keys posted to the sale screen's window all at once, as a fast typist's reach the program
// while it is busy: each press and release in the order typed.
void digitaAdiantado(frmVendaItem& tela, const QList<std::pair<Qt::Key, QString>>& sequencia) {
    for (const auto& [k, texto] : sequencia) {
        QCoreApplication::postEvent(tela.windowHandle(), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, texto));
        QCoreApplication::postEvent(tela.windowHandle(), new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, texto));
    }
}

// A code, its Enter, F1 and the cash with its Enter, typed while the printer takes the item: the
// payment dialog opened by F1 gets the amount typed after it, and nothing is left over for the
// sale screen once the sale is closed.
TEST(JanelasTeclas, PagamentoDigitadoAdiantadoVaiParaAJanelaDoPagamento) {
    TerminalVenda t("DARUMA", daruma());
    ASSERT_TRUE(t.ok);
    frmVendaItem tela(t.a.ctx);
    abreTelaVenda(t, tela);
    digitaAdiantado(tela, {{Qt::Key_7, QStringLiteral("7")},
                           {Qt::Key_0, QStringLiteral("0")},
                           {Qt::Key_0, QStringLiteral("0")},
                           {Qt::Key_1, QStringLiteral("1")},
                           {Qt::Key_Return, QStringLiteral("\r")},
                           {Qt::Key_F1, QString()},
                           {Qt::Key_5, QStringLiteral("5")},
                           {Qt::Key_0, QStringLiteral("0")},
                           {Qt::Key_0, QStringLiteral("0")},
                           {Qt::Key_0, QStringLiteral("0")},
                           {Qt::Key_Return, QStringLiteral("\r")}});
    // The change window is closed by a key of its own once it is up (the dialogs run their own
    // event loops, so a timer watches for it).
    // A window still waiting for keys that went elsewhere is closed after a while, so that the
    // fault fails the test rather than hanging it.
    QStringList troco;
    QTimer olha;
    QElapsedTimer desde;
    desde.start();
    QObject::connect(&olha, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != &tela && desde.elapsed() > 15000)
            modal->close();
        auto* f = qobject_cast<frmFechaCupom*>(modal);
        if (f && troco.isEmpty()) {
            troco = QStringList{f->txtPago->text(), f->txtTroco->text()};
            QMetaObject::invokeMethod(qApp, [] { teclas({{Qt::Key_Return, QStringLiteral("\r")}}); }, Qt::QueuedConnection);
        }
    });
    olha.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !troco.isEmpty() && !qobject_cast<frmFechaCupom*>(QApplication::activeModalWidget()) &&
                                           !t.a.g.CupomAberto; },
                                20000))
        << t.a.msg.textos().join(" | ").toStdString();
    olha.stop();
    EXPECT_EQ(troco, (QStringList{"50,00", "49,00"})) << t.a.msg.textos().join(" | ").toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(t.a.msg.textos().isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_FALSE(t.a.g.CupomAberto);
    const auto pagos = t.linhas("SELECT Valor FROM Tb_FinalizadoraXCupom");
    ASSERT_EQ(pagos.size(), 1);
    EXPECT_DOUBLE_EQ(pagos[0]["VALOR"].toDouble(), 50.0);
    EXPECT_TRUE(tela.findChild<QLineEdit*>(QStringLiteral("txtCodigo"))->text().isEmpty());
}

// Esc and S typed together: the question Esc asks gets the S, and the screen is left.
TEST(JanelasTeclas, SimDigitadoComEscRespondeAPergunta) {
    TerminalVenda t("DARUMA", daruma());
    ASSERT_TRUE(t.ok);
    MensagensQt caixas;
    t.a.ctx.msg = &caixas;
    frmVendaItem tela(t.a.ctx);
    abreTelaVenda(t, tela);
    // Windows left waiting are closed after a while (the box's Esc is No), so that the fault fails
    // the test rather than hanging it.
    QTimer fecha;
    QElapsedTimer desde;
    desde.start();
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &tela && desde.elapsed() > 15000)
            modal->close();
    });
    fecha.start(50);
    digitaAdiantado(tela, {{Qt::Key_Escape, QString(QChar(27))}, {Qt::Key_S, QStringLiteral("s")}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tela.isVisible(); }, 20000));
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// The program's boxes belong to the console when nothing else is open; a box the sale screen asks
// stands over the sale screen, so the console is not brought in front of it.
TEST(JanelasTeclas, CaixaDaTelaDeVendaFicaSobreElaENaoSobreOConsole) {
    TerminalVenda t("DARUMA", daruma());
    ASSERT_TRUE(t.ok);
    QWidget console;
    console.show();
    MensagensQt caixas(&console);
    t.a.ctx.msg = &caixas;
    frmVendaItem tela(t.a.ctx);
    abreTelaVenda(t, tela);
    tela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela, 20000));
    QPointer<QWidget> dono;
    QTimer olha;
    QObject::connect(&olha, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &tela)
            return;
        dono = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
        modal->close(); // No: the screen stays
    });
    olha.start(20);
    digitaAdiantado(tela, {{Qt::Key_Escape, QString(QChar(27))}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dono.isNull(); }, 20000));
    EXPECT_EQ(dono.data(), &tela);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget() || QApplication::activeModalWidget() == &tela; }, 20000));
    EXPECT_TRUE(tela.isVisible());
}

TEST(JanelasTeclas, Fotografias) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_TECLAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_TECLAS não definido";
    TerminalVenda t("NFC-e", nfce());
    frmVendaItem tela(t.a.ctx);
    tela.logica().op.ConectaBancos = [](Contexto&) { return true; };
    tela.logica().metrica() = frmVendaItem::metricaDaTela(QGuiApplication::primaryScreen());
    tela.logica().Form_Load();
    tela.logica().Form_Activate();
    t.a.g.NumeroLoja = QStringLiteral("001");
    t.a.g.TipoAliquota[0] = QStringLiteral("T");
    t.a.g.ValorAliquota[0] = QStringLiteral("17");
    auto foto = [&](QWidget& w, const char* nome) {
        QApplication::processEvents();
        QTest::qWait(100);
        EXPECT_TRUE(w.grab().save(QStringLiteral("%1/teclas-%2.png").arg(pasta, QLatin1String(nome))));
    };
    VendaItem& v = tela.logica();
    v.IniciaCupomTela();
    for (int i = 0; i < 4; ++i) {
        const qint64 total = (i + 1) * 1250;
        v.AdicionaItemCupomTela({QStringLiteral("%1").arg(7001 + i, 14, 10, QLatin1Char('0')),
                                 QStringLiteral("PRODUTO %1").arg(7001 + i).leftJustified(30), QStringLiteral("UN"),
                                 QStringLiteral("%1").arg((i + 1) * 1000, 7, 10, QLatin1Char('0')),
                                 QStringLiteral("%1").arg(1250, 9, 10, QLatin1Char('0')),
                                 QStringLiteral("%1").arg(total, 12, 10, QLatin1Char('0')), QStringLiteral("01"),
                                 QStringLiteral("0")});
    }
    t.a.g.SubTotalCupom = Dinheiro::centavos(12500);
    t.a.g.SimboloMoeda = QStringLiteral("R$");
    v.AdicionaLinhasCupom(FinalizadoraLogica::LinhasPagamento(QStringLiteral("DINHEIRO"), QStringLiteral("R$"),
                                                              Dinheiro::centavos(12500), Dinheiro::centavos(5000), true));
    v.definirTexto(QStringLiteral("txtSubTotal"), QStringLiteral("125,00"));
    tela.show();
    foto(tela, "venda");

    EstadoFinalizadora estado;
    t.a.g.CodigoFinalizadora = QStringLiteral("05");
    t.a.g.ValorPago = Dinheiro::centavos(5000);
    FinalizadoraLogica pagamento(t.a.ctx, v, estado);
    pagamento.Form_Load();
    frmFinalizadora finalizadora(pagamento, &tela);
    finalizadora.show();
    foto(finalizadora, "finalizadora");
    finalizadora.hide();

    t.a.g.ValorPago = Dinheiro::centavos(15000);
    FechaCupomLogica troco(t.a.ctx, v);
    troco.Form_Load();
    frmFechaCupom fecha(troco, &tela);
    fecha.show();
    foto(fecha, "fechacupom");
    fecha.hide();

    frmAjuda ajuda(t.a.ctx, &tela);
    ajuda.show();
    foto(ajuda, "ajuda");
}

} // namespace
} // namespace lumivo::teste
