// The month's movement over sales recorded by the sale writers (Sintegra::Grava_Item, NFC-e
// mode) and invoices entered through the purchase windows' logic: the work file and the report
// against golden files written from the layout (February 2024, a leap year), the month on each
// technology, a month total the work file cannot hold, the silent server and the data folder's
// file in network mode, and "&Sair".

#include "base/ConectaBancos.h"
#include "base/Mod_ICMP.h"
#include "device/ImpressoraBiblioteca.h"
#include "products/RepositorioProdutos.h"
#include "purchases/MovimentacaoMes.h"
#include "purchases/NotaEntrada.h"
#include "purchases/ui/Frm_ConsultasMes.h"
#include "LojaCompras.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

namespace lumivo::teste {
namespace {

QByteArray conteudoMov(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

QByteArray goldenMov(const QString& nome) {
    return conteudoMov(pastaFontes() + QStringLiteral("/tests/purchases/golden/") + nome);
}

// The rows of Tb_MovECF as "code TP quantity value", by code.
QStringList linhasMovECF(const QSqlDatabase& db) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT Codigo, TP, QD, Valor FROM Tb_MovECF ORDER BY Codigo, TP")));
    QStringList r;
    while (q.next())
        r << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                               q.value(3).toString());
    return r;
}

// A terminal whose products, sales and invoices go through the program's own writers.
class MovimentoTerminal {
public:
    explicit MovimentoTerminal(AmbienteTeste& a) : m_a(a) { lojaCompras(a); }

    void produto(qint64 codigo, const QString& abreviacao, const QString& situacao, int dep, const QString& preco,
                 const QString& un, const QString& iat, const QString& ippt) {
        ErroBanco erro;
        ASSERT_TRUE(Produtos::InsereProduto(m_a.pasta.banco(),
                                            {{QStringLiteral("CODIGO"), codigo},
                                             {QStringLiteral("DESCRICAO"), abreviacao},
                                             {QStringLiteral("ABREVIACAO"), abreviacao},
                                             {QStringLiteral("Situacao_Tributaria"), situacao},
                                             {QStringLiteral("DEP"), dep},
                                             {QStringLiteral("PRECO"), preco},
                                             {QStringLiteral("UN"), un},
                                             {QStringLiteral("IAT"), iat},
                                             {QStringLiteral("IPPT"), ippt},
                                             {QStringLiteral("Tp_ST"), QStringLiteral("ICMS")},
                                             {QStringLiteral("QD"), QStringLiteral("0")},
                                             {QStringLiteral("ST"), QStringLiteral("14")}},
                                            &erro))
            << erro.descricao.toStdString();
    }

    // One receipt item on a day, each on a receipt of its own.
    void vende(qint64 codigo, const QDate& dia, const QString& quantidade, const QString& preco) {
        ++m_item;
        vendeCompras(m_a, codigo, dia, quantidade, preco, 100 + m_item, m_item);
    }

