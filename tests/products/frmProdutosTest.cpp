// The product list window, keys sent to the top-level window as a keyboard does: the code and
// description searches opening the editor, Esc's question, and a print during which Esc,
// refresh, search and leave wait while "Cancelar" stops it; and, when LUMIVO_TELAS_CADASTRO
// names a folder, the pictures of the five registration windows (scripts/screenshot-produtos-cadastro.sh).

#include "base/AtualizaBD.h"
#include "base/ConectaBancos.h"
#include "base/Instalacao.h"
#include "base/ParametrosBD.h"
#include "products/ConsultaNCM.h"
#include "products/ManutencaoEstoque.h"
#include "products/RepositorioProdutos.h"
#include "products/ui/Frm_Consulta_NCM.h"
#include "products/ui/Frm_HelpProdutoEdit.h"
#include "products/ui/Frm_Manutencao.h"
#include "products/ui/frmProdutoEdit.h"
#include "products/ui/frmProdutos.h"
#include "support/Fixtures.h"
#include "support/TextoPdf.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace lumivo::teste {
namespace {

// Adds one product to the local database; only the code and description vary between callers, and
// the abbreviation is the description's first 30 characters. The insert is asserted inside this
// helper, so a failure marks the test failed but returns only from here: the caller goes on.
void produtoJanelaLista(const AmbienteTeste& a, qint64 codigo, const QString& descricao) {
    const QVariantMap p{{QStringLiteral("CODIGO"), codigo},
                        {QStringLiteral("DESCRICAO"), descricao},
                        {QStringLiteral("ABREVIACAO"), descricao.left(30)},
                        {QStringLiteral("ST"), QStringLiteral("01")},
                        {QStringLiteral("Situacao_Tributaria"), QStringLiteral("T03,00")},
                        {QStringLiteral("DEP"), 1},
                        {QStringLiteral("PRECO"), QStringLiteral("12.50")},
                        {QStringLiteral("QD"), QStringLiteral("30")},
                        {QStringLiteral("UN"), QStringLiteral("UN")},
                        {QStringLiteral("IAT"), QStringLiteral("A")},
                        {QStringLiteral("IPPT"), QStringLiteral("T")},
                        {QStringLiteral("Tp_ST"), QStringLiteral("ICMS")},
                        {QStringLiteral("Tipo_Prod"), QStringLiteral("MERCADORIA PARA REVENDA")}};
    ASSERT_TRUE(Produtos::InsereProduto(Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)), p));
}

// The keys go to the native window, and Qt hands them on to whichever widget has the focus, so the
// caller must have shown the window and placed the focus first. Each character is sent as Latin-1,
// so the text should stay within that set.
void digitaJanelaLista(QWidget& janela, const QString& texto) {
    for (const QChar c : texto)
        QTest::keyClick(janela.windowHandle(), c.toLatin1());
}

// Tab until `alvo` holds the focus, then Space presses it, as a keyboard does (a mnemonic
// presses its button only after the click's animation).
void apertaJanelaLista(QWidget& janela, QWidget* alvo) {
    // No Tab is sent when the target already has the focus. The limit of 20 ends the loop when the
    // target can't be reached, and the assertion below then reports it.
    for (int i = 0; i < 20 && QApplication::focusWidget() != alvo; ++i)
        QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), alvo);
    // The click is handled inside this call. When it starts a print, control comes back only after
    // the print has ended or been cancelled, so callers can check the outcome at once.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
}

// The focus checks need an active window: until then QApplication::focusWidget() is null and no
// comparison with it could hold.
void ativaJanelaLista(QWidget& janela) {
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
}

// What the window passed when it asked for an editor, copied as strings so that the checks don't
// depend on the editor object after the callback returns.
struct EditorAberto {
    QString tag, codigo;
};

