#pragma once
// The DANFE on the system's printers through QPrinter: a queue by name, the default printer for
// an empty name, a PDF file for a name ending in ".pdf" (as the other reports take it).

#include "nfce/DanfeNFCe.h"

namespace lumivo::nfce {

class ImpressoraDanfceQt : public ImpressoraDanfce {
public:
    void imprime(const QString& impressora, DocumentoDanfe& danfe) override;
};

// Installs it for the component; the program does this once at start-up.
void InstalaImpressoraDanfceQt();

} // namespace lumivo::nfce
