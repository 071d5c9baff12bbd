#pragma once
// Reading a database back in tests: the rows a query answers as text, and the end of every other
// session on a test server's database (a server that drops the program's connection mid-step).

#include "base/Banco.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <gtest/gtest.h>

namespace lumivo::teste {

// One text a row, values split by "|" (NULL for a Null).
inline QStringList linhasSql(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList r;
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            campos << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        r << campos.join(u'|');
    }
    return r;
}

// Each column of a row read as "name=type:nulo|valor:text", to compare two roads that read one
// row: the values' kinds as well as their texts. A value missing from `valores` counts as none.
inline QStringList colunasDescritas(const QSqlRecord& registro, const QVector<QVariant>& valores) {
    QStringList d;
    for (int i = 0; i < registro.count(); ++i) {
        const QVariant v = i < valores.size() ? valores[i] : QVariant();
        d << QStringLiteral("%1=%2:%3:%4")
                 .arg(registro.fieldName(i), QString::fromLatin1(v.metaType().name()),
                      v.isNull() ? QStringLiteral("nulo") : QStringLiteral("valor"), v.toString());
    }
    return d;
}

// Ends every session of the server's database but the one this runs on.
inline void encerraSessoesServidor(const ServidorConfig& servidor) {
    const QString nome = QStringLiteral("encerra-sessoes");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        db.setHostName(servidor.host);
        db.setPort(servidor.porta);
        db.setUserName(servidor.usuario);
        db.setDatabaseName(servidor.banco);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                          "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
    }
    QSqlDatabase::removeDatabase(nome);
}

} // namespace lumivo::teste
