#pragma once
// The SMTP sink for a test: its own process on a free loopback port, with the simulator's test
// server certificate for STARTTLS; stopped with the fixture (or with the test process).

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace lumivo::teste {

class SimuladorSefaz;

struct OpcoesSumidouro {
    bool tls = true;
    bool tlsImplicito = false;
    QString mecanismos = QStringLiteral("PLAIN LOGIN"); // empty: no AUTH offered
    QString usuario = QStringLiteral("loja@exemplo.com.br");
    QString senha = QStringLiteral("s3nh@-SMTP");
    QString modo = QStringLiteral("normal"); // "recusa", "mudo"
};

class SumidouroSmtp {
public:
    SumidouroSmtp(const SimuladorSefaz& certificados, const OpcoesSumidouro& o = {});
    ~SumidouroSmtp();
    SumidouroSmtp(const SumidouroSmtp&) = delete;
    SumidouroSmtp& operator=(const SumidouroSmtp&) = delete;

    bool ok() const { return m_erro.isEmpty(); }
    const QString& erro() const { return m_erro; }
    quint16 porta() const { return m_porta; }
    // The messages received, in order, as kept (.eml); and the session log's lines.
    QList<QByteArray> mensagens() const;
    QStringList sessoes() const;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    quint16 m_porta = 0;
    QString m_erro;
};

// One MIME part of a received message: its headers (names in lower case) and decoded content.
struct ParteMime {
    QMap<QByteArray, QByteArray> cabecalhos;
    QByteArray conteudo;
};
struct MensagemMime {
    QMap<QByteArray, QByteArray> cabecalhos; // unfolded
    QString assunto;                         // encoded words decoded
    QList<ParteMime> partes;
};
MensagemMime LeMensagem(const QByteArray& eml);

} // namespace lumivo::teste
