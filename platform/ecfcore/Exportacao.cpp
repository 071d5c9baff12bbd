/*
 * Holds the one virtual printer that callers of this code share, maps Windows-style paths to a
 * local folder tree, and turns the printer's journal into documents and export texts. The journal
 * is split by documentosBobina, narrowed by faixaMFD and written as download text by
 * textoDownloadMFD; lerDownloadMFD reads that text back, and espelhoMFD and registrosTipoE build
 * reports from the result. The text builders only return lines, while gravarArquivoWindows puts
 * lines on disk. The printer, the Windows root and the program folder live in function-local
 * statics; both folders are looked up on each call, so a newly set one affects only later paths.
 */
#include "Exportacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <dlfcn.h>

namespace ecfvirtual {

namespace {

// Passes its own address to dladdr, which names the loaded module containing that address, so the
// result is the library's folder and not the host program's. The current directory is the fallback
// when the lookup fails.
QString pastaDestaBiblioteca() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pastaDestaBiblioteca), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

// A function-local static is built on first use, so the order in which other static objects are
// initialised does not matter.
std::unique_ptr<EcfVirtual>& unica() {
    static std::unique_ptr<EcfVirtual> ecf;
    return ecf;
}

QString& raizDefinida() {
    static QString raiz;
    return raiz;
}

QString& pastaProgramaDefinida() {
    static QString pasta;
    return pasta;
}

} // namespace

// An empty environment variable counts as unset. The variable is read on every call, but the
// printer keeps the folder it was created with.
QString pastaImpressora() {
    const QByteArray pasta = qgetenv("LUMIVO_ECF_PASTA");
    return pasta.isEmpty() ? pastaDestaBiblioteca() : QString::fromLocal8Bit(pasta);
}

// Only the first call's arguments count: later calls get the same printer back, even with another
// name, identification or rounding choice.
EcfVirtual& impressora(const QString& nome, const Identificacao& padrao, bool truncaItem) {
    auto& ecf = unica();
    if (!ecf) {
        Configuracao cfg;
        cfg.pasta = pastaImpressora();
        cfg.nome = nome;
        cfg.padrao = padrao;
        cfg.truncaItem = truncaItem;
        ecf = std::make_unique<EcfVirtual>(cfg);
    }
    return *ecf;
}

void definirRaizWindows(const QString& raiz) { raizDefinida() = raiz; }

// Order of precedence: the root set by the program, then the environment variable, then a folder
// "C" beside the library.
QString raizWindows() {
    if (!raizDefinida().isEmpty())
        return raizDefinida();
    const QByteArray env = qgetenv("LUMIVO_RAIZ_WINDOWS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(pastaDestaBiblioteca()).filePath(QStringLiteral("C"));
}

// Drops the drive letter and rebuilds the rest under the root, so "C:\Dados\ret.txt" gives
// <root>/Dados/ret.txt and D: lands in the same tree. Dot segments are skipped, not resolved:
// "a\..\b" becomes a/b.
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

void definirPastaPrograma(const QString& pasta) { pastaProgramaDefinida() = pasta; }

// A drive letter or leading slash sends the name through caminhoWindows; otherwise it must be a
// bare file name. Relative names with a folder, such as "sub/x.txt", give an empty string, which
// lerArquivoWindows treats as unreadable.
QString caminhoArquivo(const QString& nome) {
    const QString n = nome.trimmed();
    if ((n.size() >= 2 && n[1] == QLatin1Char(':')) || n.startsWith(QLatin1Char('\\')) || n.startsWith(QLatin1Char('/')))
        return caminhoWindows(n);
    // A bare name: never a way out of the program's folder.
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n == QLatin1String("..") ||
        n == QLatin1String("."))
        return {};
    const QString pasta = pastaProgramaDefinida().isEmpty() ? QDir::currentPath() : pastaProgramaDefinida();
    return QDir(pasta).filePath(n);
}

// Appends one line per call to a log in the printer's folder. If the log cannot be opened the call
// goes unrecorded and the caller is not told.
void registrarChamada(const QString& biblioteca, const char* funcao, const QStringList& argumentos) {
    QStringList citados;
    for (const QString& a : argumentos)
        citados << QLatin1Char('"') + a + QLatin1Char('"');
    QFile f(QDir(pastaImpressora()).filePath(biblioteca + QStringLiteral("-chamadas.txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((QLatin1String(funcao) + QLatin1Char('(') + citados.join(QStringLiteral(", ")) + QStringLiteral(")\n")).toUtf8());
}

QString texto(const char* s) { return s ? QString::fromLatin1(s) : QString(); }

// Fills exactly largura bytes, cutting or padding with blanks: "AB" at width 4 becomes "AB" and
// two blanks. No terminating zero is written, so the caller's buffer needs at least largura bytes
// and a reader must know the width.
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
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the earlier file in place. Write errors surface in commit's result.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString& l : linhas) {
        f.write(l.toLatin1());
        f.write("\r\n");
    }
    return f.commit();
}