    // February 2024: 7001 on receipts (the 1st and the 29th) and on an outgoing invoice, 7002 with
    // an accented description, 7005 sold but no longer in the local product table; sales of the
    // months around it, an entry, an exit already on a receipt and another supplier's cancelled
    // exit of the same number count nowhere.
    void fevereiro() {
        produto(7001, QStringLiteral("CAFE TORRADO 500G"), QStringLiteral("T17,00"), 1, QStringLiteral("20.00"),
                QStringLiteral("UN"), QStringLiteral("A"), QStringLiteral("T"));
        produto(7002, QStringLiteral("AÇÚCAR CRISTAL 1KG"), QStringLiteral("F1"), 12, QStringLiteral("4.50"),
                QStringLiteral("KG"), QStringLiteral("T"), QStringLiteral("P"));
        produto(7005, QStringLiteral("PRODUTO REMOVIDO"), QStringLiteral("T18,00"), 3, QStringLiteral("9.99"),
                QStringLiteral("UN"), QStringLiteral("A"), QStringLiteral("T"));
        vende(7001, QDate(2024, 1, 31), QStringLiteral("7"), QStringLiteral("20"));
        vende(7001, QDate(2024, 2, 1), QStringLiteral("3"), QStringLiteral("20"));
        vende(7001, QDate(2024, 2, 29), QStringLiteral("2"), QStringLiteral("20"));
        vende(7001, QDate(2024, 3, 1), QStringLiteral("11"), QStringLiteral("20"));
        vende(7002, QDate(2024, 2, 10), QStringLiteral("1,5"), QStringLiteral("4,5"));
        vende(7005, QDate(2024, 2, 15), QStringLiteral("1"), QStringLiteral("9,99"));
        notaCompras(m_a, FornecedorComprasA, QStringLiteral("40"), TipoNotaEntrada::Saida, QStringLiteral("12022024"), 7001,
             QStringLiteral("4,0000"), QStringLiteral("20,000000"));
        notaCompras(m_a, FornecedorComprasB, QStringLiteral("40"), TipoNotaEntrada::Saida, QStringLiteral("13022024"), 7001,
             QStringLiteral("6,0000"), QStringLiteral("20,000000"));
        cancelaNotaCompras(m_a, FornecedorComprasB, QStringLiteral("40"));
        notaCompras(m_a, FornecedorComprasA, QStringLiteral("41"), TipoNotaEntrada::Entrada, QStringLiteral("14022024"), 7002,
             QStringLiteral("50,0000"), QStringLiteral("3,000000"));
        notaCompras(m_a, FornecedorComprasA, QStringLiteral("42"), TipoNotaEntrada::SaidaCupom, QStringLiteral("14022024"), 7002,
             QStringLiteral("2,0000"), QStringLiteral("4,500000"));
        QSqlQuery q(m_a.pasta.banco());
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM PRODUTOS WHERE CODIGO = 7005")));
        m_a.msg.caixas.clear();
    }

private:
    AmbienteTeste& m_a;
    int m_item = 0;
};

class MovimentacaoMesTeste : public ::testing::Test {
protected:
    MovimentacaoMesTeste() : t(a) {}
    AmbienteTeste a;
    MovimentoTerminal t;
};

TEST_F(MovimentacaoMesTeste, FevereiroBissextoNosArquivosDeOuro) {
    t.fevereiro();
    a.relogio.definir(QDateTime(QDate(2024, 2, 20), QTime(18, 0)));
    MovimentacaoMes m(a.ctx);
    QList<bool> banner;
    m.aguarde = [&](bool ligado) { banner << ligado; };
    ASSERT_TRUE(m.Form_Load()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_TRUE(a.msg.caixas.isEmpty()) << a.msg.textos().join(u'|').toStdString();
    EXPECT_EQ(banner, (QList<bool>{true, false}));
    EXPECT_EQ(m.primeiroDia, QDate(2024, 2, 1));
    EXPECT_EQ(m.ultimoDia, QDate(2024, 2, 29));
    EXPECT_EQ(conteudoMov(m.arquivoTrabalho()), goldenMov(QStringLiteral("movimento.txt")));
    // One "TT" row per code, read back from the file.
    EXPECT_EQ(linhasMovECF(a.pasta.banco()),
              (QStringList{"7001 TT 9 180", "7002 TT 1.5 6.75", "7005 TT 1 9.99"}));
    ASSERT_EQ(m.linhas.size(), 2);
    EXPECT_EQ(m.linhas[0], (QStringList{"00000000007001", "CAFE TORRADO 500G", "T17,00", "01", "20,00", "UN", "A", "T",
                                        "ICMS", "9,000", "180,00"}));
    EXPECT_EQ(m.linhas[1], (QStringList{"00000000007002", "AÇÚCAR CRISTAL 1KG", "F1", "12", "4,50", "KG", "T", "P",
                                        "ICMS", "1,500", "6,75"}));
    // 7005 has no row to show, yet counts in the total.
    EXPECT_EQ(m.totalGeral, QStringLiteral("196,74"));

    ASSERT_TRUE(m.Cmd_Gravar_Click());
    EXPECT_EQ(conteudoMov(m.arquivoRelatorio()), goldenMov(QStringLiteral("Movimentacao_Produtos.txt")));
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto,
              QStringLiteral("Arquivo Gravado com sucesso !\r\n") + QDir::toNativeSeparators(m.arquivoRelatorio()));
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Informacao);
    EXPECT_EQ(a.msg.caixas[0].titulo, QStringLiteral("Lumivo"));
    EXPECT_EQ(MovimentacaoMes::cabecalhoRelatorio().size(), 171);

