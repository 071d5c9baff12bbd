// Stand-in for the Bematech detail-memory libraries (BEMAMFD and BEMAMFD2): the type-E records of
// a downloaded detail memory. They read only the download file the printer library wrote, so they
// keep no printer of their own. Built twice, LUMIVO_NOME_MFD naming each ("BemaMFD", "BemaMFD2").
//
// Files: <pastaImpressora>/<nome>-chamadas.txt, the call log (Exportacao.h); <nome>-ecf.ini,
// whose [Falhas] BemaGeraRegistrosTipoE=<result> makes the call answer that without writing;
// <nome>.log in the program's folder, the library's own log line per call.

#include "Exportacao.h"
#include "Persistencia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace ecfvirtual;

namespace {

const QString kNome = QStringLiteral(LUMIVO_NOME_MFD);

std::optional<int> falhaInjetada(const char* funcao) {
    const Ini ini = Ini::ler(QDir(pastaImpressora()).filePath(kNome + QStringLiteral("-ecf.ini")));
    const QString v = ini.valor(QStringLiteral("Falhas"), QLatin1String(funcao)).trimmed();
    bool ok = false;
    const int r = v.toInt(&ok);
    return ok ? std::optional<int>(r) : std::nullopt;
}

void registrarLog(const QString& texto) {
    QFile f(caminhoArquivo(kNome + QStringLiteral(".log")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + texto + QStringLiteral("\r\n")).toLatin1());
}

} // namespace

LUMIVO_EXPORTA int Lumivo_DefinePastaPrograma(const char* pasta) {
    definirPastaPrograma(texto(pasta));
    return 1;
}

LUMIVO_EXPORTA int Lumivo_DefineRaizWindows(const char* raiz) {
    definirRaizWindows(texto(raiz));
    return 1;
}

// The type-E file of the documents of the download between two dates (ddmmaaaa or dd/mm/aaaa).
// Arguments: download file, output file, start, end, then seventeen texts of the maker's set
// that the stand-in only logs. 1 written; 0 the download unreadable or the range refused.
LUMIVO_EXPORTA int BemaGeraRegistrosTipoE(const char* a1, const char* a2, const char* a3, const char* a4,
                                          const char* a5, const char* a6, const char* a7, const char* a8,
                                          const char* a9, const char* a10, const char* a11, const char* a12,
                                          const char* a13, const char* a14, const char* a15, const char* a16,
                                          const char* a17, const char* a18, const char* a19, const char* a20,
                                          const char* a21) {
    const char* todos[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21};
    QStringList args;
    for (const char* a : todos)
        args << texto(a);
    registrarChamada(kNome, "BemaGeraRegistrosTipoE", args);
    if (const auto f = falhaInjetada("BemaGeraRegistrosTipoE")) {
        registrarLog(QStringLiteral("BemaGeraRegistrosTipoE: falha %1").arg(*f));
        return *f;
    }
    const auto d = lerDownloadMFD(caminhoArquivo(args[0]));
    const QDate de = lerDataFaixa(args[2]), ate = lerDataFaixa(args[3]);
    const QString saida = caminhoArquivo(args[1]);
    if (!d || !de.isValid() || !ate.isValid() || ate < de || saida.isEmpty()) {
        registrarLog(QStringLiteral("BemaGeraRegistrosTipoE: parametros invalidos"));
        return 0;
    }
    if (!gravarArquivoWindows(saida, registrosTipoE(*d, de, ate)))
        return 0;
    registrarLog(QStringLiteral("BemaGeraRegistrosTipoE: ") + args[1]);
    return 1;
}
