#pragma once
// What the sale-table writers share: the local file they write, the device identity every row
// carries, and one way to report a write that failed (rolled back, shown, logged).

#include "base/Contexto.h"

#include <QDate>
#include <QString>
#include <functional>

namespace lumivo::GravacaoVenda {

// The local if.db, through the sale screen's cursors' connection.
QSqlDatabase bancoLocal(Contexto& ctx, ErroBanco* erro = nullptr);

// "00" when the device user number is empty, else the number in two digits.
QString usuarioECF(const EstadoGlobal& g);
// The device date "dd/mm/yyyy" as a date (invalid when it is no date).
QDate dataECF(const EstadoGlobal& g);

// Shows the writer's message with the database's reason (critical box, TituloSistema) and logs
// both. The caller has already rolled back.
void falha(Contexto& ctx, const QString& mensagem, const ErroBanco& erro);

// While one lives, the writers' failures on its context are kept here (and logged) instead of
// shown: the caller, which must first undo the device's step, shows one box with both.
class FalhaAdiada {
public:
    explicit FalhaAdiada(const Contexto& ctx);
    ~FalhaAdiada();
    FalhaAdiada(const FalhaAdiada&) = delete;
    FalhaAdiada& operator=(const FalhaAdiada&) = delete;
    bool houve() const { return !mensagem.isEmpty(); }
    // The writer's message and the reason, as the box would have shown them.
    QString texto() const;

    QString mensagem;
    ErroBanco erro;

private:
    const Contexto* m_ctx;
    FalhaAdiada* m_anterior;
};

// Adds one row to `tabela` through the cursor, in a transaction of its own (or of the caller's,
// which it joins); `preencher` sets the columns of the new row. False, rolled back, after the
// box and the log.
bool acrescentaLinha(Contexto& ctx, Cursor& c, const QString& tabela, const QString& chaveVazia,
                     const QString& mensagem, const std::function<void(Cursor&)>& preencher);

} // namespace lumivo::GravacaoVenda
