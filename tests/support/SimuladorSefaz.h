#pragma once
// The tax-authority simulator for a test: a fresh test CA, server and client certificates made
// with the openssl tool, the simulator process on a free loopback port, and the server lists of
// a data folder pointing at it. The process ends with the fixture (or with the test process).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lumivo::teste {

class SimuladorSefaz {
public:
    SimuladorSefaz();
    ~SimuladorSefaz();
    SimuladorSefaz(const SimuladorSefaz&) = delete;
    SimuladorSefaz& operator=(const SimuladorSefaz&) = delete;

    bool ok() const { return m_erro.isEmpty(); }
    const QString& erro() const { return m_erro; }
    quint16 porta() const { return m_porta; }
    QString pasta() const { return m_dir.path(); }
    QString ca() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    // The taxpayer's certificate: client certificate and signer, issued by the test CA.
    QString certificadoCliente() const { return m_dir.filePath(QStringLiteral("cliente.p12")); }
    static QString pinCliente() { return QStringLiteral("1234"); }

    // Rules of forced answers, one a line ("NFeStatusServico4 * 108"); replaces the table.
    void forcar(const QString& regras);
    // Sends the answers held by a "segura" rule.
    void libera();
    // The request bodies received so far, in order, byte for byte; and their file names.
    QList<QByteArray> pedidos() const;
    QStringList arquivosPedidos() const;
    // The notes the authority decided (authorised or denied), "<key> <cStat>", in order.
    QStringList notas() const;
    // The forced answers served, "<Service> <number> <action>", in order.
    QStringList forcadas() const;
    // The message inside nfeDadosMsg of a request body.
    static QByteArray dados(const QByteArray& corpo);

    // nfceServidoresHom.ini and nfceServidoresProd.ini in `pasta` for state `uf`, pointing at
    // the simulator (the CA file named by path).
    void escreveServidores(const QString& pasta, const QString& uf = QStringLiteral("SP")) const;
    void parar();

private:
    bool openssl(const QStringList& args);
    QTemporaryDir m_dir;
    QProcess m_proc;
    quint16 m_porta = 0;
    QString m_erro;
};

// A port on loopback where nothing listens.
quint16 portaFechada();

} // namespace lumivo::teste
