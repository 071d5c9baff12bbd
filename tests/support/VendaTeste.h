#pragma once
// What the sale-recording tests share: the sale's cursors pointed at the fresh if.db, products
// to sell, the fiscal identity of the device, and the rows read back by column name.

#include "base/ParametrosBD.h"
#include "support/Fixtures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lumivo::teste {

// Points the cursors the sale writes through at the test's if.db, as the connect step does.
inline void apontaCursoresVenda(AmbienteTeste& a) {
    const FonteDados local = a.pasta.local();
    for (Cursor* c : {&a.form2.Ado_Parametros, &a.form2.BD, &a.form2.BD_Geral, &a.form2.BD_Geral1,
                      &a.form2.Ado_Totais, &a.form2.Ado_NFCe, &a.vendaItem.Ado_Cupom, &a.vendaItem.Ado_Item})
        c->apontar(local);
}

// The device identity and the settings the writers read.
inline void identidadeVenda(EstadoGlobal& g, const QString& tecnologia) {
    g.TecnologiaECF = tecnologia;
    g.TituloSistema = QStringLiteral("Lumivo");
    g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    g.NumeroCaixaECF = QStringLiteral("0005");
    g.ModeloECF = QStringLiteral(" MP-4000 TH FI ");
    g.MFAdicional = QStringLiteral("A ");
    g.NumeroUsuarioECF = QStringLiteral("3");
    g.DataECF = QStringLiteral("16/12/2026");
    g.HoraECF = QStringLiteral("10:00:00");
    // The rate slots as the settings rows hold them, through the loader's own reading.
    for (int k = 1; k <= 16; ++k) {
        g.ValorAliquota[static_cast<size_t>(k - 1)].clear();
        const QString linha = k > 6 ? QString() : k == 2 ? QStringLiteral("T12,00") : k == 4 ? QStringLiteral("S18,00")
                                                                                               : QStringLiteral("T18,00");
        EXPECT_TRUE(Funcoes_Genericas::LeAliquota(g, k, linha)) << k;
    }
}

inline void executaSql(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// A sellable product: the printers' columns and the note's fiscal ones (a product the editor
// saves has them all); `extra` adds or replaces columns.
inline void produtoVenda(const QSqlDatabase& db, qint64 codigo, const QString& descricao, const QString& st,
                         const QVariantMap& extra = {}) {
    QStringList cols{QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("ST"), QStringLiteral("UN"),
                     QStringLiteral("DEP"), QStringLiteral("IAT"), QStringLiteral("IPPT"), QStringLiteral("PRECO")};
    QVariantList vals{codigo, descricao, st, QStringLiteral("KG"), 1, QStringLiteral("A"), QStringLiteral("T"), 1.37};
    QVariantMap resto{{QStringLiteral("Cod_NCM"), QStringLiteral("10063021")}, {QStringLiteral("CFOP_ECF"), QStringLiteral("5102")},
                      {QStringLiteral("Origem"), QStringLiteral("0")},         {QStringLiteral("CST"), QStringLiteral("102")},
                      {QStringLiteral("CST_PIS"), QStringLiteral("49")},       {QStringLiteral("CST_Cofins"), QStringLiteral("49")}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        qsizetype i = cols.size() - 1;
        while (i >= 0 && cols[i].compare(it.key(), Qt::CaseInsensitive) != 0)
            --i;
        if (i >= 0)
            vals[i] = it.value();
        else
            resto.insert(it.key(), it.value());
    }
    for (auto it = resto.cbegin(); it != resto.cend(); ++it) {
        cols << it.key();
        vals << it.value();
    }
    executaSql(db, QStringLiteral("INSERT INTO PRODUTOS (%1) VALUES (%2)")
                       .arg(cols.join(u','), QStringList(cols.size(), QStringLiteral("?")).join(u',')),
               vals);
}

// The rows an executed query holds, each as column (upper case) -> value.
inline QList<QVariantMap> linhasDaConsulta(QSqlQuery& q) {
    QList<QVariantMap> r;
    while (q.next()) {
        QVariantMap m;
        for (int i = 0; i < q.record().count(); ++i)
            m.insert(q.record().fieldName(i).toUpper(), q.value(i));
        r << m;
    }
    return r;
}

// Every row of a query, each as column (upper case) -> value.
inline QList<QVariantMap> linhasVenda(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return linhasDaConsulta(q);
}

// The same with the values bound to the query's placeholders in order.
inline QList<QVariantMap> linhasVenda(const QSqlDatabase& db, const QString& sql, const QVariantList& binds) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return linhasDaConsulta(q);
}

inline int contaLinhas(const QSqlDatabase& db, const QString& tabela) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabela) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace lumivo::teste