    // A second load starts from an empty table and a fresh work file; "&Sair" takes the file.
    ASSERT_TRUE(m.Form_Load());
    EXPECT_EQ(linhasMovECF(a.pasta.banco()).size(), 3);
    EXPECT_EQ(conteudoMov(m.arquivoTrabalho()), goldenMov(QStringLiteral("movimento.txt")));
    m.Command2_Click();
    EXPECT_FALSE(QFile::exists(m.arquivoTrabalho()));
    EXPECT_EQ(a.msg.caixas.size(), 1);
}

TEST_F(MovimentacaoMesTeste, MesSemMovimentoMostraZeroEGravaSoCabecalhoETotal) {
    a.relogio.definir(QDateTime(QDate(2023, 4, 10), QTime(9, 0)));
    MovimentacaoMes m(a.ctx);
    ASSERT_TRUE(m.Form_Load());
    EXPECT_EQ(m.ultimoDia, QDate(2023, 4, 30));
    EXPECT_TRUE(m.linhas.isEmpty());
    EXPECT_EQ(m.totalGeral, QStringLiteral("0,00"));
    EXPECT_EQ(conteudoMov(m.arquivoTrabalho()), QByteArray());
    ASSERT_TRUE(m.Cmd_Gravar_Click());
    EXPECT_EQ(conteudoMov(m.arquivoRelatorio()),
              (MovimentacaoMes::cabecalhoRelatorio() + QStringLiteral("\r\nTOTAL GERAL:  0,00")).toLatin1());
}

TEST_F(MovimentacaoMesTeste, TotalQueNaoCabeNoArquivoParaACargaENomeiaOProduto) {
    t.fevereiro();
    a.relogio.definir(QDateTime(QDate(2024, 2, 20), QTime(18, 0)));
    MovimentacaoMes m(a.ctx);
    ASSERT_TRUE(m.Form_Load());
    const QStringList antes = linhasMovECF(a.pasta.banco());
    // 10.000 kg in the month: one more digit than the file's quantity field holds.
    t.vende(7002, QDate(2024, 2, 21), QStringLiteral("9998,5"), QStringLiteral("4,5"));
    a.msg.caixas.clear();
    EXPECT_FALSE(m.Form_Load());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0].texto,
              QStringLiteral("O total do mês do produto 00000000007002 (quantidade 10000,000, valor 45000,00) não cabe no "
                             "arquivo movimento.txt: movimentação não gerada."));
    EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
    // No line written, the table as the last good load left it, nothing to report.
    EXPECT_FALSE(QFile::exists(m.arquivoTrabalho()));
    EXPECT_EQ(linhasMovECF(a.pasta.banco()), antes);
    EXPECT_TRUE(m.linhas.isEmpty());
    EXPECT_EQ(m.totalGeral, QStringLiteral("0,00"));
    EXPECT_FALSE(m.Cmd_Gravar_Click());
    EXPECT_FALSE(QFile::exists(m.arquivoRelatorio()));
}

