#pragma once
// A report on a chosen printer: preview (mode 0) or straight to the printer without a dialog
// (mode 1). The report goes to the named printer directly; the system's default printer is
// never changed. A name ending in ".pdf" is a PDF file to write instead of a printer.

#include <QString>
#include <functional>

class QPrinter;
class QTextDocument;

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// Draws the report on the printer it is given (it makes its own QPainter).
using Relatorio = std::function<void(QPrinter&)>;

enum class ResultadoImpressao {
    SemImpressora, // no printer name: the box was shown, nothing printed
    Mostrado,      // mode 0: the preview was shown
    Impresso,      // mode 1: sent to the printer
    NadaFeito,     // any other mode
    Falhou         // the printer could not be used
};

inline constexpr int ModoVisualizar = 0;
inline constexpr int ModoImprimir = 1;

// The roll of the non-fiscal printers (80 mm wide, no margins) that the establishment copy and the
// printed pre-sale order are drawn on.
void PaginaRoloNaoFiscal(QPrinter& impressora);

ResultadoImpressao ImprimeRelatorio(Contexto& ctx, const QString& impressora, const Relatorio& relatorio,
                                    int modo);
ResultadoImpressao ImprimeRelatorio(Contexto& ctx, const QString& impressora, QTextDocument& relatorio, int modo);

} // namespace Funcoes_Genericas
} // namespace lumivo
