// Stand-in for the scale library P05.DLL: AbrePorta, PegaPeso and FechaPortaP05. What the scale
// answers is set by P05.ini in the library's folder (or in LUMIVO_P05_PASTA):
//   [P05]
//   Resultado=1      result of PegaPeso (1 = weight read)
//   Peso=01250       the 5 characters written into the caller's buffer: grams, or a marker
//                    (SSSSS, NNNNN, PPPPP, IIIII) for an unstable or negative weight
// Every call is appended to P05.log in the same folder, so a test can see what was called.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#define LUMIVO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

QString pasta() {
    const QByteArray env = qgetenv("LUMIVO_P05_PASTA");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pasta), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

// Read at every call, so a test may change the scale between two readings.
QString valor(const char* chave, const QString& padrao) {
    QFile f(QDir(pasta()).filePath(QStringLiteral("P05.ini")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return padrao;
    const QString procurada = QString::fromLatin1(chave);
    while (!f.atEnd()) {
        const QString linha = QString::fromLatin1(f.readLine()).trimmed();
        const qsizetype igual = linha.indexOf(u'=');
        if (igual > 0 && linha.left(igual).trimmed().compare(procurada, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1);
    }
    return padrao;
}

void registra(const QString& linha) {
    QFile log(QDir(pasta()).filePath(QStringLiteral("P05.log")));
    if (log.open(QIODevice::Append | QIODevice::Text))
        log.write((linha + u'\n').toLatin1());
}

bool aberta = false;

} // namespace

LUMIVO_EXPORTA int AbrePorta(int porta, int velocidade, int paridade, int protocolo) {
    registra(QStringLiteral("AbrePorta %1 %2 %3 %4").arg(porta).arg(velocidade).arg(paridade).arg(protocolo));
    aberta = porta > 0;
    return aberta ? 1 : 0;
}

// The buffer is exactly five characters; nothing beyond them is written.
LUMIVO_EXPORTA int PegaPeso(int indice, char* peso, const char* pastaArquivo) {
    registra(QStringLiteral("PegaPeso %1 %2").arg(indice).arg(QString::fromLatin1(pastaArquivo ? pastaArquivo : "")));
    if (!peso || !aberta)
        return 0;
    bool ok = false;
    const int resultado = valor("Resultado", QStringLiteral("1")).toInt(&ok);
    if (!ok || resultado != 1)
        return ok ? resultado : 0;
    const QByteArray lido = valor("Peso", QStringLiteral("00000")).toLatin1().leftJustified(5, ' ', true);
    for (int i = 0; i < 5; ++i)
        peso[i] = lido[i];
    return 1;
}

LUMIVO_EXPORTA int FechaPortaP05() {
    registra(QStringLiteral("FechaPortaP05"));
    aberta = false;
    return 1;
}
