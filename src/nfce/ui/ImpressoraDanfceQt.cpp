/*
 * Turns a printer name into a configured QPrinter, lets the document draw itself on it, and
 * reports each failure as ErroComponenteNFCe.
 */
#include "nfce/ui/ImpressoraDanfceQt.h"

#include "nfce/ComponenteNFCe.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace lumivo::nfce {

void ImpressoraDanfceQt::imprime(const QString& impressora, DocumentoDanfe& danfe) {
    QPrinter p(QPrinter::HighResolution);
    if (impressora.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(impressora);
    } else {
        // A name of spaces counts as empty; without a default printer there is nothing to print
        // on.
        const QString nome = impressora.trimmed().isEmpty() ? QPrinterInfo::defaultPrinterName() : impressora.trimmed();
        if (nome.isEmpty())
            throw ErroComponenteNFCe(QStringLiteral("Nenhuma impressora padrão definida para o DANFE."));
        p.setPrinterName(nome);
    }
    if (!p.isValid())
        throw ErroComponenteNFCe(QStringLiteral("Impressora do DANFE indisponível: \"%1\".").arg(impressora));
    // The origin becomes the paper's corner, not the printable area's.
    p.setFullPage(true);
    p.setDocName(QStringLiteral("DANFE NFC-e ") + danfe.dados().chave);
    if (!danfe.imprimir(p))
        throw ErroComponenteNFCe(QStringLiteral("Impressora do DANFE indisponível: \"%1\".").arg(impressora));
    // The drawing can succeed while the printer itself ends in error, so its state is checked too.
    if (p.printerState() == QPrinter::Error)
        throw ErroComponenteNFCe(QStringLiteral("Falha ao imprimir o DANFE em \"%1\".").arg(impressora));
}

void InstalaImpressoraDanfceQt() { DefineImpressoraDanfce(std::make_shared<ImpressoraDanfceQt>()); }

} // namespace lumivo::nfce
