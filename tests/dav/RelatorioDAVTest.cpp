// The printed pre-sale order: the report model against golden files (order 7 with and without a
// customer, the service charge, a notification), the PDF it prints as pdftotext reads it, the
// copies and their question, the missing printer and logo, and the masks of the phone and IE.

#include "base/CabecalhoRelatorio.h"
#include "base/FolhaRelatorio.h"
#include "dav/RelatorioDAV.h"
#include "dav/ui/ImprimeDAV.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"
#include "support/TextoPdf.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace lumivo::teste {
namespace {

// LUMIVO_GRAVA_GOLDEN=1 writes the golden files anew from what the code gives. Both sides pass
// through `forma` before they are compared.
void confereGolden(const QString& nome, const QString& obtido,
                   const std::function<QString(const QString&)>& forma = [](const QString& t) { return t; }) {
    const QString arquivo = pastaFontes() + QStringLiteral("/tests/dav/golden/") + nome;
    if (qEnvironmentVariableIntValue("LUMIVO_GRAVA_GOLDEN") == 1) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
        f.write(obtido.toUtf8());
        return;
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    EXPECT_EQ(forma(obtido).toStdString(), forma(QString::fromUtf8(f.readAll())).toStdString()) << nome.toStdString();
}

// The PDF's text in its order, without the blanks pdftotext puts between words by the glyphs'
// widths (they change with the fonts a machine has: Carlito or its stand-in).
QString semBrancos(const QString& texto) {
    QString t = texto;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// A shop and a terminal as the settings loaders leave them, and order 7 of two items.
struct RelatorioTeste {
    RelatorioTeste() {
        EstadoGlobal& g = a.g;
        g.TituloSistema = QStringLiteral("Lumivo");
        g.NomeFantasia = QStringLiteral("  MERCADO BOM PRECO  ");
        g.EmitenteRazaoSocial = QStringLiteral("MERCADO BOM PRECO LTDA");
        g.EmitenteEndereco = QStringLiteral("RUA DO COMERCIO");
        g.EmitenteNumero = QStringLiteral("100");
        g.EmitenteComplemento = QString();
        g.EmitenteBairro = QStringLiteral("CENTRO");
        g.EmitenteCidade = QStringLiteral("CAMPINAS");
        g.EmitenteUF = QStringLiteral("SP");
        g.EmitenteCEP = QStringLiteral("13010000");
        g.EmitenteFone = QStringLiteral("1932345678");
        g.EmitenteCNPJ = QStringLiteral("12345678000195");
        g.EmitenteIE = QStringLiteral("123456789");
        g.NumeroCaixaECF = QStringLiteral("7");
        g.NumeroSerieECF = QStringLiteral(" NFCE0000000000000001 ");
        g.NumeroViasDAV = 1;
        pedido.ID_Prevenda = 7;
        pedido.Total_NF = Dinheiro::centavos(2590);
        pedido.itens = {{789, QStringLiteral("ARROZ TIPO 1 5KG"), 2000, 999, 19980000},
                        {7001, QStringLiteral("FEIJAO CARIOCA 1KG"), 750, 789, 5919750}};
        dialogo = {QStringLiteral("DINHEIRO"), {}, QStringLiteral("  MARIA  "), QStringLiteral("30,00"),
                   QStringLiteral("4,10")};
    }
    void comCliente() {
        EstadoGlobal& g = a.g;
        g.ConsumidorNome = QStringLiteral("JOSÉ DA SILVA");
        g.ConsumidorDocumento = QStringLiteral("123.456.789-09");
        g.ConsumidorEndereco = QStringLiteral("RUA DAS FLORES");
        g.ConsumidorNumero = QStringLiteral("12");
        g.ConsumidorComplemento = QStringLiteral("AP 3");
        g.ConsumidorBairro = QStringLiteral("CENTRO");
        g.ConsumidorCidade = QStringLiteral("CAMPINAS");
        g.ConsumidorFone = QStringLiteral("19988887777");
    }
    RelatorioDAV monta() const { return MontaRelatorioDAV(a.ctx, pedido, dialogo, QDateTime(QDate(2026, 12, 16), QTime(10, 5, 9))); }
    // The report printed on a PDF "printer"; its text, or nothing when no file was written.
    QString imprimePdf(const QString& nome) {
        const QString pdf = a.pasta.arquivo(nome);
        a.g.ImpressoraNaoFiscal = pdf;
        resultado = Funcoes_Genericas::ImprimeDAV(a.ctx, monta());
        return QFile::exists(pdf) ? textoPdf(pdf) : QString();
    }

    AmbienteTeste a;
    PedidoDAV pedido;
    DialogoDAV dialogo;
    Funcoes_Genericas::ResultadoImpressaoDAV resultado{};
};

struct CasoRelatorio {
    const char* nome;
    std::function<void(RelatorioTeste&)> prepara;
};

void PrintTo(const CasoRelatorio& c, std::ostream* os) { *os << c.nome; }

class RelatorioDAVGolden : public ::testing::TestWithParam<CasoRelatorio> {};

// The model, control by control, and the PDF it prints.
TEST_P(RelatorioDAVGolden, ModeloEPdf) {
    RelatorioTeste r;
    GetParam().prepara(r);
    confereGolden(QString::fromLatin1(GetParam().nome) + QStringLiteral(".modelo.txt"), r.monta().descricao());
    const QString texto = r.imprimePdf(QString::fromLatin1(GetParam().nome) + QStringLiteral(".pdf"));
    EXPECT_EQ(r.resultado, Funcoes_Genericas::ResultadoImpressaoDAV::Impresso);
    EXPECT_TRUE(r.a.msg.caixas.isEmpty()) << r.a.msg.textos().join(" | ").toStdString();
    confereGolden(QString::fromLatin1(GetParam().nome) + QStringLiteral(".pdf.txt"), texto + u'\n', semBrancos);
}

INSTANTIATE_TEST_SUITE_P(
    Pedido7, RelatorioDAVGolden,
    ::testing::Values(CasoRelatorio{"SemCliente", [](RelatorioTeste&) {}},
                      CasoRelatorio{"ComCliente", [](RelatorioTeste& r) { r.comCliente(); }},
                      // 10 % on 25,90: 2,59 and 28,49.
                      CasoRelatorio{"TaxaDeServico",
                                    [](RelatorioTeste& r) {
                                        r.a.g.CobraServico = 1;
                                        r.a.g.TaxaServico = 10;
                                    }},
                      CasoRelatorio{"Notificacao",
                                    [](RelatorioTeste& r) {
                                        r.comCliente();
                                        r.a.g.InformacaoAdicional = QStringLiteral("Entrega amanhã às 9h");
                                    }}),
    [](const auto& p) { return std::string(p.param.nome); });

// The texts of order 7 read from the model directly: title, code, service charge, till, header.
TEST(RelatorioDAV, TextosDoPedido7) {
    RelatorioTeste r;
    r.a.g.CobraServico = 1;
    r.a.g.TaxaServico = 12.5;
    const RelatorioDAV m = r.monta();
    EXPECT_EQ(m.controle(QStringLiteral("Lbl_Titulo")).texto, "DAV N: 000007");
    EXPECT_EQ(m.Section1.at(0).controle(QStringLiteral("Text1"))->texto, "0000000000000789");
    EXPECT_EQ(m.controle(QStringLiteral("Label3")).texto, QStringLiteral("NÃO VALE COMO  DOCUMENTO FISCAL"));
    EXPECT_EQ(m.controle(QStringLiteral("Label1")).texto, QStringLiteral("Taxa de Serviços 12,5% opcional:"));
    EXPECT_EQ(m.controle(QStringLiteral("Label20")).texto, "3,24") << "25,90 x 12,5 % = 3,2375";
    EXPECT_EQ(m.controle(QStringLiteral("Label22")).texto, "29,14");
    EXPECT_EQ(m.controle(QStringLiteral("Lbl_CX")).texto, "0007");
    EXPECT_EQ(m.controle(QStringLiteral("Lbl_Fab")).texto, "NFCE0000000000000001");
    EXPECT_EQ(m.controle(QStringLiteral("Lbl_RazaoSocial")).texto, "MERCADO BOM PRECO");
    // A customer with a name and no document: the block hidden, the footer at 375 twips, and
    // on paper the footer ends with its last visible row.
    r.a.g.ConsumidorNome = QStringLiteral("JOSÉ");
    const RelatorioDAV semDoc = r.monta();
    EXPECT_FALSE(semDoc.controle(QStringLiteral("Lbl_Nome")).visivel);
    EXPECT_EQ(semDoc.Section5.altura, 375);
    EXPECT_EQ(semDoc.Section5.alturaImpressa(), 2495);
    r.comCliente();
    EXPECT_EQ(r.monta().Section5.alturaImpressa(), 3990);
    // The service charge at 0 % prints its rows with 0,00.
    r.a.g.TaxaServico = 0;
    EXPECT_EQ(r.monta().controle(QStringLiteral("Label20")).texto, "0,00");
}

TEST(RelatorioDAV, Mascaras) {
    const std::pair<const char*, const char*> telefones[] = {
        {"1932345678", "(19) 3234-5678"}, {"19988887777", "(19) 98888-7777"}, {"(19) 3234-5678", "(19) 3234-5678"},
        {"", ""}, {"32345678", "() 3234-5678"}};
    for (const auto& [de, para] : telefones)
        EXPECT_EQ(Funcoes_Genericas::FormataTelefone(QString::fromLatin1(de)), QString::fromLatin1(para)) << de;
    const std::pair<const char*, const char*> ies[] = {
        {"123456789", "12.345.678-9"}, {" 123456789 ", "12.345.678-9"}, {"110042490114", "110042490114"},
        {"ISENTO", "ISENTO"}, {"12345678", "12345678"}};
    for (const auto& [de, para] : ies)
        EXPECT_EQ(Funcoes_Genericas::FormataIE(QString::fromLatin1(de)), QString::fromLatin1(para)) << de;
    EXPECT_EQ(Funcoes_Genericas::FormataMascara(QStringLiteral("12345678000195"), QStringLiteral("00\\.000\\.000/0000-00")),
              "12.345.678/0001-95");
}

// Copies: two with the question on and No at the first print nothing and ask once; Yes twice
// prints both; none configured asks and prints nothing; no printer shows its box once per copy.
TEST(ImprimeDAV, ViasPerguntaESemImpressora) {
    RelatorioTeste r;
    r.a.g.NumeroViasDAV = 2;
    r.a.g.ConfirmaImpressaoNaoFiscal = true;
    r.a.msg.responder(Resposta::Nao);
    EXPECT_TRUE(r.imprimePdf(QStringLiteral("nao.pdf")).isEmpty());
    EXPECT_EQ(r.resultado, Funcoes_Genericas::ResultadoImpressaoDAV::Recusado);
    ASSERT_EQ(r.a.msg.caixas.size(), 1);
    EXPECT_EQ(r.a.msg.caixas.first(),
              (Caixa{QStringLiteral("Lumivo"), QStringLiteral("Deseja imprimir?"), Icone::Pergunta, Botoes::SimNao, 2}));

    r.a.msg.caixas.clear();
    r.a.msg.responder(Resposta::Sim);
    r.a.msg.responder(Resposta::Sim);
    EXPECT_TRUE(r.imprimePdf(QStringLiteral("sim.pdf")).contains(QStringLiteral("DAV N: 000007")));
    EXPECT_EQ(r.a.msg.caixas.size(), 2);

    r.a.msg.caixas.clear();
    r.a.g.NumeroViasDAV = 0;
    EXPECT_TRUE(r.imprimePdf(QStringLiteral("zero.pdf")).isEmpty());
    EXPECT_TRUE(r.a.msg.caixas.isEmpty());

    r.a.g.NumeroViasDAV = 2;
    r.a.g.ConfirmaImpressaoNaoFiscal = false;
    r.a.g.ImpressoraNaoFiscal.clear();
    EXPECT_EQ(Funcoes_Genericas::ImprimeDAV(r.a.ctx, r.monta()), Funcoes_Genericas::ResultadoImpressaoDAV::SemImpressora);
    const Caixa semImpressora{QStringLiteral("Lumivo"),
                              QStringLiteral("Não foi definida impressora padrão para este tipo de relatório nos "
                                             "parâmetros do sistema."),
                              Icone::Critico, Botoes::Ok, 1};
    EXPECT_EQ(r.a.msg.caixas, (QList<Caixa>{semImpressora, semImpressora}));

    // A printer that cannot be written to is reported once.
    r.a.msg.caixas.clear();
    r.a.g.ImpressoraNaoFiscal = r.a.pasta.arquivo(QStringLiteral("sem/pasta/dav.pdf"));
    EXPECT_EQ(Funcoes_Genericas::ImprimeDAV(r.a.ctx, r.monta()), Funcoes_Genericas::ResultadoImpressaoDAV::Falhou);
    ASSERT_EQ(r.a.msg.caixas.size(), 1);
    EXPECT_TRUE(r.a.msg.caixas.first().texto.startsWith(QStringLiteral("Não foi possível imprimir o DAV")));
}

// An order longer than the roll's page: the page header again on each new page, every item once,
// the footer after the last item.
TEST(RelatorioDAV, PedidoLongoEmVariasPaginas) {
    RelatorioTeste r;
    r.pedido.itens.clear();
    for (int i = 1; i <= 80; ++i)
        r.pedido.itens.append({100000 + i, QStringLiteral("ITEM %1").arg(i), 1000, 100, 1000000});
    r.pedido.Total_NF = Dinheiro::centavos(8000);
    r.comCliente();
    const QString texto = r.imprimePdf(QStringLiteral("longo.pdf"));
    const qsizetype paginas = texto.count(QStringLiteral("Documento Auxiliar de Venda"));
    EXPECT_GE(paginas, 3);
    EXPECT_EQ(texto.count(QStringLiteral("DAV N: 000007")), paginas);
    for (int i = 1; i <= 80; ++i)
        EXPECT_EQ(texto.count(QStringLiteral("00000000001%1").arg(i, 5, 10, QLatin1Char('0'))), 1) << i;
    EXPECT_EQ(texto.count(QStringLiteral("Valor Total: 80,00")), 1);
    EXPECT_GT(texto.indexOf(QStringLiteral("Valor Total: 80,00")), texto.indexOf(QStringLiteral("0000000000100080")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("(19) 98888-7777"))) << texto.right(200).toStdString();
}

// The logo: shown when the path names a picture, left out without a word when it names nothing.
TEST(RelatorioDAV, Logotipo) {
    RelatorioTeste r;
    r.a.g.LogoTipoNFCe = r.a.pasta.arquivo(QStringLiteral("nao-existe.png"));
    EXPECT_FALSE(r.monta().controle(QStringLiteral("Imagen_Logo")).visivel);
    const QString logo = r.a.pasta.arquivo(QStringLiteral("logo.png"));
    QImage imagem(200, 40, QImage::Format_RGB32);
    imagem.fill(Qt::black);
    ASSERT_TRUE(imagem.save(logo));
    r.a.g.LogoTipoNFCe = QStringLiteral(" ") + logo + QStringLiteral(" ");
    const ControleRelatorio& c = r.monta().controle(QStringLiteral("Imagen_Logo"));
    EXPECT_TRUE(c.visivel);
    EXPECT_EQ(c.texto, logo);
    EXPECT_TRUE(r.imprimePdf(QStringLiteral("logo.pdf")).contains(QStringLiteral("DAV N: 000007")));
    EXPECT_TRUE(r.a.msg.caixas.isEmpty());
}

} // namespace
} // namespace lumivo::teste
