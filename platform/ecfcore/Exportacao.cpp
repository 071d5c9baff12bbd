#include "Exportacao.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <dlfcn.h>

namespace ecfvirtual {

namespace {

QString pastaDestaBiblioteca() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pastaDestaBiblioteca), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

std::unique_ptr<EcfVirtual>& unica() {
    static std::unique_ptr<EcfVirtual> ecf;
    return ecf;
}

QString& raizDefinida() {
    static QString raiz;
    return raiz;
}

} // namespace

EcfVirtual& impressora(const QString& nome, const Identificacao& padrao) {
    auto& ecf = unica();
    if (!ecf) {
        Configuracao cfg;
        const QByteArray pasta = qgetenv("LUMIVO_ECF_PASTA");
        cfg.pasta = pasta.isEmpty() ? pastaDestaBiblioteca() : QString::fromLocal8Bit(pasta);
        cfg.nome = nome;
        cfg.padrao = padrao;
        ecf = std::make_unique<EcfVirtual>(cfg);
    }
    return *ecf;
}

void definirRaizWindows(const QString& raiz) { raizDefinida() = raiz; }

QString raizWindows() {
    if (!raizDefinida().isEmpty())
        return raizDefinida();
    const QByteArray env = qgetenv("LUMIVO_RAIZ_WINDOWS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(pastaDestaBiblioteca()).filePath(QStringLiteral("C"));
}

QString caminhoWindows(const QString& caminho) {
    QString c = caminho.trimmed();
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (c.size() >= 2 && c[1] == QLatin1Char(':'))
        c = c.mid(2);
    QStringList partes;
    for (const QString& p : c.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The settings file is outside input: it may not climb out of the root.
        if (p == QLatin1String("..") || p == QLatin1String("."))
            continue;
        partes << p;
    }
    QString r = raizWindows();
    for (const QString& p : partes)
        r = QDir(r).filePath(p);
    return r;
}

QString texto(const char* s) { return s ? QString::fromLatin1(s) : QString(); }

bool escrever(char* destino, const QString& valor, int largura) {
    if (!destino)
        return false;
    QByteArray b = valor.toLatin1().left(largura);
    if (b.size() < largura)
        b.append(QByteArray(largura - b.size(), ' '));
    memcpy(destino, b.constData(), size_t(largura));
    return true;
}

bool gravarArquivoWindows(const QString& caminho, const QStringList& linhas) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString& l : linhas) {
        f.write(l.toLatin1());
        f.write("\r\n");
    }
    return f.commit();
}

QString textoAliquotas(const EcfVirtual& ecf) {
    QStringList l;
    for (const Aliquota& a : ecf.aliquotas())
        l << digitos(a.centesimos, 4);
    return l.join(QLatin1Char(','));
}

QString textoIndicesIss(const EcfVirtual& ecf) {
    QString s;
    const auto& a = ecf.aliquotas();
    for (int i = 0; i < a.size(); ++i)
        if (a[i].centesimos > 0 && a[i].iss)
            s += digitos(i + 1, 2) + QLatin1Char(',');
    return s;
}

} // namespace ecfvirtual
