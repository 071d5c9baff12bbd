#pragma once
// The note by e-mail: the message (text, the stored XML and the DANFE as attachments) and its
// delivery over SMTP with libcurl. Implicit TLS on port 465, STARTTLS elsewhere (required when a
// password is sent, so it never crosses in the clear); the server verified against the configured
// CA file or the system's CAs, never switched off. The password lives in memory only.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace lumivo::nfce {

struct ConfigEmail {
    QString remetente, servidor, login, senha, destinatario, assunto, corpo;
    int porta = 0;
    bool autenticacao = false;
    bool anexaDanfe = true;       // the component's mail option
    int tempoLimiteMs = 60000;    // as the program sets it
    // Terminal settings of the component's configuration (section MAIL): the CA file the server
    // is verified against (empty: the system's) and a time limit in place of the program's.
    QString certificadosAC;
    int tempoLimiteTerminalMs = 0;
    int tempoLimite() const { return tempoLimiteTerminalMs > 0 ? tempoLimiteTerminalMs : tempoLimiteMs; }
};

struct Anexo {
    QString nome, tipo;
    QByteArray conteudo;
};

// An address the message may carry: one mailbox, nothing that could end a header line.
bool EnderecoValido(const QString& endereco);

// The whole message, CR LF line ends: headers (subject as UTF-8 encoded words), the body and
// the attachments in base64.
QByteArray MontaMensagem(const ConfigEmail& c, const QList<Anexo>& anexos, const QDateTime& agora);

// Delivers the message. An empty text on success, else the reason (never the password).
QString EnviaSmtp(const ConfigEmail& c, const QByteArray& mensagem);

} // namespace lumivo::nfce