TEST_F(MovimentacaoMesTeste, ModoRedeLePastaDeDadosOuParaSemServidor) {
    a.g.TituloSistema = QStringLiteral("Lumivo");
    a.g.ModoRede = true;
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    a.g.PathDados = QStringLiteral("C:\\Dados");
    a.relogio.definir(QDateTime(QDate(2024, 2, 20), QTime(18, 0)));
    const QString pastaDados = Funcoes_Genericas::FontePastaDados(a.ctx).caminho;
    ASSERT_TRUE(QDir().mkpath(pastaDados));
    ErroBanco erro;
    ASSERT_TRUE(Banco::criarArquivoLocal(pastaDados, scriptLocal(), &erro)) << erro.descricao.toStdString();
    // A data-folder file from before the work table.
    QSqlDatabase dados = Banco::conexao(Funcoes_Genericas::FontePastaDados(a.ctx));
    QSqlQuery q(dados);
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE Tb_MovECF")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, ABREVIACAO, PRECO) VALUES (8001, 'ARROZ 5KG', 25)")));
    // The day sums of the shared file, and a sale of the program folder's own that it does not read.
    a.vendaItem.Ado_Item.apontar(Funcoes_Genericas::FontePastaDados(a.ctx));
    t.vende(8001, QDate(2024, 2, 3), QStringLiteral("2"), QStringLiteral("25"));
    a.vendaItem.Ado_Item.apontar(a.pasta.local());
    t.vende(8001, QDate(2024, 2, 4), QStringLiteral("5"), QStringLiteral("25"));

    {
        SondaMudaCompras muda;
        MovimentacaoMes m(a.ctx, &muda);
        QList<bool> banner;
        m.aguarde = [&](bool ligado) { banner << ligado; };
        EXPECT_FALSE(m.Form_Load());
        EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Sem Comunicação com Servidor de Banco de Dados...")});
        EXPECT_EQ(a.msg.caixas[0].icone, Icone::Critico);
        EXPECT_EQ(banner, QList<bool>{true}) << "the banner stays on the empty window";
        EXPECT_FALSE(QFile::exists(m.arquivoTrabalho()));
        EXPECT_FALSE(m.Cmd_Gravar_Click());
    }
    a.msg.caixas.clear();
    MovimentacaoMes m(a.ctx);
    ASSERT_TRUE(m.Form_Load()) << a.msg.textos().join(u'|').toStdString();
    ASSERT_EQ(m.linhas.size(), 1);
    EXPECT_EQ(m.linhas[0].mid(9), (QStringList{"2,000", "50,00"}));
    EXPECT_EQ(linhasMovECF(dados), QStringList{"8001 TT 2 50"});
    // The work file stays in the program folder.
    EXPECT_EQ(QFileInfo(m.arquivoTrabalho()).absolutePath(), QFileInfo(a.pasta.caminho()).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(m.arquivoTrabalho()));
}

// The window as the manager meets it: the listing once shown, "&Gravar" and "&Sair" by their
// keys; with a silent server, the banner over an empty listing and nothing to write.
TEST_F(MovimentacaoMesTeste, JanelaPorTeclas) {
    t.fevereiro();
    a.relogio.definir(QDateTime(QDate(2024, 2, 20), QTime(18, 0)));
    MovimentacaoMes logica(a.ctx);
    Frm_Movimentacao janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral(" Consulta Movimentação Mês"));
    janela.Form_Load();
    EXPECT_FALSE(janela.Text1->isVisible());
    ASSERT_EQ(janela.DataGrid1->rowCount(), 2);
    EXPECT_EQ(janela.DataGrid1->horizontalHeaderItem(8)->text(), QStringLiteral("Tp. Aliquota"));
    EXPECT_EQ(janela.DataGrid1->item(1, 0)->text(), QStringLiteral("00000000007002"));
    EXPECT_EQ(janela.DataGrid1->item(1, 10)->text(), QStringLiteral("6,75"));
    EXPECT_EQ(janela.Lbl_TotalGeral->text(), QStringLiteral("196,74"));
    ASSERT_EQ(QApplication::focusWidget(), janela.DataGrid1);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Cmd_Gravar);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Arquivo Gravado com sucesso !\r\n") +
                                          QDir::toNativeSeparators(logica.arquivoRelatorio())});
    EXPECT_EQ(conteudoMov(logica.arquivoRelatorio()), goldenMov(QStringLiteral("Movimentacao_Produtos.txt")));
    QTest::keyClick(janela.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), janela.Command2);
    QTest::keyClick(janela.windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_FALSE(QFile::exists(logica.arquivoTrabalho()));
}

