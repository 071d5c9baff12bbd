/*
 * Runs an SMTP sink as a child process and reads back what it leaves in a temporary folder, then
 * parses a stored message into headers, subject and MIME parts. The constructor turns the options
 * into arguments and starts the process, which yields the port or an error text. Messages and
 * session lines are read from disk on each call, so a later call can return more. Parsing is
 * separate and works on any message bytes, using the same header splitter for the message and for
 * its parts.
 */
#include "nfce/SumidouroSmtp.h"
#include "support/Caminhos.h"

#include "nfce/ProcessoPar.h"
#include "support/SimuladorSefaz.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace lumivo::teste {

SumidouroSmtp::SumidouroSmtp(const SimuladorSefaz& certificados, const OpcoesSumidouro& o) {
    QStringList args{QStringLiteral("--pasta"), m_dir.path(), QStringLiteral("--modo"), o.modo};
    // Implicit TLS counts only when TLS is on; otherwise the flag is ignored.
    if (o.tls) {
        args << QStringLiteral("--certificado") << QDir(certificados.pasta()).filePath(QStringLiteral("servidor.pem"))
             << QStringLiteral("--chave") << QDir(certificados.pasta()).filePath(QStringLiteral("servidor.key"));
        if (o.tlsImplicito)
            args << QStringLiteral("--tls-implicito");
    }
    if (!o.mecanismos.isEmpty())
        args << QStringLiteral("--auth") << o.mecanismos << QStringLiteral("--usuario") << o.usuario
             << QStringLiteral("--senha") << o.senha;
    m_erro = IniciaPar(m_proc, ::lumivo::teste::pastaPares() + QStringLiteral("/sumidouro_smtp"), args, &m_porta);
}

// The process is stopped before the members go, while its folder still exists.
SumidouroSmtp::~SumidouroSmtp() { ParaPar(m_proc); }

QList<QByteArray> SumidouroSmtp::mensagens() const {
    QDir d(m_dir.path());
    QList<QByteArray> r;
    for (const QString& n : d.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile f(d.filePath(n));
        // An unreadable file gives an empty entry, so the list keeps one entry per file.
        r << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return r;
}

QStringList SumidouroSmtp::sessoes() const {
    QFile f(QDir(m_dir.path()).filePath(QStringLiteral("sessoes.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {

QMap<QByteArray, QByteArray> cabecalhos(const QByteArray& bloco) {
    QMap<QByteArray, QByteArray> r;
    QByteArray nome;
    for (const QByteArray& l : bloco.split('\n')) {
        const QByteArray linha = l.endsWith('\r') ? l.chopped(1) : l;
        if ((linha.startsWith(' ') || linha.startsWith('\t')) && !nome.isEmpty()) {
            r[nome] += linha; // folded: the line break goes, the blank stays
            continue;
        }
        const qsizetype p = linha.indexOf(':');
        // Lines with no colon, or with nothing before it, are skipped; a repeated header keeps its
        // last value.
        if (p <= 0)
            continue;
        nome = linha.left(p).trimmed().toLower();
        r[nome] = linha.mid(p + 1).trimmed();
    }
    return r;
}

std::pair<QByteArray, QByteArray> separa(const QByteArray& parte) {
    const qsizetype p = parte.indexOf("\r\n\r\n");
    // With no blank line everything is header. For "A: 1\r\n\r\nxy", p is 4 and the content starts
    // at 8, "xy".
    return p < 0 ? std::pair{parte, QByteArray()} : std::pair{parte.left(p), parte.mid(p + 4)};
}

} // namespace

MensagemMime LeMensagem(const QByteArray& eml) {
    MensagemMime m;
    const auto [cab, corpo] = separa(eml);
    m.cabecalhos = cabecalhos(cab);
    static const QRegularExpression palavra(QStringLiteral(R"(=\?UTF-8\?B\?([^?]*)\?=)"));
    QByteArray assunto;
    // Bytes are joined before the UTF-8 decoding, so a character split across two encoded words
    // survives. A subject without such words stays empty.
    for (auto it = palavra.globalMatch(QString::fromLatin1(m.cabecalhos.value("subject"))); it.hasNext();)
        assunto += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    m.assunto = QString::fromUtf8(assunto);
    static const QRegularExpression lim(QStringLiteral("boundary=\"([^\"]+)\""));
    const QString limite = lim.match(QString::fromLatin1(m.cabecalhos.value("content-type"))).captured(1);
    if (limite.isEmpty())
        return m;
    const QList<QByteArray> blocos = corpo.split('\n');
    QByteArray atual;
    bool dentro = false;
    auto fecha = [&] {
        // Text before the first delimiter belongs to no part.
        if (!dentro)
            return;
        const auto [c, conteudo] = separa(atual);
        ParteMime p;
        p.cabecalhos = cabecalhos(c);
        p.conteudo = p.cabecalhos.value("content-transfer-encoding").toLower() == "base64"
                         ? QByteArray::fromBase64(QByteArray(conteudo).replace("\r\n", ""))
                         : conteudo;
        m.partes << p;
        atual.clear();
    };
    const QByteArray inicio = "--" + limite.toLatin1();
    for (const QByteArray& l : blocos) {
        const QByteArray linha = l.endsWith('\r') ? l.chopped(1) : l;
        if (linha == inicio || linha == inicio + "--") {
            fecha();
            // The closing delimiter, with its final "--", ends collection, so trailing text is
            // ignored.
            dentro = linha == inicio;
            continue;
        }
        if (dentro)
            atual += linha + "\r\n";
    }
    return m;
}

} // namespace lumivo::teste
