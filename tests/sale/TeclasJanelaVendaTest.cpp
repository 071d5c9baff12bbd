// The sale screen as a cashier meets it: keys typed at the top-level window go where a keyboard
// sends them (the focused box, or the window when nothing has the focus) and the window previews
// them all; lines are chosen by clicking the receipt list. NFC-e pseudo-device, items sold
// through the driver into a fresh if.db.

#include "VendaTeste.h"
#include "base/Instalacao.h"
#include "base/Variaveis_Globais.h"
#include "console/ui/TeclasArquivo.h"
#include "device/DriverECF.h"
#include "products/EdicaoProduto.h"
#include "sale/Vendedor.h"
#include "sale/ui/frmVendaItem.h"
#include "support/VendaTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace lumivo::teste {
namespace {

// A shown NFC-e sale screen over products 1 to 3 (ARROZ, FEIJAO, ACUCAR at 2,00).
struct JanelaTeclado {
    JanelaTeclado() {
        a.ctx.driverECF = &driver;
        // The start-up defaults, the sale keys' codes among them.
        Variaveis_Globais::InicializaVariaveis(a.g, QDate(2026, 12, 16), a.pasta.caminho(), InstalacaoConfig());
        apontaCursoresVenda(a);
        identidadeVenda(a.g, QStringLiteral("NFC-e"));
        a.g.VendaLiberada = 1;
        a.g.PermissaoCancelamento = 1;
        executaSql(a.pasta.banco(), QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
        const char* nomes[] = {"ARROZ", "FEIJAO", "ACUCAR"};
        for (int c = 1; c <= 3; ++c)
            produtoVenda(a.pasta.banco(), c, QString::fromLatin1(nomes[c - 1]), QStringLiteral("01"),
                         {{QStringLiteral("ABREVIACAO"), QString::fromLatin1(nomes[c - 1])}});
        executaSql(a.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET PRECO = 2"));
        EXPECT_TRUE(a.form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")));
        tela = std::make_unique<frmVendaItem>(a.ctx);
        tela->cursores().Ado_Cupom.apontar(a.pasta.local());
        tela->cursores().Ado_Item.apontar(a.pasta.local());
        tela->logica().op.ConectaBancos = [](Contexto&) { return true; };
        // Without the connect step there is no configuration file to hand the component.
        tela->logica().op.Carrega_Config_Componente = [](Contexto&) {};
        tela->logica().metrica() = MetricaTela::pixels(1024, 768);
        tela->logica().Form_Load();
        tela->logica().IniciaCupomTela();
        tela->logica().definirVisivel(true);
        tela->show();
        QApplication::processEvents();
        codigo = tela->findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
        lista = tela->findChild<QListWidget*>(QStringLiteral("lstCupom"));
    }
    // A key as the keyboard sends it: to the window, which hands it to its focused control.
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(tela->windowHandle(), k, m); }
    void digita(const char* texto) {
        for (const char* c = texto; *c; ++c)
            QTest::keyClick(tela->windowHandle(), *c);
    }
    void vende(const char* produto) {
        digita(produto);
        tecla(Qt::Key_Return);
    }
    void clica(int linha) {
        ASSERT_LT(linha, lista->count());
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                          lista->visualItemRect(lista->item(linha)).center());
    }
    QStringList receipt() const {
        QStringList r;
        for (const LinhaCupom& l : tela->logica().lstCupom())
            r << l.texto;
        return r;
    }
    QList<QVariantMap> itens() {
        return linhasVenda(a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_ItemXCupom ORDER BY Id_Item"));
    }

    AmbienteTeste a;
    DriverECF driver;
    std::unique_ptr<frmVendaItem> tela;
    QLineEdit* codigo = nullptr;
    QListWidget* lista = nullptr;
};

// A compulsory salesperson whose window closed without a choice leaves the code box disabled
// and nothing focused: the next key still reaches the key handler, whose common ending gives
// the box back, and the sale goes on.
TEST(TeclasJanelaVenda, SemVendedorATelaContinuaRecebendoTeclas) {
    JanelaTeclado j;
    EstadoGlobal& g = j.a.g;
    g.VendedorObrigatorio = 1;
    int aberturas = 0;
    j.tela->item().janelas.Frm_Vendedor = [&](Vendedor&) {
        // The first time "Fechar"; then a salesperson is chosen.
        if (++aberturas > 1) {
            g.VendedorCupom = QStringLiteral("ANA");
            g.VendedorSelecionado = 1;
        }
    };
    j.vende("1");
    EXPECT_EQ(j.a.msg.textos(), QStringList{"Favor Selecionar Vendedor!"});
    ASSERT_FALSE(j.codigo->isEnabled());
    ASSERT_EQ(j.tela->focusWidget(), nullptr) << "nothing holds the focus";

    j.tecla(Qt::Key_Return);
    EXPECT_EQ(aberturas, 2) << "Enter reached the item road";
    EXPECT_EQ(g.QuantidadeItens, 1) << j.a.msg.textos().join(u'|').toStdString();
    EXPECT_TRUE(j.codigo->isEnabled());
    EXPECT_EQ(j.tela->focusWidget(), j.codigo);
    j.vende("2");
    EXPECT_EQ(g.QuantidadeItens, 2);
    EXPECT_EQ(j.itens().size(), 2);
}

// Amounts no box or device holds whole are refused with one box before anything is recorded,
// and the next item starts from one unit: a quantity past the device's at the multiplier, an
// item total past the item box's at Enter.
TEST(TeclasJanelaVenda, QuantidadeEValoresAbsurdosSaoRecusadosAntesDoCupom) {
    JanelaTeclado j;
    EstadoGlobal& g = j.a.g;
    VendaItem& v = j.tela->logica();
    j.digita("99999999*");
    EXPECT_EQ(j.a.msg.textos(), QStringList{"Quantidade acima do limite de 9.999,999!"});
    EXPECT_EQ(v.texto(QStringLiteral("txtQuantidade")), "1,000");
    j.vende("1");
    ASSERT_EQ(g.QuantidadeItens, 1) << j.a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(j.itens()[0].value(QStringLiteral("QD")).toDouble(), 1.0);

    // 9.999 x 5.000,00: the item total would not fit its box (nor the device's field).
    executaSql(j.a.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET PRECO = 5000 WHERE CODIGO = 3"));
    EXPECT_TRUE(j.a.form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")));
    j.a.msg.caixas.clear();
    j.digita("9999*");
    EXPECT_EQ(v.texto(QStringLiteral("txtQuantidade")), "9999,000");
    j.vende("3");
    EXPECT_EQ(j.a.msg.textos(), QStringList{"Total do item acima do limite de R$ 9.999.999,99!"});
    EXPECT_EQ(g.QuantidadeItens, 1);
    EXPECT_EQ(j.itens().size(), 1);
    EXPECT_EQ(v.texto(QStringLiteral("txtQuantidade")), "1,000");
    EXPECT_EQ(j.tela->focusWidget(), j.codigo);
    // Every box shows its whole value.
    j.tecla(Qt::Key_Backspace);
    j.vende("3");
    EXPECT_EQ(g.QuantidadeItens, 2);
    EXPECT_EQ(v.texto(QStringLiteral("txtSubTotal")), "5.002,00");
}

// A product the editor saves on an NFC-e terminal sells; one that lacks a column the note needs
// is refused at the scan, naming it, before any receipt opens.
TEST(TeclasJanelaVenda, ProdutoDoEditorVendeEOIncompletoERecusadoNaLeitura) {
    JanelaTeclado j;
    EstadoGlobal& g = j.a.g;
    g.CodigoRegimeTributario = 1;
    // The editor as a manager fills it, in a shop with no supplier registered.
    EdicaoProduto e(j.a.ctx);
    e.Form_Activate(QStringLiteral("9"));
    e.txtDescricao = QStringLiteral("MACARRAO ESPAGUETE 500G");
    e.txtAbreviacao = QStringLiteral("MACARRAO 500G");
    e.txtST = QStringLiteral("01");
    e.txtDEP = QStringLiteral("1");
    e.txtUnitario = QStringLiteral("4,99");
    e.TxtUN = QStringLiteral("UN");
    e.Txt_CST = QStringLiteral("102");
    e.Text1 = QStringLiteral("1102");
    e.Txt_UN_Entrada = QStringLiteral("UN");
    e.Txt_QD_Embalagem = QStringLiteral("1");
    e.cmdOK_Click();
    EXPECT_EQ(j.a.msg.textos(), QStringList{"Entre com o código NCM do Produto (8 dígitos)"});
    e.Txt_NCM = QStringLiteral("19021900");
    j.a.msg.caixas.clear();
    e.cmdOK_Click();
    EXPECT_EQ(j.a.msg.textos(), QStringList{"Produto 9 gravado!"});
    const auto linha = linhasVenda(j.a.pasta.banco(), QStringLiteral("SELECT CFOP_ECF, CFOP_ENTRADA, Origem, CST, CST_PIS, "
                                                                     "CST_Cofins FROM PRODUTOS WHERE CODIGO = 9"));
    ASSERT_EQ(linha.size(), 1);
    EXPECT_EQ(linha[0].value(QStringLiteral("CFOP_ECF")).toString(), "5102");
    EXPECT_EQ(linha[0].value(QStringLiteral("CFOP_ENTRADA")).toString(), "1102");
    EXPECT_EQ(linha[0].value(QStringLiteral("ORIGEM")).toString(), "0");
    EXPECT_EQ(linha[0].value(QStringLiteral("CST_PIS")).toString(), "49");

    produtoVenda(j.a.pasta.banco(), 8, QStringLiteral("SEM NCM"), QStringLiteral("01"),
                 {{QStringLiteral("ABREVIACAO"), QStringLiteral("SEM NCM")}, {QStringLiteral("Cod_NCM"), QVariant()},
                  {QStringLiteral("CST_PIS"), QString()}});
    EXPECT_TRUE(j.a.form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")));
    j.a.msg.caixas.clear();
    j.vende("8");
    EXPECT_EQ(j.a.msg.textos(),
              QStringList{"Cadastro do Produto Incompleto!\r\nFalta: NCM (Cod_NCM), CST do PIS (CST_PIS)"});
    EXPECT_EQ(contaLinhas(j.a.pasta.banco(), QStringLiteral("Tb_Cupom")), 0) << "no receipt opened";

    j.a.msg.caixas.clear();
    j.tecla(Qt::Key_Backspace);
    j.vende("9");
    EXPECT_TRUE(j.a.msg.textos().isEmpty()) << j.a.msg.textos().join(u'|').toStdString();
    ASSERT_EQ(g.QuantidadeItens, 1);
    EXPECT_EQ(j.itens()[0].value(QStringLiteral("CFOP_ECF")).toString(), "5102");
}

// An ICMS code of the other regime's table is refused at the scan, naming it, before any
// receipt is opened; the code of the regime's own table sells.
TEST(TeclasJanelaVenda, SituacaoTributariaDeOutroRegimeRecusadaNaLeitura) {
    const struct {
        int crt;
        const char* produto; // 1: CSOSN 102; 4: CST 00
        const char* caixa;   // empty: sold
    } casos[] = {
        {3, "1", "Regime tributário do emitente (CRT 3) não combina com a situação tributária 102 do produto 1.\r\n"
                 "O cadastro do produto pede o CST do ICMS (2 dígitos)."},
        {1, "4", "Regime tributário do emitente (CRT 1) não combina com a situação tributária 00 do produto 4.\r\n"
                 "O cadastro do produto pede o CSOSN (3 dígitos, Simples Nacional)."},
        {4, "4", "Regime tributário do emitente (CRT 4) não combina com a situação tributária 00 do produto 4.\r\n"
                 "O cadastro do produto pede o CSOSN (3 dígitos, Simples Nacional)."},
        {3, "4", ""},
        {1, "1", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("CRT ") + std::to_string(c.crt) + ", produto " + c.produto);
        JanelaTeclado j;
        produtoVenda(j.a.pasta.banco(), 4, QStringLiteral("OLEO"), QStringLiteral("01"),
                     {{QStringLiteral("ABREVIACAO"), QStringLiteral("OLEO")}, {QStringLiteral("CST"), QStringLiteral("00")}});
        EXPECT_TRUE(j.a.form2.BD.abrir(QStringLiteral("select * from PRODUTOS order by CODIGO")));
        j.a.g.CodigoRegimeTributario = static_cast<qint16>(c.crt);
        j.vende(c.produto);
        if (*c.caixa) {
            EXPECT_EQ(j.a.msg.textos(), QStringList{QString::fromUtf8(c.caixa)});
            EXPECT_EQ(contaLinhas(j.a.pasta.banco(), QStringLiteral("Tb_Cupom")), 0) << "no receipt opened";
        } else {
            EXPECT_TRUE(j.a.msg.textos().isEmpty()) << j.a.msg.textos().join(u'|').toStdString();
            EXPECT_EQ(j.a.g.QuantidadeItens, 1);
        }
    }
}

// The line clicked is the one key I cancels; E, which NFC-e cannot do, says so.
TEST(TeclasJanelaVenda, IClicadoCancelaALinhaClicadaEENaoCancelaEmSilencio) {
    JanelaTeclado j;
    for (const char* p : {"1", "2", "3"})
        j.vende(p);
    ASSERT_EQ(j.a.g.QuantidadeItens, 3) << j.a.msg.textos().join(u'|').toStdString();
    ASSERT_EQ(j.lista->count(), 8);
    j.clica(5);
    EXPECT_EQ(j.tela->logica().lstCupomSelecionada(), 5);

    j.a.msg.responder(Resposta::Sim);
    j.tecla(Qt::Key_I);
    const QStringList r = j.receipt();
    ASSERT_EQ(r.size(), 10) << r.join(u'\n').toStdString();
    EXPECT_EQ(r[8], "     C A N C E L A M E N T O   I T E M");
    EXPECT_TRUE(r[9].startsWith(QLatin1String("001-00000000000001 ARROZ"))) << r[9].toStdString();
    // The cancelled item keeps its row, marked.
    QStringList vendidos;
    for (const QVariantMap& i : j.itens())
        vendidos << i.value(QStringLiteral("COD_PRODUTO")).toString() + u'/' + i.value(QStringLiteral("STATUS")).toString();
    EXPECT_EQ(vendidos, (QStringList{"1/1", "2/0", "3/0"}));
    EXPECT_EQ(j.tela->logica().texto(QStringLiteral("txtSubTotal")), "4,00");

    j.a.msg.caixas.clear();
    j.a.msg.responder(Resposta::Sim);
    j.tecla(Qt::Key_E);
    ASSERT_EQ(j.a.msg.caixas.size(), 2);
    EXPECT_EQ(j.a.msg.caixas[1], (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Erro!\r\nItem não pode ser Cancelado!"),
                                       Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(j.receipt(), r);
    EXPECT_EQ(j.itens().size(), 3);
}

// Past item 999 the number no longer fits the line's three columns: I still cancels the item
// clicked, by its own number.
TEST(TeclasJanelaVenda, ICancelaOItemMil) {
    JanelaTeclado j;
    EstadoGlobal& g = j.a.g;
    // The first 999 items down the same item road as Enter, without the keyboard's round trips
    // and with the window drawn once at the end rather than after each item.
    VendaItem& v = j.tela->logica();
    const auto desenha = std::exchange(v.aoMudar, nullptr);
    for (int i = 0; i < 999; ++i) {
        v.definirTexto(QStringLiteral("txtCodigo"), QStringLiteral("1"));
        (void)j.tela->item().TeclaEnter();
    }
    v.aoMudar = desenha;
    v.aoMudar(QString());
    ASSERT_EQ(g.QuantidadeItens, 999) << j.a.msg.textos().join(u'|').toStdString();
    j.vende("2");
    j.vende("3");
    ASSERT_EQ(g.QuantidadeItens, 1001);
    const int linhaMil = j.lista->count() - 2;
    ASSERT_TRUE(j.receipt()[linhaMil].startsWith(QLatin1String("1000-00000000000002 FEIJAO")));
    j.clica(linhaMil);

    j.a.msg.responder(Resposta::Sim);
    j.tecla(Qt::Key_I);
    EXPECT_TRUE(g.ItemCancelado) << j.a.msg.textos().join(u'|').toStdString();
    EXPECT_TRUE(j.receipt().last().startsWith(QLatin1String("1000-00000000000002 FEIJAO"))) << j.receipt().last().toStdString();
    EXPECT_EQ(linhasVenda(j.a.pasta.banco(), QStringLiteral("SELECT Status FROM Tb_ItemXCupom WHERE Id_Item = 1000"))
                  .value(0)
                  .value(QStringLiteral("STATUS"))
                  .toInt(),
              1);
    EXPECT_EQ(linhasVenda(j.a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_ItemXCupom WHERE Id_Item IN (100, 1001)")).size(), 2);
}

// Keys played from a file are taken as typed ones: each reaches the control focused when the
// screen takes it. An item slower than the player's pace disables the code box while the next
// code and its Enter are typed; they wait and both items are sold.
TEST(TeclasJanelaVenda, TeclasTocadasDuranteItemLentoNaoSePerdem) {
    JanelaTeclado j;
    j.tela->activateWindow();
    // The item is slow: the code box stays disabled past a few of the player's keys.
    struct ItemLento : QObject {
        QLineEdit* codigo = nullptr;
        bool eventFilter(QObject* alvo, QEvent* e) override {
            if (alvo == codigo && e->type() == QEvent::EnabledChange && !codigo->isEnabled())
                QThread::msleep(150);
            return false;
        }
    } lento;
    lento.codigo = j.codigo;
    j.codigo->installEventFilter(&lento);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("teclas.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("texto 1\ntecla Return\ntexto 2\ntecla Return\n");
    f.close();
    TeclasArquivo tocador;
    QString erro;
    ASSERT_TRUE(tocador.carregar(f.fileName(), &erro)) << erro.toStdString();
    tocador.iniciar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return j.a.g.QuantidadeItens == 2; }, 60000))
        << j.a.msg.textos().join(u'|').toStdString() << " itens: " << j.a.g.QuantidadeItens;
    const QList<QVariantMap> itens = j.itens();
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0].value(QStringLiteral("COD_PRODUTO")).toLongLong(), 1);
    EXPECT_EQ(itens[1].value(QStringLiteral("COD_PRODUTO")).toLongLong(), 2);
    EXPECT_TRUE(j.a.msg.textos().isEmpty()) << j.a.msg.textos().join(u'|').toStdString();
}

} // namespace
} // namespace lumivo::teste