TEST_F(MovimentacaoMesTeste, JanelaSemServidorFicaComAviso) {
    a.g.ModoRede = true;
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    SondaMudaCompras muda;
    MovimentacaoMes logica(a.ctx, &muda);
    Frm_Movimentacao janela(logica);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    janela.Form_Load();
    EXPECT_EQ(a.msg.textos(), QStringList{QStringLiteral("Sem Comunicação com Servidor de Banco de Dados...")});
    EXPECT_TRUE(janela.Text1->isVisible());
    EXPECT_EQ(janela.Text1->text(), QStringLiteral("Aguarde..."));
    EXPECT_EQ(janela.DataGrid1->rowCount(), 0);
    EXPECT_FALSE(janela.Cmd_Gravar->isEnabled());
}

TEST_F(MovimentacaoMesTeste, Telas) {
    const QString pasta = qEnvironmentVariable("LUMIVO_TELAS_COMPRAS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "LUMIVO_TELAS_COMPRAS não definido";
    t.fevereiro();
    a.relogio.definir(QDateTime(QDate(2024, 2, 20), QTime(18, 0)));
    MovimentacaoMes logica(a.ctx);
    Frm_Movimentacao janela(logica);
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    logica.aguarde(true);
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Movimentacao_Aguarde.png")));
    janela.Form_Load();
    QApplication::processEvents();
    EXPECT_TRUE(janela.grab().save(pasta + QStringLiteral("/Frm_Movimentacao.png")));
}

// The month on each technology: the printer's date where it gives one, the computer's clock
// (16/12/2026 in these fixtures, moved to 10/04/2024) where it gives none.
class MovimentacaoMesTecnologia : public ImpressoraBiblioteca {
protected:
    MovimentacaoMesTecnologia() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        a.relogio.definir(QDateTime(QDate(2024, 4, 10), QTime(9, 0)));
    }
    std::pair<QDate, QDate> mes() {
        MovimentacaoMes m(a.ctx);
        EXPECT_TRUE(m.Form_Load()) << a.msg.textos().join(u'|').toStdString();
        return {m.primeiroDia, m.ultimoDia};
    }
};

TEST_F(MovimentacaoMesTecnologia, MesDaImpressoraOuDoRelogio) {
    const std::pair<QDate, QDate> fevereiro{QDate(2024, 2, 1), QDate(2024, 2, 29)};
    const std::pair<QDate, QDate> abril{QDate(2024, 4, 1), QDate(2024, 4, 30)};
    configurar(QStringLiteral("2024-02-15T10:00:00"));
    usarBematech();
    EXPECT_EQ(mes(), fevereiro) << "BEMATECH";
    configurar(QStringLiteral("2023-02-28T23:59:00"));
    usarDaruma();
    EXPECT_EQ(mes(), (std::pair<QDate, QDate>{QDate(2023, 2, 1), QDate(2023, 2, 28)})) << "DARUMA";
    for (const char* tecnologia : {"YANCO", "NCR", "NFC-e"}) {
        a.g.TecnologiaECF = QString::fromLatin1(tecnologia);
        a.g.DataECF = QStringLiteral("15/02/2024"); // left by an earlier reading: not this month's
        EXPECT_EQ(mes(), abril) << tecnologia;
    }
    // A printer that does not answer gives no date either.
    configurar(QStringLiteral("2024-02-15T10:00:00"), QStringLiteral("[Falhas]\nDesligada=1\n"));
    usarBematech();
    a.g.DataECF = QStringLiteral("15/02/2024");
    EXPECT_EQ(mes(), abril) << "BEMATECH desligada";
}

} // namespace
} // namespace lumivo::teste
