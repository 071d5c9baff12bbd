// The subtotal discount and increase of an NFC-e sale given from the sale keys, on the note the
// tax-authority simulator authorises (it checks the note against the official schema) and on
// the receipt row.

#include "base/Arq_INI.h"
#include "base/Grava_Config_NFCe.h"
#include "fiscalops/RotinasVenda.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/CupomNFCeTeste.h"
#include "nfce/ServicosSefaz.h"
#include "nfce/ui/ImpressoraDanfceQt.h"
#include "sale/AjusteVenda.h"
#include "sale/TerminalVenda.h"
#include "support/Caminhos.h"
#include "support/SimuladorSefaz.h"

#include <QRegularExpression>

#include <numeric>

namespace lumivo::teste {
namespace {

// The values of every <tag> of `xml`, in document order, in cents.
QList<qint64> valoresTag(const QByteArray& xml, const char* tag) {
    QList<qint64> r;
    const QRegularExpression re(QStringLiteral("<%1>([0-9.]+)</%1>").arg(QLatin1String(tag)));
    for (const auto& m : re.globalMatch(QString::fromUtf8(xml)))
        r << qRound64(m.captured(1).toDouble() * 100);
    return r;
}

// Sold 32,10 by keys, 5,00 off, then 10 % more on the 27,10 left (2,71), paid 29,81: every item
// carries its shares, the items' vDesc and vOutro add up to the note's, vNF = vProd - vDesc +
// vOutro, the note is authorised, and the receipt row holds the same figures.
TEST(AjusteNaNota, DescontoEAcrescimoDaTelaNaNotaAutorizadaENaLinha) {
    SimuladorSefaz sefaz;
    ASSERT_TRUE(sefaz.ok()) << sefaz.erro().toStdString();
    nfce::DefineImpressoraDanfce(nullptr);
    TerminalVenda t("NFC-e", nfce());
    ASSERT_TRUE(t.ok);
    EstadoGlobal& g = t.a.g;
    sefaz.escreveServidores(t.a.amb.pastaPrograma);
    emitenteNFCe(g);
    g.CodigoRegimeTributario = 1; // the products' CSOSN 102
    g.ContadorCCF = 0;
    g.SubTotalCupom = Dinheiro();
    g.ValorPago = Dinheiro();
    g.CertificadoTipo = QStringLiteral("0");
    g.CertificadoNome = sefaz.certificadoCliente();
    g.CertificadoPinCode = SimuladorSefaz::pinCliente();
    g.ImpressoraDANFe = QString();
    Funcoes_NFCe::Grava_Config_NFCe(t.a.ctx);
    Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "IntervaloReciboMs", "1");
    Arq_INI::gravar(g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", "5000");
    Funcoes_NFCe::Carrega_Config_Componente(t.a.ctx);
    g.ComponenteNFCe->PastaEsquemas = pastaEsquemas();
    executaSql(t.a.pasta.banco(), QStringLiteral("UPDATE Tb_ECF SET nNFCe = 1"));
    executaSql(t.a.pasta.banco(),
               QStringLiteral("INSERT INTO Tb_Configuracao_NFCe (ID_Configuracao, Tipo_Emissao) VALUES (1, 0)"));
    t.emissao.Emite_NFCe = RotinasVenda::padrao().Emite_NFCe;

    t.teclas.RoteiroTeste1();
    ASSERT_EQ(textoBrasil(g.SubTotalCupom), "32,10");
    auto janela = [&](TipoAjuste tipo, bool percentual, const char* digitos) {
        AjusteLogica l(t.a.ctx, t.tela, tipo);
        l.Form_Load();
        if (percentual)
            l.optPercent_Click();
        for (QChar k : QString::fromLatin1(digitos))
            (void)l.txtFigura_KeyPress(k, l.figuraSelecionada());
        l.Command1_Click();
        EXPECT_TRUE(l.fechado()) << t.a.msg.textos().join(" | ").toStdString();
    };
    t.teclas.janelas.frmDescontoSubTotal = [&] { janela(TipoAjuste::DescontoSubTotal, false, "500"); };
    t.teclas.janelas.frmAcrescimoSubTotal = [&] { janela(TipoAjuste::AcrescimoSubTotal, true, "1000"); };
    int tecla = g.TeclaMenos;
    t.teclas.Form_KeyDown(tecla, 0);
    tecla = g.TeclaMais;
    t.teclas.Form_KeyDown(tecla, 0);
    ASSERT_EQ(textoBrasil(g.SubTotalCupom), "29,81");
    t.paga(g.TeclaF1, QStringLiteral("2981"));
    EXPECT_EQ(t.troco, (QStringList{"29,81", "29,81", "0,00"})) << t.a.msg.textos().join(" | ").toStdString();

    const QStringList notas = sefaz.notas();
    ASSERT_EQ(notas.size(), 1) << t.a.msg.textos().join(" | ").toStdString();
    EXPECT_TRUE(notas[0].endsWith(QStringLiteral(" 100"))) << notas[0].toStdString();
    const QByteArray nota = SimuladorSefaz::dados(sefaz.pedidos().value(0));
    // The items' values come first, the totals' (ICMSTot) last.
    const QList<qint64> vProd = valoresTag(nota, "vProd"), vDesc = valoresTag(nota, "vDesc"),
                        vOutro = valoresTag(nota, "vOutro"), vNF = valoresTag(nota, "vNF");
    ASSERT_FALSE(vProd.isEmpty() || vDesc.isEmpty() || vOutro.size() < 2 || vNF.isEmpty());
    EXPECT_EQ(vProd.last(), 3210);
    EXPECT_EQ(vDesc.last(), 500);
    EXPECT_EQ(vOutro.last(), 271);
    EXPECT_EQ(vNF.last(), 2981);
    const auto somaItens = [](const QList<qint64>& v) { return std::accumulate(v.begin(), v.end() - 1, qint64(0)); };
    EXPECT_EQ(somaItens(vProd), 3210);
    EXPECT_EQ(somaItens(vDesc), 500);
    EXPECT_EQ(somaItens(vOutro), 271);

    const auto cupom = t.linhas("SELECT SubTotal, Valor_Desconto, Valor_Acrescimo, Valor_Liquido FROM Tb_Cupom");
    ASSERT_EQ(cupom.size(), 1);
    EXPECT_EQ(qRound64(cupom[0]["SUBTOTAL"].toDouble() * 100), 3210);
    EXPECT_EQ(qRound64(cupom[0]["VALOR_DESCONTO"].toDouble() * 100), 500);
    EXPECT_EQ(qRound64(cupom[0]["VALOR_ACRESCIMO"].toDouble() * 100), 271);
    EXPECT_EQ(qRound64(cupom[0]["VALOR_LIQUIDO"].toDouble() * 100), 2981);
    nfce::DefineImpressoraDanfce(nullptr);
}

} // namespace
} // namespace lumivo::teste
