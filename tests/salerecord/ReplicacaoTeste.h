#pragma once
// What the tests of the copy of sales to the server share: closed receipts written into a fresh
// if.db as the sale writers leave them (receipt, items, payments, the Movimento quantities), a
// terminal pointed at a throw-away server database, and readings of the server's rows.

#include "base/Exato.h"
#include "base/Mod_ICMP.h"
#include "base/Utilidades.h"
#include "device/DriverECF.h"
#include "salerecord/Sincroniza_Rede.h"
#include "support/VendaTeste.h"

#include <QFile>

namespace lumivo::teste {

inline const QString SerieTeste = QStringLiteral("SERIE0000000000001");

struct ItemTeste {
    qint64 produto = 1;
    QString qd = QStringLiteral("1");
    int status = 0;
    int bMov = 0;
    QString baixado = QStringLiteral("0"); // Estoque_Baixado
    QString descricao = QStringLiteral("PRODUTO");
};

struct CupomTeste {
    qint64 ccf = 1;
    QString coo = QStringLiteral("000001");
    QList<ItemTeste> itens{ItemTeste{}};
    int status = 0;
    bool fechado = true;        // net total recorded
    QStringList pagamentos{QStringLiteral("10.00")};
    QVariantMap extra;          // further receipt columns
    QString serie = SerieTeste;
};

// A receipt as the writers leave it; its live items of bMov 0 wait in Movimento. The local key.
inline qint64 gravaCupomLocal(const QSqlDatabase& db, const CupomTeste& c) {
    QStringList cols{"S_Fiscal", "CX", "COO", "Data", "Status", "CCF", "Hora", "MF", "Modelo", "Usuario"};
    QVariantList vals{c.serie, "0005", c.coo, QDate(2026, 12, 16), c.status, c.ccf, "10:00:00", "A", "MP-4000 TH FI", "03"};
    if (c.fechado) {
        cols << "Valor_Liquido" << "SubTotal" << "Desconto_ST";
        vals << "10.5" << 0 << 0;
    }
    for (auto it = c.extra.cbegin(); it != c.extra.cend(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_Cupom (%1) VALUES (%2)")
                  .arg(cols.join(u','), QStringList(cols.size(), QStringLiteral("?")).join(u',')));
    for (const QVariant& v : vals)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const qint64 cod = q.lastInsertId().toLongLong();
    int n = 0;
    for (const ItemTeste& i : c.itens) {
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_ItemXCupom (Cod_Cupom, S_Fiscal, Cod_Produto, QD, Valor_Venda, Id_Item, "
                                  "Status, ST, Descricao, UN, Valor_Liquido, Data, CCF, bMov, Estoque_Baixado, cBenef) "
                                  "VALUES (?, ?, ?, ?, 1.37, ?, ?, '1800', ?, 'UN', 1.37, ?, ?, ?, ?, 'SP070001')"),
                   {cod, c.serie, i.produto, i.qd, ++n, i.status, i.descricao, QDate(2026, 12, 16), c.ccf, i.bMov,
                    i.baixado});
        if (c.status == 0 && i.status == 0 && i.bMov == 0)
            executaSql(db,
                       QStringLiteral("INSERT INTO Movimento (CODIGO, QD) VALUES (?, ?) "
                                      "ON CONFLICT(CODIGO) DO UPDATE SET QD = QD + excluded.QD"),
                       {i.produto, i.qd});
    }
    for (const QString& valor : c.pagamentos)
        executaSql(db,
                   QStringLiteral("INSERT INTO Tb_FinalizadoraXCupom (S_Fiscal, COO, CCF, Finalizadora, Valor, Data, "
                                  "Modelo, MF, Usuario) VALUES (?, ?, ?, 'Dinheiro', ?, ?, ' MP-4000 TH FI ', 'A', '03')"),
                   {c.serie.trimmed(), c.coo.toLongLong(), c.ccf, valor, QDate(2026, 12, 16)});
    return cod;
}

// The ping's answer, without the network.
class SondaFixa : public Mod_ICMP::Sonda {
public:
    explicit SondaFixa(qint32 s = Mod_ICMP::IP_SUCCESS) : status(s) {}
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override {
        r.status = status;
        return status;
    }
    void finalizar() override {}
    qint32 status;
};

// A network-mode terminal whose server is `servidor`, with the sale screen's network box and
// the console's copy timer seen through the driver's hooks.
struct TerminalReplicacao {
    explicit TerminalReplicacao(const ServidorConfig& servidor) {
        apontaCursoresVenda(a);
        identidadeVenda(a.g, QStringLiteral("BEMATECH"));
        a.g.ModoRede = true;
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.ServidorBD = servidor;
        driver.Txt_Rede = [this](const QString& t) { rede << t; };
        driver.Tmp_Baixa_Estoque_Para = [this] { ++timerParado; };
        a.ctx.driverECF = &driver;
    }
    ~TerminalReplicacao() { Sintegra::defineGanchoReplicacao({}); }
    void copia() { Sintegra::Sincroniza_Rede(a.ctx, sonda); }
    QSqlDatabase local() const { return a.pasta.banco(); }
    QString log() const {
        QFile f(Funcoes_Genericas::arquivoLog(a.pasta.caminho(), a.relogio.hoje()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    AmbienteTeste a;
    DriverECF driver;
    SondaFixa sonda;
    QStringList rede;
    int timerParado = 0;
};

// Server stock of a product in thousandths; nullopt without a row.
inline std::optional<qint64> estoqueServidor(const QSqlDatabase& db, qint64 produto) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT QD FROM Tb_Estoque WHERE Codigo = ?"));
    q.addBindValue(produto);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Exato::doBanco(q.value(0), 3);
}

inline void estoqueInicial(const QSqlDatabase& db, qint64 produto, const QString& qd) {
    executaSql(db, QStringLiteral("INSERT INTO Tb_Estoque (Codigo, QD) VALUES (?, CAST(? AS NUMERIC))"), {produto, qd});
}

// Test names of the steps a copy is cut at ("confirma-servidor" -> "confirmaservidor").
inline std::string nomeEtapa(const ::testing::TestParamInfo<const char*>& p) {
    QString n = QString::fromLatin1(p.param);
    n.remove(u'-');
    return n.toStdString();
}

inline QVariant valorSql(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.value(0);
}

} // namespace lumivo::teste
