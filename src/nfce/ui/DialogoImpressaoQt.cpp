/*
 * Asks the operator for a printer in a modal dialog, has the caller's function draw the report on
 * it, and tells a cancelled, failed and finished print apart.
 */
#include "nfce/ui/DialogoImpressaoQt.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace lumivo::Funcoes_Genericas {

ResultadoDialogo DialogoImpressaoQt::imprime(const QString& legenda, const DesenhoRelatorio& desenho) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setDocName(legenda.trimmed());
    QPrintDialog dialogo(&impressora, QApplication::activeWindow());
    dialogo.setWindowTitle(legenda);
    if (dialogo.exec() != QDialog::Accepted)
        return ResultadoDialogo::Cancelado;
    // The order matters: nothing is drawn on an invalid printer, and the error state is read after
    // drawing.
    if (!impressora.isValid() || !desenho(impressora) || impressora.printerState() == QPrinter::Error)
        return ResultadoDialogo::Falhou;
    return ResultadoDialogo::Impresso;
}

void InstalaDialogoImpressaoQt() { DefineDialogoImpressao(std::make_shared<DialogoImpressaoQt>()); }

} // namespace lumivo::Funcoes_Genericas
