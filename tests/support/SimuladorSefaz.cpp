/*
 * Builds a throwaway certificate chain in a temporary folder, starts the simulator process on that
 * folder and talks to it through files there. The constructor does the work in order, and the
 * first failure leaves its text in m_erro, which ok() reports; the port stays 0 if the
 * certificates fail. Afterwards forcar() and libera() write control files, while the reading
 * methods look at the folder afresh on each call, so their results grow as requests arrive.
 */
#include "support/SimuladorSefaz.h"
#include "support/Caminhos.h"

#include "base/Arq_INI.h"
#include "nfce/ProcessoPar.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace lumivo::teste {

namespace {
// Each name serves both as the key in the server lists and as the last segment of the service URL.
const char* const Servicos[] = {"NFeAutorizacao4",   "NFeRetAutorizacao4", "NFeConsultaProtocolo4",
                                "NFeStatusServico4", "NFeInutilizacao4",   "NFeRecepcaoEvento4"};
} // namespace

// Runs in the temporary folder, so the bare file names in the arguments resolve there. A tool that
// cannot start, overruns 60 seconds or exits non-zero counts as failure.
bool SimuladorSefaz::openssl(const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_erro = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

SimuladorSefaz::SimuladorSefaz() {
    auto escreve = [&](const char* nome, const QByteArray& texto) {
        QFile f(m_dir.filePath(QLatin1String(nome)));
        return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
    };
    escreve("servidor.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n"
                            "basicConstraints=CA:FALSE\n");
    escreve("cliente.ext", "extendedKeyUsage=clientAuth\nkeyUsage=digitalSignature,nonRepudiation,keyEncipherment\n"
                           "basicConstraints=CA:FALSE\n");
    const QString dias = QStringLiteral("3650");
    // Order matters: the CA comes first because it signs the other two, and the PKCS#12 bundle
    // needs the finished client pair. The && chain stops at the first failure, keeping that
    // command's message.
    const bool certificados =
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", dias,
                 "-subj", "/CN=AC Teste Lumivo", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                 "keyUsage=critical,keyCertSign,cRLSign"}) &&
        openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "servidor.key", "-out", "servidor.csr", "-subj",
                 "/CN=127.0.0.1"}) &&
        openssl({"x509", "-req", "-in", "servidor.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "2",
                 "-out", "servidor.pem", "-days", dias, "-extfile", "servidor.ext"}) &&
        openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "cliente.key", "-out", "cliente.csr", "-subj",
                 "/CN=LOJA TESTE:00000000000191"}) &&
        openssl({"x509", "-req", "-in", "cliente.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "3",
                 "-out", "cliente.pem", "-days", dias, "-extfile", "cliente.ext"}) &&
        openssl({"pkcs12", "-export", "-inkey", "cliente.key", "-in", "cliente.pem", "-out", "cliente.p12", "-passout",
                 "pass:" + pinCliente()});
    if (!certificados)
        return;
    // Nothing is signed after this point; ca.pem stays, since ca() hands out its path.
    QFile::remove(m_dir.filePath(QStringLiteral("ca.key")));

    m_erro = IniciaPar(m_proc, ::lumivo::teste::pastaPares() + QStringLiteral("/simulador_sefaz"),
                       {QStringLiteral("--pasta"), m_dir.path(), QStringLiteral("--esquemas"),
                        ::lumivo::teste::pastaEsquemas()},
                       &m_porta);
}

// Stopping in the destructor body comes before member destruction, while the temporary folder
// still exists.
SimuladorSefaz::~SimuladorSefaz() { parar(); }

void SimuladorSefaz::parar() { ParaPar(m_proc); }

void SimuladorSefaz::forcar(const QString& regras) {
    QFile f(m_dir.filePath(QStringLiteral("forcados.txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(regras.toUtf8());
}

// Nothing is written: the empty file is itself the signal.
void SimuladorSefaz::libera() {
    QFile f(m_dir.filePath(QStringLiteral("libera")));
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

QStringList SimuladorSefaz::arquivosPedidos() const {
    QDir d(m_dir.filePath(QStringLiteral("pedidos")));
    QStringList r;
    // Order is by name as text, so it matches arrival only if the names sort that way ("10.xml"
    // comes before "2.xml").
    for (const QString& n : d.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        r << d.filePath(n);
    return r;
}

QList<QByteArray> SimuladorSefaz::pedidos() const {
    QList<QByteArray> r;
    for (const QString& n : arquivosPedidos()) {
        QFile f(n);
        // An unreadable file still adds an empty entry, keeping positions aligned with the
        // listing.
        r << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return r;
}

QStringList SimuladorSefaz::notas() const {
    QFile f(m_dir.filePath(QStringLiteral("notas.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList SimuladorSefaz::forcadas() const {
    QFile f(m_dir.filePath(QStringLiteral("forcadas.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Searching for the tag without its '>' allows attributes. With that '>' at 12 and the closing tag
// at 17, ini is 13 and four bytes return. A missing tag or '>' gives an empty result.
QByteArray SimuladorSefaz::dados(const QByteArray& corpo) {
    const qsizetype i = corpo.indexOf("<nfeDadosMsg");
    const qsizetype ini = i < 0 ? -1 : corpo.indexOf('>', i) + 1;
    const qsizetype fim = corpo.lastIndexOf("</nfeDadosMsg>");
    return ini <= 0 || fim < ini ? QByteArray() : corpo.mid(ini, fim - ini);
}

// Call it only once ok() holds, as the port goes into the URLs. Both environments reach the same
// process and differ only in the path, such as /hom/ against /prod/.
void SimuladorSefaz::escreveServidores(const QString& pasta, const QString& uf) const {
    for (const auto& [arquivo, amb] : {std::pair{"nfceServidoresHom.ini", "hom"}, std::pair{"nfceServidoresProd.ini", "prod"}}) {
        const QString ini = QDir(pasta).filePath(QLatin1String(arquivo));
        Arq_INI::gravar(ini, QStringLiteral("Geral"), QStringLiteral("CertificadosAC"), ca());
        for (const char* s : Servicos)
            Arq_INI::gravar(ini, uf, QLatin1String(s),
                            QStringLiteral("https://127.0.0.1:%1/%2/%3").arg(m_porta).arg(QLatin1String(amb), QLatin1String(s)));
        Arq_INI::gravar(ini, uf, QStringLiteral("urlQRCode"), QStringLiteral("https://127.0.0.1/%1/qrcode").arg(QLatin1String(amb)));
        Arq_INI::gravar(ini, uf, QStringLiteral("urlChave"), QStringLiteral("https://127.0.0.1/%1/chave").arg(QLatin1String(amb)));
    }
}

quint16 portaFechada() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() returns 0.
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

} // namespace lumivo::teste
