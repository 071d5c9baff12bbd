// A report on a chosen printer: the missing-printer box, print without a dialog, the preview.
#include "base/ui/ImprimeRelatorio.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

using namespace lumivo;
using namespace lumivo::teste;
namespace FG = lumivo::Funcoes_Genericas;

namespace {

TEST(ImprimeRelatorio, SemImpressoraMostraACaixaENaoImprime) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
    int chamadas = 0;
    // The empty printer name is the case under test. The callback only counts its calls, so a
    // count of 0 shows that drawing never began.
    const auto r = FG::ImprimeRelatorio(a.ctx, QString(), [&](QPrinter&) { ++chamadas; }, FG::ModoImprimir);
    EXPECT_EQ(r, FG::ResultadoImpressao::SemImpressora);
    EXPECT_EQ(chamadas, 0);
    // ASSERT stops the test here when the list is empty, as the next check reads index 0.
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0],
              (Caixa{QStringLiteral("Lumivo NFC-e 2026"),
                     QString::fromUtf8("Não foi definida impressora padrão para este tipo de relatório nos parâmetros do "
                                       "sistema."),
                     Icone::Critico, Botoes::Ok, 1}));
}

TEST(ImprimeRelatorio, ImprimeSemDialogoNaImpressoraDada) {
    AmbienteTeste a;
    // The path of a PDF file stands in the printer's place, so the output can be checked on disk
    // with no real printer.
    const QString pdf = a.pasta.arquivo(QStringLiteral("dav.pdf"));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("PRE-VENDA 000123"));
    EXPECT_EQ(FG::ImprimeRelatorio(a.ctx, pdf, doc, FG::ModoImprimir), FG::ResultadoImpressao::Impresso);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with these four bytes, so an empty or foreign file fails.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

TEST(ImprimeRelatorio, OutroModoNaoFazNada) {
    AmbienteTeste a;
    int chamadas = 0;
    const QString pdf = a.pasta.arquivo(QStringLiteral("x.pdf"));
    // Mode 2 must neither draw nor leave a file at the given path.
    EXPECT_EQ(FG::ImprimeRelatorio(a.ctx, pdf, [&](QPrinter&) { ++chamadas; }, 2), FG::ResultadoImpressao::NadaFeito);
    EXPECT_EQ(chamadas, 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(ImprimeRelatorio, VisualizacaoDesenhaNaPrevia) {
    AmbienteTeste a;
    int chamadas = 0;
    // Close the modal preview as soon as it is up.
    QTimer fechar;
    QObject::connect(&fechar, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    // The timer repeats: a tick that comes before the preview is up finds no modal widget and does
    // nothing, and a later one closes it. Without it the modal preview would wait for a user.
    fechar.start(50);
    const auto r = FG::ImprimeRelatorio(
        a.ctx, a.pasta.arquivo(QStringLiteral("previa.pdf")),
        [&](QPrinter& p) {
            ++chamadas;
            // The painter is local, so its destructor ends the painting on the printer before the
            // callback returns.
            QPainter pintor(&p);
            pintor.drawText(100, 100, QStringLiteral("Via Estabelecimento N: 000001"));
        },
        FG::ModoVisualizar);
    EXPECT_EQ(r, FG::ResultadoImpressao::Mostrado);
    // Only a lower bound, as a preview may ask for its pages more than once.
    EXPECT_GE(chamadas, 1);
}

} // namespace
