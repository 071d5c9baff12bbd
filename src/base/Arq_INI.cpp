#include "base/Arq_INI.h"

#include "base/Variaveis_Globais.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

namespace lumivo::Arq_INI {

namespace {

QStringList lerLinhas(const QString& arquivo, bool* existe) {
    QFile f(arquivo);
    *existe = f.open(QIODevice::ReadOnly);
    if (!*existe)
        return {};
    QString texto = QString::fromLatin1(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// The section name of a "[name]" line, or a null text when the line is not a section header.
QString secaoDe(const QString& linha) {
    const QString t = linha.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const int fim = t.indexOf(QLatin1Char(']'));
    if (fim < 0)
        return {};
    return t.mid(1, fim - 1).trimmed();
}

bool chaveDe(const QString& linha, QString* chave, QString* valor) {
    const int igual = linha.indexOf(QLatin1Char('='));
    if (igual < 0)
        return false;
    *chave = linha.left(igual).trimmed();
    *valor = linha.mid(igual + 1).trimmed();
    return !chave->isEmpty();
}

} // namespace

QString ler(const QString& arquivo, const QString& secao, const QString& chave) {
    return lerInteiro(arquivo, secao, chave).left(TamanhoMaximoValor);
}

QString lerInteiro(const QString& arquivo, const QString& secao, const QString& chave) {
    bool existe = false;
    const QStringList linhas = lerLinhas(arquivo, &existe);
    bool dentro = false;
    for (const QString& linha : linhas) {
        const QString s = secaoDe(linha);
        if (!s.isNull()) {
            // Only the first section of that name counts, as for the writer.
            if (dentro)
                break;
            dentro = s.compare(secao.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!dentro)
            continue;
        QString k, v;
        if (chaveDe(linha, &k, &v) && k.compare(chave.trimmed(), Qt::CaseInsensitive) == 0) {
            // A value in matching quotes is given without them.
            if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                                  (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

bool gravar(const QString& arquivo, const QString& secao, const QString& chave, const QString& valor) {
    if (secao.trimmed().isEmpty() || chave.trimmed().isEmpty())
        return false;
    // A line break in the value would add lines another program reads as keys.
    QString v = valor;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool existe = false;
    QStringList linhas = lerLinhas(arquivo, &existe);
    // A file that is there but cannot be read would be rewritten with the one key: keep it.
    if (!existe && QFileInfo::exists(arquivo))
        return false;
    const QString nova = chave.trimmed() + QLatin1Char('=') + v;

    int inicio = -1; // header line of the section
    int fim = linhas.size(); // first line after the section
    for (int i = 0; i < linhas.size(); ++i) {
        const QString s = secaoDe(linhas[i]);
        if (s.isNull())
            continue;
        if (inicio >= 0) {
            fim = i;
            break;
        }
        if (s.compare(secao.trimmed(), Qt::CaseInsensitive) == 0)
            inicio = i;
    }
    if (inicio < 0) {
        linhas << QLatin1Char('[') + secao.trimmed() + QLatin1Char(']') << nova;
    } else {
        bool trocada = false;
        int ultimaChave = inicio;
        for (int i = inicio + 1; i < fim; ++i) {
            QString k, vAntigo;
            if (!chaveDe(linhas[i], &k, &vAntigo))
                continue;
            ultimaChave = i;
            if (k.compare(chave.trimmed(), Qt::CaseInsensitive) == 0) {
                // The key keeps the name it was written with; only the value changes.
                linhas[i] = k + QLatin1Char('=') + v;
                trocada = true;
                break;
            }
        }
        if (!trocada)
            linhas.insert(ultimaChave + 1, nova);
    }
    const QFileInfo info(arquivo);
    QDir().mkpath(info.absolutePath());
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return f.commit();
}

QString LeINI(EstadoGlobal& g, const QString& arquivo, const QString& secao, const QString& chave) {
    g.ValorIni = ler(arquivo, secao, chave);
    return g.ValorIni;
}

void GravaINI(EstadoGlobal& g, const QString& arquivo, const QString& secao, const QString& chave,
              const QString& valor) {
    g.ResultadoGravaIni = gravar(arquivo, secao, chave, valor) ? 1 : 0;
}

} // namespace lumivo::Arq_INI
