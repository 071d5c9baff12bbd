// The Bematech library's settings file: the terminal's printer port and the library's output
// folder, in the Windows system folder under the configured root.

#include "base/Arq_INI.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"

#include <QFileInfo>

namespace lumivo {

using driver::caixaCritica;
using driver::eh;

namespace Arq_INI {

// Picks one existing Bematech settings file and writes the port, output folder and two MFD keys
// into it; on other technologies it returns before touching the globals or the disk.
void ConfiguraBemaFI(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!eh(ctx, "BEMATECH"))
        return;
    // Port 11 means USB; any other number becomes a COM name, so 2 gives "COM2".
    const QString porta =
        g.PortaECF == 11 ? QStringLiteral("USB") : QStringLiteral("COM") + QString::number(g.PortaECF);
    const QString arq32 = ctx.amb->caminhoWindows(QStringLiteral("C:\\Windows\\System32\\BemaFI32.ini"));
    const QString arq64 = ctx.amb->caminhoWindows(QStringLiteral("C:\\Windows\\System32\\BemaFI64.ini"));
    // Both globals are rewritten here, empty when the file is absent, so a name left by an earlier
    // call cannot steer the choice below.
    g.ArquivoLocalizado = QFileInfo::exists(arq32) ? QStringLiteral("BemaFI32.ini") : QString();
    g.ArquivoLocalizadoAlternativo = QFileInfo::exists(arq64) ? QStringLiteral("BemaFI64.ini") : QString();
    QString arquivo;
    // When both files exist, only BemaFI32.ini is updated.
    if (!g.ArquivoLocalizado.toString().isEmpty())
        arquivo = arq32;
    else if (!g.ArquivoLocalizadoAlternativo.toString().isEmpty())
        arquivo = arq64;
    // Returning here keeps GravaINI from being called with an empty path.
    if (arquivo.isEmpty()) {
        caixaCritica(ctx, QStringLiteral("Arquivo de configuração 'BemaFI32/64.ini', não encontrado"));
        return;
    }
    GravaINI(g, arquivo, QStringLiteral("Sistema"), QStringLiteral("Porta"), porta);
    // Must agree with C:\Retorno.txt, the return file RegistrosTipo60 has the library write.
    GravaINI(g, arquivo, QStringLiteral("Sistema"), QStringLiteral("Path"), QStringLiteral("C:\\"));
    GravaINI(g, arquivo, QStringLiteral("MFD"), QStringLiteral("Impressora"), QStringLiteral("1"));
    GravaINI(g, arquivo, QStringLiteral("MFD"), QStringLiteral("StatusErro"), QStringLiteral("1"));
}

} // namespace Arq_INI
} // namespace lumivo
