// Windows paths under the configured root: every spelling of one path reaches the folder that
// exists, whatever its case, and nothing climbs out of the root.

#include "base/Contexto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace lumivo;

TEST(CaminhoWindows, AnySpellingReachesTheFolderThatExists) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Ambiente amb = Ambiente::padrao(tmp.path());
    ASSERT_TRUE(QDir().mkpath(amb.raizWindows + QStringLiteral("/tef_dial/Resp")));
    QFile f(amb.raizWindows + QStringLiteral("/tef_dial/Resp/INTPOS.001"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/TEF_Log")));

    const QString pasta = amb.raizWindows + QStringLiteral("/tef_dial/Resp");
    const QString arquivo = pasta + QStringLiteral("/INTPOS.001");
    struct Caso {
        const char* caminho;
        QString esperado;
    } casos[] = {
        {"C:\\TEF_DIAL\\RESP\\", pasta},
        {"C:\\tef_dial\\resp\\intpos.001", arquivo},
        {"c:/Tef_Dial/RESP/IntPos.001", arquivo},
        // A path already mapped (a folder value set at start-up) is matched the same way.
        {nullptr, arquivo},
        // What does not exist keeps the caller's spelling below the last folder found.
        {"C:\\TEF_DIAL\\RESP\\intpos.sts", pasta + QStringLiteral("/intpos.sts")},
        {"C:\\HiperTEF\\resp\\", amb.raizWindows + QStringLiteral("/HiperTEF/resp")},
        // Relative paths stay under the program folder, in any case too.
        {"tef_log\\IntPos.001", tmp.path() + QStringLiteral("/TEF_Log/IntPos.001")},
        // Never above the root.
        {"C:\\..\\..\\etc\\passwd", amb.raizWindows + QStringLiteral("/etc/passwd")},
    };
    for (const Caso& c : casos) {
        const QString entrada = c.caminho ? QString::fromLatin1(c.caminho)
                                          : amb.raizWindows + QStringLiteral("/TEF_DIAL/RESP/intpos.001");
        EXPECT_EQ(amb.caminhoWindows(entrada), c.esperado) << entrada.toStdString();
    }
    // A path outside both folders is left as it is.
    EXPECT_EQ(amb.caminhoWindows(QStringLiteral("/usr/bin/../bin/true")), QStringLiteral("/usr/bin/true"));
}

} // namespace
