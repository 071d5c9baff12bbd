#pragma once
// The system print dialog for the cash reports: QPrintDialog over a QPrinter, shown modally with
// the report's caption; the report is drawn on the printer the operator chose.

#include "nfce/RelatorioCaixa.h"

namespace lumivo::Funcoes_Genericas {

class DialogoImpressaoQt : public DialogoImpressao {
public:
    ResultadoDialogo imprime(const QString& legenda, const DesenhoRelatorio& desenho) override;
};

// Installs it for the cash reports; the program does this once at start-up.
void InstalaDialogoImpressaoQt();

} // namespace lumivo::Funcoes_Genericas
