#include "salerecord/CopiaServidor.h"

#include "base/Contexto.h"

#include <QSqlError>

namespace lumivo::CopiaServidor {

namespace {
// Rows per statement: one round trip for a receipt's items, few for a day.
constexpr int LinhasPorInsert = 200;
} // namespace

QVariant paraServidor(const QVariant& v) {
    if (!v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float))
        return QString::number(v.toDouble(), 'g', 15);
    return v;
}

QString LinhaServidor::insertLinhas(const QString& tabela, const QStringList& colunas, int linhas) {
    const QString uma = QStringLiteral("(") + QStringList(colunas.size(), QStringLiteral("?")).join(u',') + QStringLiteral(")");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(tabela, colunas.join(QStringLiteral(", ")), QStringList(linhas, uma).join(u','));
}

bool Sql::rodar(const QString& sql, const QVariantList& binds) {
    m_q.setForwardOnly(true);
    if (m_q.prepare(sql)) {
        for (const QVariant& v : binds)
            m_q.addBindValue(v);
        if (m_q.exec())
            return true;
    }
    falhou(Banco::erroDe(m_q.lastError()), sql);
    return false;
}

void Sql::falhou(ErroBanco e, const QString& onde) {
    if (e.ok())
        e = {-1, QStringLiteral("falha sem descrição"), {}};
    e.fonte = onde;
    if (m_erro.ok())
        m_erro = e;
}

QList<QSqlRecord> Sql::linhas() {
    QList<QSqlRecord> r;
    while (m_q.next())
        r << m_q.record();
    return r;
}

bool insereLinhas(Sql& s, const QString& tabela, const QList<LinhaServidor>& linhas) {
    qsizetype de = 0;
    while (de < linhas.size()) {
        qsizetype ate = de + 1;
        while (ate < linhas.size() && ate - de < LinhasPorInsert && linhas[ate].colunas == linhas[de].colunas)
            ++ate;
        QVariantList valores;
        for (qsizetype i = de; i < ate; ++i)
            valores << linhas[i].valores;
        if (!s.rodar(LinhaServidor::insertLinhas(tabela, linhas[de].colunas, static_cast<int>(ate - de)), valores))
            return false;
        de = ate;
    }
    return true;
}

QSqlDatabase conexaoServidor(Contexto& ctx, ErroBanco* erro) {
    QSqlDatabase db = Banco::conexao(FonteDados::doServidor(ctx.g->ServidorBD), erro);
    if (db.isOpen()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 1")))
            return db;
        db.close();
        if (!db.open() && erro)
            *erro = Banco::erroDe(db.lastError());
    }
    return db;
}

} // namespace lumivo::CopiaServidor
