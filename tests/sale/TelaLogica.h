#pragma once
// A sale screen's logic over a fresh terminal, for the dialogs that work on it.

#include "sale/VendaItem.h"
#include "support/Fixtures.h"
#include "support/VendaTeste.h"

namespace lumivo::teste {

struct TelaLogica {
    QString t(const char* nome) const { return v.texto(QString::fromLatin1(nome)); }
    void sql(const QSqlDatabase& db, const QString& texto) { executaSql(db, texto); }
    AmbienteTeste a;
    VendaItem v{a.ctx};
};

} // namespace lumivo::teste
