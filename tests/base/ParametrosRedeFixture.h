#pragma once
// A terminal ready for the settings load: a fresh if.db, the settings cursors pointed as the
// connect step leaves them, and the shop's server answering (a fresh PostgreSQL database), silent
// (a closed port on loopback) or, for the ping, a fixed answer.

#include "base/Mod_ICMP.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lumivo::teste {

// A ping with a fixed answer, for a server address that does not answer without sending traffic
// anywhere but loopback.
class SondaFixa : public Mod_ICMP::Sonda {
public:
    explicit SondaFixa(qint32 status) : m_status(status) {}
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override {
        ++pings;
        r.status = m_status;
        return m_status;
    }
    void finalizar() override {}
    int pings = 0;

private:
    qint32 m_status;
};

inline int portaFechada() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const int porta = s.serverPort();
    s.close();
    return porta;
}

inline bool executa(QSqlDatabase db, const QString& sql, const QVariantList& valores = {}) {
    QSqlQuery q(db);
    if (valores.isEmpty()) { // DDL cannot be prepared on PostgreSQL
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return false;
        }
        return true;
    }
    if (!q.prepare(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return false;
    }
    return true;
}

inline QVariant valor(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant(QStringLiteral("<sem linha>"));
    return q.value(0);
}

inline QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

enum class Servidor { Respondendo, Silencioso };

struct Terminal {
    AmbienteTeste a;
    std::unique_ptr<BancoServidor> srv;

    // Respondendo needs the test server (call LUMIVO_EXIGE_SERVIDOR first).
    explicit Terminal(Servidor s, bool modoRede) {
        EstadoGlobal& g = a.g;
        g.TituloSistema = QStringLiteral("Lumivo NFC-e 2026");
        g.ModoRede = modoRede;
        g.IPServidor = QStringLiteral("127.0.0.1");
        if (s == Servidor::Respondendo) {
            srv = std::make_unique<BancoServidor>();
            g.ServidorBD = srv->config();
        } else {
            g.ServidorBD.host = QStringLiteral("127.0.0.1");
            g.ServidorBD.porta = portaFechada();
            g.ServidorBD.banco = QStringLiteral("lumivo");
            g.ServidorBD.usuario = QStringLiteral("lumivo");
            g.ServidorBD.modoSsl = QStringLiteral("disable");
        }
        a.form2.Ado_Parametros.apontar(a.pasta.local(TipoConexao::LocalCurta));
        a.form2.Ado_ParametrosRede.apontar(FonteDados::doServidor(g.ServidorBD));
    }
    ~Terminal() {
        a.form2.Ado_Parametros.apontar({});
        a.form2.Ado_ParametrosRede.apontar({});
        Banco::fecharTodas();
    }
    Contexto& ctx() { return a.ctx; }
    EstadoGlobal& g() { return a.g; }
    QSqlDatabase local() { return a.pasta.banco(); }
    QSqlDatabase servidor() { return srv->banco(); }
    QString ini() const { return a.pasta.arquivo(QStringLiteral("nfceconfig.ini")); }
};

// A complete company row on the server.
inline void empresaNoServidor(QSqlDatabase db, const QString& rs = QStringLiteral("MERCADO BOA VISTA LTDA")) {
    executa(db, QStringLiteral(
                    "INSERT INTO Tb_Usuario (CNPJ, RS, Nome_Fantasia, End_Sint, N_SINT, COMPL, BAIRRO, Cod_Mun, CIDADE, "
                    "Cod_UF, UF, CEP, Cod_Pais, FONE, FAX, RESP, IM, Email_Resp, IE, Regime_Tributario, ConAcesso, "
                    "bVendedor_Cupom, IND_ICMS, IND_ISS, VendaPN) VALUES (?, ?, 'BOA VISTA', 'RUA DAS FLORES', ' 120 ', "
                    "'SALA 2', 'CENTRO', '4106902', 'CURITIBA', '41', 'PR', '80010000', '1058', '4133334444', '', "
                    "'JOANA', '123', 'nfce@boavista.com.br', '9012345678', ' Simples Nacional ', 1, 1, 0, 5, 1)"),
            {QStringLiteral("12345678000195"), rs});
}

} // namespace lumivo::teste
