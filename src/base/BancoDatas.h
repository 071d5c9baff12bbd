#pragma once
// Dates in SQL, the engine difference kept beside the others in Banco.cpp: a date column is
// compared as a date whatever the engine stores (SQLite keeps text, PostgreSQL a DATE or a
// timestamp), against values bound as QDate.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace lumivo::Banco {

// The column as a date for comparisons: "CAST(Data AS DATE)" on PostgreSQL, "date(Data)" on SQLite.
QString comoData(const QSqlDatabase& db, const QString& coluna);

// A date column's value as a list shows it, "dd/MM/yyyy", whichever engine read it (a date, or
// SQLite's "yyyy-MM-dd" text with or without a time); empty when it holds no date.
QString dataExibida(const QVariant& valor);

} // namespace lumivo::Banco
