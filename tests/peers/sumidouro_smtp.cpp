// An SMTP sink on a free loopback port for the e-mail tests. It speaks ESMTP with STARTTLS (or TLS
// from the first byte), AUTH PLAIN and LOGIN against one account, and keeps what it receives in
// its folder: each message as NNN.eml (dot-stuffing undone), and a session log (sessoes.log)
// with the connection, TLS, the login and password received, the envelope. Modes: "normal",
// "recusa" (every AUTH refused), "mudo" (accepts the connection and never speaks). It prints
// "PORTA <n>" and ends when its standard input closes.
//
// sumidouro_smtp --pasta DIR [--certificado PEM --chave KEY [--tls-implicito]] [--auth "PLAIN LOGIN"]
//                [--usuario U --senha S] [--modo normal|recusa|mudo]

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <cstdio>
#include <unistd.h>

namespace {

// Filled once in main, then shared by const reference with the server and its sessions, so the
// object must outlive both. The tls flag is set only after the certificate and key files have been
// opened.
struct Opcoes {
    QString pasta, modo, usuario, senha;
    QStringList mecanismos;
    bool tls = false, tlsImplicito = false;
    QSslConfiguration ssl;
};

// One client conversation, created as a child of its socket so that deleting the socket deletes
// the session too. Input enters through le, which cuts it into lines; m_dados and m_passoAuth
// decide whether the next line is message text, a login answer or a command.
class Sessao : public QObject {
public:
    // The counter belongs to the server, so message numbers run on from one connection to the
    // next.
    Sessao(QSslSocket* s, const Opcoes& o, int* contador) : QObject(s), m_s(s), m_o(o), m_contador(contador) {
        registra("CONEXAO");
        QObject::connect(s, &QSslSocket::readyRead, this, [this] { le(); });
        QObject::connect(s, &QSslSocket::encrypted, this, [this] {
            registra("TLS");
            // With implicit TLS the greeting must wait for the handshake. After STARTTLS the
            // client speaks first, so nothing is sent here.
            if (m_o.tlsImplicito)
                envia("220 sumidouro ESMTP");
        });
        // Leaving only after the signals are connected keeps the connection logged and lets le
        // drain what the client sends.
        if (m_o.modo == QLatin1String("mudo"))
            return;
        if (m_o.tlsImplicito) {
            s->setSslConfiguration(m_o.ssl);
            s->startServerEncryption();
        } else {
            envia("220 sumidouro ESMTP");
        }
    }

private:
    void registra(const QByteArray& linha) {
        QFile f(QDir(m_o.pasta).filePath(QStringLiteral("sessoes.log")));
        if (f.open(QIODevice::Append))
            f.write(linha + '\n');
    }
    void envia(const QByteArray& linha) { m_s->write(linha + "\r\n"); }

