#pragma once
// Showing a generated file with the program the desktop associates with it (a signed reading,
// the stock file). A seam of its own: tests record what would be shown instead of starting a
// viewer.

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace lumivo {

class AbreArquivo {
public:
    virtual ~AbreArquivo() = default;
    virtual void abrir(const QString& caminho) = 0;
};

class AbreArquivoDesktop : public AbreArquivo {
public:
    // What the desktop answers is not looked at: the file is already in place either way.
    void abrir(const QString& caminho) override { QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); }
};

} // namespace lumivo
