#pragma once
// Files of the TEF exchange: folder values resolved under the Windows root (any case), the
// Windows-1252 text of the exchange files, their lines, and whole-file writes by rename.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;

namespace ArquivosTef {

// The manager's answer to a request, and its status file.
inline const QString ArquivoResposta = QStringLiteral("intpos.001");
inline const QString ArquivoStatus = QStringLiteral("intpos.sts");
// The receipt the till prints from the answer, kept until the printer took it.
inline const QString ArquivoImpressao = QStringLiteral("IMPRIME.TXT");

// Windows-1252, the code page the managers read and write. A character it cannot hold is
// written as "?".
QByteArray codifica(const QString& texto);
QString decodifica(const QByteArray& bytes);

// A folder value ("C:\TEF_DIAL\RESP\", or one already mapped) as a local folder path; empty
// for an empty value.
QString pasta(const Contexto& ctx, const QString& valor);
// A file in such a folder, matched in any case; empty for an empty folder value.
QString arquivo(const Contexto& ctx, const QString& valorPasta, const QString& nome);
bool existe(const Contexto& ctx, const QString& valorPasta, const QString& nome);
// Whether two folder values name one folder.
bool mesmaPasta(const Contexto& ctx, const QString& a, const QString& b);

// The lines of a file without their line ends, as bytes; nullopt when it cannot be read.
std::optional<QList<QByteArray>> linhas(const QString& caminho);
// The value of an exchange line: everything from its 11th character.
QString valor(const QByteArray& linha);

// Writes the whole file under a temporary name beside it and renames it over the file.
bool grava(const QString& caminho, const QByteArray& conteudo);

// What an acknowledgement file looked like before a request: a later look is fresh when the file
// is there and was not there, or changed, since.
struct Marca {
    bool existia = false;
    QDateTime modificado;
    qint64 tamanho = -1;
    static Marca de(const QString& caminho);
    bool renovadoEm(const QString& caminho) const;
};

} // namespace ArquivosTef
} // namespace lumivo
