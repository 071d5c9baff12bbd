/*
 * Builds a mail message as one byte array and delivers it through libcurl. MontaMensagem writes
 * the headers, the text body and the attachments as MIME parts, and EnviaSmtp sends such an array
 * unchanged. The envelope addresses are not parsed out of the message: the sending takes them from
 * the configuration again, so both calls need the same ConfigEmail. EnviaSmtp answers with a text,
 * empty on success, instead of throwing.
 */
#include "nfce/EmailNFCe.h"

#include "base/EsperaPar.h"
#include "nfce/CurlComum.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <memory>

namespace lumivo::nfce {

namespace {

const QByteArray Crlf = "\r\n";

// Base64 in lines of 76 characters.
QByteArray base64(const QByteArray& dados) {
    const QByteArray b = dados.toBase64();
    QByteArray r;
    // Room for the text, two bytes of line end for each full line and two for a shorter last one.
    // 100 input bytes give 136 characters in lines of 76 and 60, which is 140 bytes, exactly the
    // reserve. Empty input gives no line.
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        r += b.mid(i, 76) + Crlf;
    return r;
}

// UTF-8 encoded words of at most 39 bytes each (a line of at most 78 characters), split between characters, folded onto lines.
QByteArray palavrasCodificadas(const QString& texto) {
    QList<QByteArray> palavras;
    QByteArray atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        QString c(texto[i]);
        // A character outside the basic plane takes two QChars. They are converted together, since
        // half a pair has no UTF-8 form.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size())
            c += texto[++i];
        const QByteArray b = c.toUtf8();
        // 39 bytes become 52 base64 characters without padding. With the 12 of the wrapper that is
        // 64, and "Subject: " before them makes 73, inside the 78 of a line.
        if (atual.size() + b.size() > 39) {
            palavras << atual;
            atual.clear();
        }
        atual += b;
    }
    // An empty text still gives one empty encoded word, so the header has a value.
    if (!atual.isEmpty() || palavras.isEmpty())
        palavras << atual;
    QByteArray r;
    for (const QByteArray& p : palavras) {
        // The fold adds a space that readers drop between neighbouring encoded words, so the text
        // joins again without a gap.
        if (!r.isEmpty())
            r += Crlf + ' ';
        r += "=?UTF-8?B?" + p.toBase64() + "?=";
    }
    return r;
}

// The C locale keeps day and month names in English whatever the system language. The sign is
// taken apart from the digits: -180 minutes gives -0300, and -30 gives -0030, where a plain
// division would lose the sign.
QByteArray dataRfc(const QDateTime& agora) {
    const QLocale c = QLocale::c();
    const int desvio = agora.offsetFromUtc() / 60;
    const QString fuso = QStringLiteral("%1%2%3")
                             .arg(desvio < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(desvio) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(desvio) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(agora, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + fuso).toLatin1();
}

} // namespace

// The domain needs a dot with text on both sides, so b.c passes as a domain and b alone does not.
bool EnderecoValido(const QString& endereco) {
    // One mailbox: no spaces, angle brackets, commas or line ends; a local part and a domain.
    static const QRegularExpression re(QStringLiteral(R"(^[^\s<>(),;:"@]+@[^\s<>(),;:"@]+\.[^\s<>(),;:"@]+$)"));
    return re.match(endereco).hasMatch();
}

QByteArray MontaMensagem(const ConfigEmail& c, const QList<Anexo>& anexos, const QDateTime& agora) {
    // The parts are all base64, whose alphabet has no underscore, so the boundary cannot occur
    // inside one. It holds an equals sign and is therefore quoted in the header.
    const QByteArray limite = "=_Lumivo_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray m;
    m += "Date: " + dataRfc(agora) + Crlf;
    m += "From: <" + c.remetente.toUtf8() + '>' + Crlf;
    m += "To: <" + c.destinatario.toUtf8() + '>' + Crlf;
    m += "Subject: " + palavrasCodificadas(c.assunto) + Crlf;
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + '@' +
         c.remetente.section(QLatin1Char('@'), 1).toUtf8() + '>' + Crlf;
    m += "MIME-Version: 1.0" + Crlf;
    // The second line end leaves the blank line that closes the message headers.
    m += "Content-Type: multipart/mixed;" + Crlf + " boundary=\"" + limite + '"' + Crlf + Crlf;
    m += "--" + limite + Crlf;
    m += "Content-Type: text/plain; charset=UTF-8" + Crlf;
    m += "Content-Transfer-Encoding: base64" + Crlf + Crlf;
    // base64 ends its last line with CR LF, so the next delimiter starts on a line of its own.
    m += base64(c.corpo.toUtf8());
    for (const Anexo& a : anexos) {
        const QByteArray nome = a.nome.toUtf8();
        m += "--" + limite + Crlf;
        m += "Content-Type: " + a.tipo.toLatin1() + ';' + Crlf + " name=\"" + nome + '"' + Crlf;
        m += "Content-Transfer-Encoding: base64" + Crlf;
        m += "Content-Disposition: attachment;" + Crlf + " filename=\"" + nome + '"' + Crlf + Crlf;
        m += base64(a.conteudo);
    }
    m += "--" + limite + "--" + Crlf;
    return m;
}

namespace {

QString enviaSmtpAqui(const ConfigEmail& cfg, const QByteArray& mensagem) {
    curl::inicia();
    std::unique_ptr<CURL, curl::Libera> c(curl_easy_init());
    if (!c)
        return QStringLiteral("biblioteca de comunicação indisponível");
    // Port 465 speaks TLS from the first byte; the others start plain and switch with STARTTLS.
    const bool tlsImplicito = cfg.porta == 465;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(tlsImplicito ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                    cfg.servidor.trimmed())
                               .arg(cfg.porta)
                               .toUtf8();
    const QByteArray de = '<' + cfg.remetente.trimmed().toUtf8() + '>';
    const QByteArray para = '<' + cfg.destinatario.trimmed().toUtf8() + '>';
    const QByteArray login = cfg.login.toUtf8();
    const QByteArray senha = cfg.senha.toUtf8();
    const QByteArray ac = cfg.certificadosAC.toLocal8Bit();
    // libcurl keeps a pointer to this list, not a copy, so it has to live until the transfer ends.
    // The same goes for corpo and the error buffer.
    std::unique_ptr<curl_slist, curl::LiberaLista> destinatarios(curl_slist_append(nullptr, para.constData()));
    curl::Corpo corpo;
    corpo.dados = &mensagem;

    CURL* h = c.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A password only ever crosses an encrypted link: STARTTLS is then required, not just tried.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(cfg.autenticacao ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // The first option checks the certificate chain, the second that the certificate carries the
    // server's name. Both are needed to know who is answering.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ac.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ac.constData());
    if (cfg.autenticacao) {
        curl_easy_setopt(h, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, destinatarios.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensagem.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &curl::le);
    curl_easy_setopt(h, CURLOPT_READDATA, &corpo);
    // libcurl reads 0 as no limit, so a zero or negative setting becomes 1 ms. The first option
    // limits the whole transfer, connecting included.
    const long limite = static_cast<long>(qMax(1, cfg.tempoLimite()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limite);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limite);
    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);

    const CURLcode res = curl_easy_perform(h);
    if (res == CURLE_OK)
        return {};
    long codigo = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &codigo);
    // The buffer starts zeroed, so an empty first byte means libcurl left no detail and the
    // general text of the code is used.
    QString r = QString::fromUtf8(detalhe[0] ? detalhe : curl_easy_strerror(res)).trimmed();
    // The detail is filled in last, so a percent sign in it is not taken for a placeholder.
    if (res == CURLE_OPERATION_TIMEDOUT)
        r = QStringLiteral("o servidor SMTP não respondeu em %1 ms (%2)").arg(limite).arg(r);
    else if (codigo > 0)
        r += QStringLiteral(" (SMTP %1)").arg(codigo);
    return r;
}

} // namespace

QString EnviaSmtp(const ConfigEmail& cfg, const QByteArray& mensagem) {
    return EsperaPar::aguarda([&] { return enviaSmtpAqui(cfg, mensagem); });
}

} // namespace lumivo::nfce