    // TCP may deliver half a line or several at once, so bytes gather in m_buffer and only lines
    // ended by CR LF are taken out; an incomplete tail waits for the next readyRead.
    void le() {
        if (m_o.modo == QLatin1String("mudo")) {
            m_s->readAll();
            return;
        }
        m_buffer += m_s->readAll();
        qsizetype fim;
        while ((fim = m_buffer.indexOf("\r\n")) >= 0) {
            const QByteArray linha = m_buffer.left(fim);
            m_buffer.remove(0, fim + 2);
            if (m_dados) {
                // The end mark is tested before dot-stuffing is undone: a body line "." arrives as
                // ".." and is stored as ".", without ending the message.
                if (linha == ".") {
                    m_dados = false;
                    guarda();
                    envia("250 mensagem recebida");
                } else {
                    m_mensagem += (linha.startsWith("..") ? linha.mid(1) : linha) + "\r\n";
                }
                continue;
            }
            comando(linha);
            // After QUIT the socket is closing, so lines still in the buffer are dropped.
            if (m_s->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    // Counts before naming, so the first message is 001.eml. Clearing the text lets a second
    // message on the same connection start empty.
    void guarda() {
        ++*m_contador;
        QFile f(QDir(m_o.pasta).filePath(QStringLiteral("%1.eml").arg(*m_contador, 3, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly))
            f.write(m_mensagem);
        m_mensagem.clear();
    }

    // Logs the pair before judging it, so refused logins are recorded too. In "recusa" mode even
    // the right pair fails.
    bool confere(const QByteArray& usuario, const QByteArray& senha) {
        registra("AUTH " + m_mecanismo + ' ' + usuario + ':' + senha);
        return m_o.modo != QLatin1String("recusa") && usuario == m_o.usuario.toUtf8() && senha == m_o.senha.toUtf8();
    }
    // Going back to step 0, whatever the result, makes the next line a command again.
    void fimAuth(bool ok) {
        m_autenticado = ok;
        m_passoAuth = 0;
        envia(ok ? "235 autenticado" : "535 5.7.8 credenciais recusadas");
    }

    // A pending login step is handled before any verb is looked for, since its line is base64
    // data. Step 0 means none pending, 1 awaits the PLAIN data, 2 the LOGIN user and 3 the LOGIN
    // password.
    void comando(const QByteArray& linha) {
        if (m_passoAuth == 1) { // AUTH PLAIN, then its line
            // PLAIN data is identity, user and password separated by NUL bytes. "\0ana\0x1" splits
            // into "", "ana" and "x1"; the identity is ignored, and any other number of parts is
            // refused without reaching confere.
            const QList<QByteArray> p = QByteArray::fromBase64(linha).split('\0');
            return fimAuth(p.size() == 3 && confere(p[1], p[2]));
        }
        if (m_passoAuth == 2) {
            m_usuario = QByteArray::fromBase64(linha);
            m_passoAuth = 3;
            return envia("334 UGFzc3dvcmQ6");
        }
        if (m_passoAuth == 3)
            return fimAuth(confere(m_usuario, QByteArray::fromBase64(linha)));

        const QByteArray verbo = linha.split(' ').first().toUpper();
        if (verbo == "EHLO") {
            envia("250-sumidouro");
            // Offered only while the connection is still in clear, so an EHLO repeated after the
            // handshake no longer lists it.
            if (m_o.tls && !m_s->isEncrypted())
                envia("250-STARTTLS");
            if (!m_o.mecanismos.isEmpty())
                envia("250-AUTH " + m_o.mecanismos.join(QLatin1Char(' ')).toLatin1());
            return envia("250 SIZE 20000000");
        }
        if (verbo == "HELO")
            return envia("250 sumidouro");
        if (verbo == "STARTTLS" && m_o.tls && !m_s->isEncrypted()) {
            envia("220 pronto para TLS");
            // The 220 reply has to leave in clear before the handshake starts.
            m_s->flush();
            m_s->setSslConfiguration(m_o.ssl);
            m_s->startServerEncryption();
            return;
        }
        if (verbo == "AUTH") {
            const QList<QByteArray> p = linha.split(' ');
            // A bare AUTH yields an empty mechanism here, which is never in the list, so it gets
            // the 504.
            m_mecanismo = p.value(1).toUpper();
            if (!m_o.mecanismos.contains(QString::fromLatin1(m_mecanismo)))
                return envia("504 mecanismo não aceito");
            if (m_mecanismo == "PLAIN") {
                // The client may send the PLAIN data on the AUTH line itself; otherwise an empty
                // challenge asks for it.
                if (p.size() > 2) {
                    const QList<QByteArray> c = QByteArray::fromBase64(p[2]).split('\0');
                    return fimAuth(c.size() == 3 && confere(c[1], c[2]));
                }
                m_passoAuth = 1;
                return envia("334 ");
            }
            m_passoAuth = 2;
            return envia("334 VXNlcm5hbWU6");
        }
        if (verbo == "MAIL") {
            // Login is demanded only when mechanisms were configured; without --auth mail is
            // accepted at once.
            if (!m_o.mecanismos.isEmpty() && !m_autenticado)
                return envia("530 5.7.0 autenticação exigida");
            registra(linha);
            return envia("250 ok");
        }
        if (verbo == "RCPT") {
            registra(linha);
            return envia("250 ok");
        }
        if (verbo == "DATA") {
            // From here le sends lines to the message instead of this method, until the lone dot.
            m_dados = true;
            return envia("354 envie a mensagem");
        }
        if (verbo == "RSET" || verbo == "NOOP")
            return envia("250 ok");
        if (verbo == "QUIT") {
            envia("221 até logo");
            m_s->disconnectFromHost();
            return;
        }
        envia("502 comando não reconhecido");
    }

    QSslSocket* m_s;
    const Opcoes& m_o;
    int* m_contador;
    QByteArray m_buffer, m_mensagem, m_mecanismo, m_usuario;
    bool m_dados = false, m_autenticado = false;
    int m_passoAuth = 0;
};

class Servidor : public QTcpServer {
public:
    explicit Servidor(const Opcoes& o) : m_o(o) {}

protected:
    // Overridden so that each connection gets a QSslSocket, which can start in clear and switch to
    // TLS later. The socket deletes itself on disconnection, and the session with it.
    void incomingConnection(qintptr descritor) override {
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(descritor)) {
            delete s;
            return;
        }
        QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        new Sessao(s, m_o, &m_contador);
    }

private:
    const Opcoes& m_o;
    int m_contador = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption pasta(QStringLiteral("pasta"), {}, QStringLiteral("DIR"));
    const QCommandLineOption certificado(QStringLiteral("certificado"), {}, QStringLiteral("PEM"));
    const QCommandLineOption chave(QStringLiteral("chave"), {}, QStringLiteral("KEY"));
    const QCommandLineOption implicito(QStringLiteral("tls-implicito"));
    const QCommandLineOption auth(QStringLiteral("auth"), {}, QStringLiteral("MECANISMOS"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), {}, QStringLiteral("U"));
    const QCommandLineOption senha(QStringLiteral("senha"), {}, QStringLiteral("S"));
    const QCommandLineOption modo(QStringLiteral("modo"), {}, QStringLiteral("MODO"), QStringLiteral("normal"));
    p.addOptions({pasta, certificado, chave, implicito, auth, usuario, senha, modo});
    p.process(app);

    Opcoes o;
    o.pasta = p.value(pasta);
    o.modo = p.value(modo);
    o.usuario = p.value(usuario);
    o.senha = p.value(senha);
    o.mecanismos = p.value(auth).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    o.tlsImplicito = p.isSet(implicito);
    if (p.isSet(certificado)) {
        QFile c(p.value(certificado)), k(p.value(chave));
        // Both files are required: --certificado without --chave fails here as well.
        if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "sumidouro_smtp: certificado ou chave ilegível\n");
            return 2;
        }
        o.ssl = QSslConfiguration::defaultConfiguration();
        o.ssl.setLocalCertificate(QSslCertificate(&c, QSsl::Pem));
        o.ssl.setPrivateKey(QSslKey(&k, QSsl::Rsa, QSsl::Pem));
        o.ssl.setPeerVerifyMode(QSslSocket::VerifyNone); // clients carry no certificate
        o.tls = true;
    }
    QDir().mkpath(o.pasta);

    Servidor s(o);
    // Port 0 lets the system choose a free port, so parallel runs do not collide.
    if (!s.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "sumidouro_smtp: %s\n", qPrintable(s.errorString()));
        return 2;
    }
    std::printf("PORTA %u\n", static_cast<unsigned>(s.serverPort()));
    // Output to a pipe is buffered, so without the flush a waiting reader would not see the port.
    std::fflush(stdout);
    // The test's end closes our standard input: then we go too.
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char b[256];
        // Zero means end of input and a negative value an error; both quit. Bytes that do arrive
        // are read and discarded, or the notifier would keep firing.
        if (::read(STDIN_FILENO, b, sizeof b) <= 0)
            app.quit();
    });
    return app.exec();
}
