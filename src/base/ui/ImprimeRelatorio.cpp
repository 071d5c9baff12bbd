/*
 * Runs a report callback against a QPrinter set up from a name. The main overload checks the name,
 * then the mode, then the printer, and gives the callback either to a preview dialog or straight
 * to the printer. The QTextDocument overload wraps the document in such a callback, so both share
 * the same checks and results.
 */
#include "base/ui/ImprimeRelatorio.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"

#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace lumivo::Funcoes_Genericas {

namespace {
void prepararImpressora(QPrinter& p, const QString& impressora) {
    // Case is ignored, so "Nota.PDF" also becomes an output file.
    if (impressora.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(impressora);
    } else {
        p.setPrinterName(impressora);
    }
}
} // namespace

void PaginaRoloNaoFiscal(QPrinter& p) {
    // ExactMatch keeps Qt from swapping the 80 x 297 mm for a standard size close to it.
    p.setPageSize(QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    p.setPageMargins(QMarginsF(0, 0, 0, 0));
}

ResultadoImpressao ImprimeRelatorio(Contexto& ctx, const QString& impressora, const Relatorio& relatorio, int modo) {
    if (impressora.isEmpty()) {
        ctx.msg->erro(QStringLiteral("Não foi definida impressora padrão para este tipo de relatório nos parâmetros "
                                     "do sistema."),
                      ctx.g->TituloSistema);
        return ResultadoImpressao::SemImpressora;
    }
    if (modo != ModoVisualizar && modo != ModoImprimir)
        return ResultadoImpressao::NadaFeito;

    QPrinter impressoraQt(QPrinter::HighResolution);
    prepararImpressora(impressoraQt, impressora);
    if (!impressoraQt.isValid())
        return ResultadoImpressao::Falhou;
    if (modo == ModoVisualizar) {
        QPrintPreviewDialog previa(&impressoraQt);
        previa.setWindowTitle(ctx.g->TituloSistema);
        // The dialog asks for the pages again when its settings change, so the callback must be
        // able to draw the whole report more than once. Capturing by reference holds because
        // exec() blocks until the dialog closes.
        QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                         [&relatorio](QPrinter* p) { relatorio(*p); });
        previa.exec();
        return ResultadoImpressao::Mostrado;
    }
    relatorio(impressoraQt);
    return impressoraQt.printerState() == QPrinter::Error ? ResultadoImpressao::Falhou : ResultadoImpressao::Impresso;
}

ResultadoImpressao ImprimeRelatorio(Contexto& ctx, const QString& impressora, QTextDocument& relatorio, int modo) {
    return ImprimeRelatorio(ctx, impressora, [&relatorio](QPrinter& p) { relatorio.print(&p); }, modo);
}

} // namespace lumivo::Funcoes_Genericas