TEST(frmProdutosJanela, TeclasPesquisamEAbremOEditor) {
    AmbienteTeste a;
    // Inserted neither in code order nor in description order. The grid sorts by description, so
    // ARROZ, the last one in and the highest code, must come out as row 0.
    produtoJanelaLista(a, 42, QStringLiteral("FEIJAO CARIOCA"));
    produtoJanelaLista(a, 17, QStringLiteral("CAFE MOIDO 500G"));
    produtoJanelaLista(a, 7891000100103, QStringLiteral("ARROZ TIPO 1 5KG"));
    ListaProdutos logica(a.ctx);
    logica.Form_Load();
    frmProdutos janela(logica);
    QList<EditorAberto> abertos;
    // Stands in for the real editor: it records the request and returns at once, so the window
    // goes straight on to what it does when an editor closes.
    janela.mostraEditor = [&abertos](EdicaoProduto& e, const QString& tag) { abertos << EditorAberto{tag, e.txtCodigo}; };
    ativaJanelaLista(janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Cadastro de Produtos"));
    EXPECT_EQ(janela.legendaGrade->text(), QStringLiteral("3 Produtos Cadastrados"));
    EXPECT_EQ(QApplication::focusWidget(), janela.txtProduto);
    EXPECT_EQ(janela.DataGrid1->model()->index(0, 1).data().toString(), QStringLiteral("ARROZ TIPO 1 5KG"));
    // Slot 01 shows the rate the sale charges (the rate table's), not the text stored once.
    ASSERT_TRUE(Funcoes_Genericas::LeAliquota(a.g, 1, QStringLiteral("T18,00")));
    janela.DataGrid1->viewport()->update();
    // The product was stored with slot 01 and the text T03,00; with slot 1 now set to T18,00, the
    // cell must follow the slot.
    EXPECT_EQ(janela.DataGrid1->model()->index(0, 4).data().toString(), QStringLiteral("T18,00"));

    // A registered code opens its row in the change mode; an unknown one a new product with it.
    digitaJanelaLista(janela, QStringLiteral("17"));
    // The typed 17 finds the code kept with 14 digits, 00000000000017.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].tag, QStringLiteral("Altera"));
    EXPECT_EQ(abertos[0].codigo, QStringLiteral("00000000000017"));
    // Back from the editor: by description from the first row, the code box emptied with the focus.
    EXPECT_EQ(QApplication::focusWidget(), janela.txtProduto);
    EXPECT_TRUE(janela.txtProduto->text().isEmpty());
    EXPECT_EQ(logica.celula(ListaProdutos::Descricao), QStringLiteral("ARROZ TIPO 1 5KG"));
    digitaJanelaLista(janela, QStringLiteral("99"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    ASSERT_EQ(abertos.size(), 2);
    // For an unregistered code the tag carries the typed code itself in place of "Altera".
    EXPECT_EQ(abertos[1].tag, QStringLiteral("99"));

    // The description's beginning moves the grid; Enter on the grid opens that row.
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.txtDescricao);
    digitaJanelaLista(janela, QStringLiteral("FEI"));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    // Still two openings: Enter in the description box only positions the list, and the grid's
    // current row must agree with the logic's.
    EXPECT_EQ(abertos.size(), 2);
    EXPECT_EQ(janela.DataGrid1->currentIndex().row(), logica.lista().atual());
    EXPECT_EQ(logica.celula(ListaProdutos::Codigo), QStringLiteral("00000000000042"));
    janela.DataGrid1->setFocus();
    QTest::keyClick(janela.windowHandle(), Qt::Key_Return);
    ASSERT_EQ(abertos.size(), 3);
    EXPECT_EQ(abertos[2].codigo, QStringLiteral("00000000000042"));

    // Esc asks; No stays, Yes leaves.
    a.msg.responder(Resposta::Nao);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    a.msg.responder(Resposta::Sim);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(a.msg.textos(), (QStringList{QStringLiteral("Deseja sair ?"), QStringLiteral("Deseja sair ?")}));
}

TEST(frmProdutosJanela, ImpressaoEsperaASairECancelarAInterrompe) {
    AmbienteTeste a;
    // The number is padded to three digits so that description order equals numeric order: PRODUTO
    // 009 comes before PRODUTO 010. Sixty products leave the print still running at the 10th and
    // 20th, where the callback acts.
    for (int i = 1; i <= 60; ++i)
        produtoJanelaLista(a, i, QStringLiteral("PRODUTO %1").arg(i, 3, 10, QLatin1Char('0')));
    const QString pdf = a.pasta.arquivo(QStringLiteral("lista.pdf"));
    Funcoes_Genericas::definirImpressoraPadrao([pdf] { return pdf; });
    ListaProdutos logica(a.ctx);
    logica.Form_Load();
    frmProdutos janela(logica);
    // Code 5 is registered, so an Enter that got through during the print would open the editor
    // and fail here.
    janela.mostraEditor = [](EdicaoProduto&, const QString&) { ADD_FAILURE() << "o editor abriu durante a impressão"; };
    ativaJanelaLista(janela);

    // While it prints, Esc, F5, Enter (search) and "&Sair [ESC]" are kept out; the frame
    // covers the grid. Then "Cancelar", reached by the keyboard, stops it on Yes.
    int produtos = 0;
    bool frameVisto = false;
    // Called after each printed product, from within the print itself, so the keys sent here reach
    // the window while the job is running. The exact comparisons make each step happen once.
    janela.aposProdutoImpresso = [&] {
        ++produtos;
        if (produtos == 10) {
            frameVisto = janela.frmImprimir->isVisible() && !janela.DataGrid1->isVisible();
            janela.txtProduto->setFocus();
            digitaJanelaLista(janela, QStringLiteral("5"));
            for (const auto tecla : {Qt::Key_Escape, Qt::Key_F5, Qt::Key_Return})
                QTest::keyClick(janela.windowHandle(), tecla);
            janela.Command3->setFocus();
            QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
            EXPECT_TRUE(janela.isVisible());
        }
        if (produtos == 20) {
            janela.btCancelar->setFocus();
            QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
        }
    };
    // Both answers are queued now because the two questions come up during the single key press
    // that starts the print.
    a.msg.responder(Resposta::Sim); // "Deseja Imprimir?"
    a.msg.responder(Resposta::Sim); // "Cancela Impressão ?"
    apertaJanelaLista(janela, janela.btImprimir);
    EXPECT_TRUE(frameVisto);
    // The cancellation takes effect at once: no 21st product is printed.
    EXPECT_EQ(produtos, 20);
    // Just these two boxes: the Esc and the leave button pressed at the 10th product never asked
    // "Deseja sair ?".
    EXPECT_EQ(a.msg.textos(), (QStringList{QStringLiteral("Impressora padrão: ") + pdf + QStringLiteral("\nDeseja Imprimir?"),
                                           QStringLiteral("Cancela Impressão ?")}));
    EXPECT_FALSE(QFile::exists(pdf)); // the cancelled job is discarded
    EXPECT_FALSE(janela.frmImprimir->isVisible());
    EXPECT_TRUE(janela.DataGrid1->isVisible());
    EXPECT_TRUE(janela.isVisible());

    // A print left alone ends with its total, and the window goes on working.
    janela.aposProdutoImpresso = {};
    // Emptied so that the count below covers this print alone: its opening question and no closing
    // message.
    a.msg.caixas.clear();
    a.msg.responder(Resposta::Sim);
    apertaJanelaLista(janela, janela.btImprimir);
    EXPECT_EQ(a.msg.caixas.size(), 1);
    EXPECT_TRUE(textoPdf(pdf).contains(QStringLiteral("TOTAL DE PRODUTOS CADASTRADOS: 60")));
    // The progress bar is text, and 85 strokes is its full length.
    EXPECT_EQ(janela.barra->text(), QString(85, u'|'));

    // Without a default printer: its box, and nothing printed.
    Funcoes_Genericas::definirImpressoraPadrao([] { return QString(); });
    apertaJanelaLista(janela, janela.btImprimir);
    EXPECT_EQ(a.msg.caixas.last().texto, QStringLiteral("Não existe impressora padrão."));
    // The printer function is shared by the whole process, so it is cleared to keep later tests
    // from inheriting this one.
    Funcoes_Genericas::definirImpressoraPadrao({});
}

// ---- pictures ----

void poeNaTelaCadastro(QWidget& janela, const QString& pasta, const char* nome) {
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    // The folder must already exist, since saving doesn't create it; "frmProdutos" becomes
    // frmProdutos.png inside it.
    EXPECT_TRUE(janela.grab().save(pasta + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png")));
}

TEST(frmProdutosJanela, TelasCadastro) {
    // Unset and empty both skip the test, before any database is prepared.
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_CADASTRO");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_CADASTRO não definido";
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    Variaveis_Globais::InicializaVariaveis(a.g, QDate(2026, 12, 16), a.pasta.caminho(),
                                           InstalacaoConfig::carregar(a.pasta.caminho(), nullptr));
    const char* nomes[] = {"ARROZ TIPO 1 5KG", "FEIJAO CARIOCA 1KG", "CAFE TORRADO E MOIDO 500G", "ACUCAR CRISTAL 5KG",
                           "OLEO DE SOJA 900ML", "MACARRAO ESPAGUETE 500G", "LEITE INTEGRAL 1L"};
    // Incremented before each use, so the first product gets 7891000100101 and the third, CAFE
    // TORRADO E MOIDO 500G, gets 7891000100103, the one opened in the editor further down.
    qint64 codigo = 7891000100100;
    for (const char* n : nomes)
        produtoJanelaLista(a, ++codigo, QString::fromLatin1(n));

    ListaProdutos lista(a.ctx);
    lista.Form_Load();
    frmProdutos janelaLista(lista);
    poeNaTelaCadastro(janelaLista, pasta, "frmProdutos");
    // The list while it prints: the progress frame over the grid.
    const QString pdf = a.pasta.arquivo(QStringLiteral("lista.pdf"));
    Funcoes_Genericas::definirImpressoraPadrao([pdf] { return pdf; });
    int impressos = 0;
    janelaLista.aposProdutoImpresso = [&] {
        // The fourth of seven products, so the picture is taken in mid-print; the job then runs to
        // its end.
        if (++impressos == 4)
            poeNaTelaCadastro(janelaLista, pasta, "frmProdutos_imprimindo");
    };
    a.msg.responder(Resposta::Sim);
    janelaLista.btImprimir->click();
    Funcoes_Genericas::definirImpressoraPadrao({});

    EdicaoProduto editor(a.ctx, &lista);
    // The order matters: the search places the list on the product, the list then loads that row
    // into the editor, and the window is built on the filled editor.
    ASSERT_TRUE(lista.PesquisaProduto(QStringLiteral("7891000100103")));
    ASSERT_TRUE(lista.abreNoEditor(editor));
    frmProdutoEdit janelaEditor(editor, QStringLiteral("Altera"));
    poeNaTelaCadastro(janelaEditor, pasta, "frmProdutoEdit");

    // The editor's product is copied into the shared variables before the stock maintenance is
    // created and shows it.
    a.g.CodigoProdutoSelecionado = editor.txtCodigo;
    a.g.VariavelAuxiliar = editor.txtAbreviacao;
    a.g.QuantidadeEstoque = editor.estoque();
    ManutencaoEstoque manutencao(a.ctx, editor);
    manutencao.MostraProduto();
    Frm_Manutencao janelaManutencao(manutencao);
    poeNaTelaCadastro(janelaManutencao, pasta, "Frm_Manutencao");

    // Declared outside the condition so that the server outlives the NCM query and its window,
    // which are destroyed first. Without a test server the window is still pictured, just without
    // these rows.
    std::optional<BancoServidor> servidor;
    if (servidorDeTeste()) {
        servidor.emplace();
        ASSERT_TRUE(servidor->ok());
        executaSql(servidor->banco(), QStringLiteral("INSERT INTO Tb_NCM (Cod_NCM, Nome_NCM) VALUES "
                                                     "('10063021', 'Arroz semibranqueado ou branqueado, polido'), "
                                                     "('07133319', 'Feijão comum, seco, em grão'), "
                                                     "('09012100', 'Café torrado, não descafeinado')"));
        a.g.ServidorBD = servidor->config();
    }
    ConsultaNCM ncm(a.ctx);
    (void)ncm.Form_Load();
    Frm_Consulta_NCM janelaNCM(ncm);
    poeNaTelaCadastro(janelaNCM, pasta, "Frm_Consulta_NCM");

    Frm_HelpProdutoEdit ajuda(a.ctx);
    poeNaTelaCadastro(ajuda, pasta, "Frm_HelpProdutoEdit");
}

} // namespace
} // namespace lumivo::teste