// No value means the file could not be read; an empty file gives an empty list instead.
std::optional<QStringList> lerArquivoWindows(const QString& caminho) {
    QFile f(caminho);
    if (caminho.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString t = QString::fromLatin1(f.readAll());
    t.remove(QLatin1Char('\r'));
    // The final line break leaves one empty piece after the split, which is removed; other blank
    // lines stay.
    QStringList linhas = t.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// Unprogrammed slots are kept as "0000", so a rate's position in the list still tells its slot
// number.
QString textoAliquotas(const EcfVirtual& ecf) {
    QStringList l;
    for (const Aliquota& a : ecf.aliquotas())
        l << digitos(a.centesimos, 4);
    return l.join(QLatin1Char(','));
}

// Slots are numbered from 1 and each is followed by a comma, the last included: ISS rates in slots
// 2 and 5 give "02,05,". With none the text is empty.
QString textoIndicesIss(const EcfVirtual& ecf) {
    QString s;
    const auto& a = ecf.aliquotas();
    for (int i = 0; i < a.size(); ++i)
        if (a[i].centesimos > 0 && a[i].iss)
            s += digitos(i + 1, 2) + QLatin1Char(',');
    return s;
}

// ---- the detail memory ----

QList<DocumentoMFD> documentosBobina(const QString& arquivoBobina) {
    QList<DocumentoMFD> docs;
    QFile f(arquivoBobina);
    if (!f.open(QIODevice::ReadOnly))
        return docs;
    // This line, with date, time and a six-digit COO, is what makes a block a document.
    static const QRegularExpression cabecalho(
        QStringLiteral("^(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\\s+COO:(\\d{6})\\s*$"));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QStringList pendentes; // lines since the last document rule
    bool comCabecalho = false;
    for (const QString& l : linhas) {
        // A line made only of "=" starts a new block. Lines held from a block that never showed a
        // COO line are discarded here.
        if (l.startsWith(QStringLiteral("=====")) && l.trimmed().count(QLatin1Char('=')) == l.trimmed().size()) {
            pendentes = {l};
            comCabecalho = false;
            continue;
        }
        if (!comCabecalho) {
            const auto m = cabecalho.match(l);
            if (m.hasMatch()) {
                DocumentoMFD d;
                d.dataHora = QDateTime::fromString(m.captured(1), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                d.coo = m.captured(2).toInt();
                // The rule and the lines printed above the COO line belong to the document too, so
                // they go in first.
                d.linhas = pendentes;
                d.linhas << l;
                docs << d;
                comCabecalho = true;
                continue;
            }
            pendentes << l;
            continue;
        }
        // Once the header is found, lines up to the next rule join this document, without the
        // blank ones. The list cannot be empty here, because comCabecalho is set only after an
        // append.
        if (!l.isEmpty())
            docs.last().linhas << l;
    }
    return docs;
}

// Takes dates with or without slashes; a two-digit year is put in the 2000s, so "010224" becomes
// "01022024". Other lengths give an invalid date, which faixaMFD refuses.
QDate lerDataFaixa(const QString& texto) {
    QString t = texto.trimmed();
    t.remove(QLatin1Char('/'));
    if (t.size() == 6)
        t.insert(4, QStringLiteral("20"));
    return t.size() == 8 ? QDate::fromString(t, QStringLiteral("ddMMyyyy")) : QDate();
}

// Both ends are inclusive. No value means the limits themselves are bad (unreadable, reversed, or
// a COO below 1), while an empty list means a good range that matched nothing.
std::optional<QList<DocumentoMFD>> faixaMFD(const QList<DocumentoMFD>& docs, bool porData, const QString& inicio,
                                            const QString& fim) {
    QList<DocumentoMFD> r;
    if (porData) {
        const QDate de = lerDataFaixa(inicio), ate = lerDataFaixa(fim);
        if (!de.isValid() || !ate.isValid() || ate < de)
            return std::nullopt;
        for (const DocumentoMFD& d : docs)
            if (d.dataHora.date() >= de && d.dataHora.date() <= ate)
                r << d;
        return r;
    }
    bool ok1 = false, ok2 = false;
    const int de = inicio.trimmed().toInt(&ok1), ate = fim.trimmed().toInt(&ok2);
    if (!ok1 || !ok2 || de < 1 || ate < de)
        return std::nullopt;
    for (const DocumentoMFD& d : docs)
        if (d.coo >= de && d.coo <= ate)
            r << d;
    return r;
}

// The layout is read back by fixed positions in lerDownloadMFD, so both must change together.
QStringList textoDownloadMFD(const EcfVirtual& ecf, const QList<DocumentoMFD>& docs) {
    QStringList l{QStringLiteral("MFD LUMIVO 1"), QStringLiteral("ECF ") + ecf.identificacao().numeroSerie,
                  QStringLiteral("MODELO ") + ecf.identificacao().modelo};
    for (const DocumentoMFD& d : docs) {
        l << QStringLiteral("#DOC %1 %2").arg(digitos(d.coo, 6), d.dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        l << d.linhas;
    }
    return l;
}

std::optional<DownloadMFD> lerDownloadMFD(const QString& caminho) {
    const auto linhas = lerArquivoWindows(caminho);
    if (!linhas || linhas->size() < 3 || linhas->at(0) != QLatin1String("MFD LUMIVO 1"))
        return std::nullopt;
    DownloadMFD d;
    // Skips the prefixes "ECF " (4 characters) and "MODELO " (7).
    d.numeroSerie = linhas->at(1).mid(4);
    d.modelo = linhas->at(2).mid(7);
    for (int i = 3; i < linhas->size(); ++i) {
        const QString& l = linhas->at(i);
        if (l.startsWith(QStringLiteral("#DOC "))) {
            DocumentoMFD doc;
            // In "#DOC 000123 01/02/2024 10:20:30" the COO takes six characters from position 5
            // and the date starts at 12.
            doc.coo = l.mid(5, 6).toInt();
            doc.dataHora = QDateTime::fromString(l.mid(12), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            d.documentos << doc;
        } else if (!d.documentos.isEmpty()) {
            d.documentos.last().linhas << l;
        } else {
            // Text before the first "#DOC " line has no document to belong to, so the whole file
            // is refused. A file with just the three heading lines is accepted, with no documents.
            return std::nullopt;
        }
    }
    return d;
}

// The comparison is exact apart from outer blanks; case matters. The answer picks the layout in
// espelhoMFD.
bool modeloMP2000(const QString& modelo) {
    const QString m = modelo.trimmed();
    return m == QLatin1String("MP-2000 TH FI") || m == QLatin1String("MP-6000 TH FI");
}

QStringList espelhoMFD(const DownloadMFD& d) {
    const bool mp2000 = modeloMP2000(d.modelo);
    // First and last follow the list's order; nothing is sorted. With no documents, dates become
    // ten zeros and both COOs 000000.
    const QString primeira =
        d.documentos.isEmpty() ? QString(10, QLatin1Char('0')) : d.documentos.first().dataHora.toString(QStringLiteral("dd/MM/yyyy"));
    const QString ultima =
        d.documentos.isEmpty() ? QString(10, QLatin1Char('0')) : d.documentos.last().dataHora.toString(QStringLiteral("dd/MM/yyyy"));
    const int cooIni = d.documentos.isEmpty() ? 0 : d.documentos.first().coo;
    const int cooFim = d.documentos.isEmpty() ? 0 : d.documentos.last().coo;
    QStringList l{QStringLiteral("ESPELHO DA MEMORIA DE FITA-DETALHE"), QStringLiteral("ECF: ") + d.numeroSerie,
                  QStringLiteral("MODELO: ") + d.modelo, QStringLiteral("COO INICIAL: ") + digitos(cooIni, 6),
                  QStringLiteral("COO FINAL: ") + digitos(cooFim, 6), QString(48, QLatin1Char('-'))};
    if (!mp2000)
        l << QStringLiteral("DOCUMENTOS: %1").arg(d.documentos.size());
    l << primeira + QStringLiteral(" DATA INICIAL DO PERIODO");
    for (const DocumentoMFD& doc : d.documentos)
        l << doc.linhas;
    // The closing date starts after 28 characters in this layout and after 19 in the other, and
    // only this one adds a second dashed rule.
    if (mp2000) {
        l << QStringLiteral("DATA FINAL DO PERIODO:").leftJustified(28, QLatin1Char(' ')) + ultima;
        l << QString(48, QLatin1Char('-'));
    } else {
        l << QStringLiteral("DATA FINAL:").leftJustified(19, QLatin1Char(' ')) + ultima;
    }
    l << QStringLiteral("FIM DO ESPELHO");
    return l;
}

QStringList registrosTipoE(const DownloadMFD& d, const QDate& de, const QDate& ate) {
    // The final true also cuts longer text, so the serial is exactly 20 characters and the fields
    // after it keep their columns.
    const QString serie = d.numeroSerie.leftJustified(20, QLatin1Char(' '), true);
    QStringList r;
    r << QStringLiteral("E01") + serie + d.modelo.leftJustified(20, QLatin1Char(' '), true) +
             de.toString(QStringLiteral("yyyyMMdd")) + ate.toString(QStringLiteral("yyyyMMdd"));
    int n = 0;
    for (const DocumentoMFD& doc : d.documentos) {
        if (doc.dataHora.date() < de || doc.dataHora.date() > ate)
            continue;
        ++n;
        r << QStringLiteral("E14") + serie + digitos(doc.coo, 6) + doc.dataHora.toString(QStringLiteral("yyyyMMddhhmmss"));
        // Line numbers restart at 001 in each document; the printed text follows at position 32 (3
        // + 20 + 6 + 3).
        int seq = 0;
        for (const QString& linha : doc.linhas)
            r << QStringLiteral("E15") + serie + digitos(doc.coo, 6) + digitos(++seq, 3) + linha;
    }
    // The closing record counts the documents within the dates, not their lines. With none, only
    // E01 and an E99 ending in 000000 come out.
    r << QStringLiteral("E99") + serie + digitos(n, 6);
    return r;
}

} // namespace ecfvirtual
