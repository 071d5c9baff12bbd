/*
 * Gives the sale-table writers one way to add a row and one way to report a failure.
 * acrescentaLinha opens a transaction, lets the caller fill the row and commits; whatever goes
 * wrong ends in falha, which logs it and then either shows a box or leaves it with the FalhaAdiada
 * registered for that context.
 */
#include "salerecord/GravacaoVenda.h"

#include "base/Mensagens.h"
#include "base/Utilidades.h"

#include <QHash>

namespace lumivo::GravacaoVenda {

QSqlDatabase bancoLocal(Contexto& ctx, ErroBanco* erro) { return ctx.vendaItem->Ado_Item.banco(erro); }

QString usuarioECF(const EstadoGlobal& g) {
    const QString u = g.NumeroUsuarioECF.trimmed();
    if (u.isEmpty())
        return QStringLiteral("00");
    // "7" becomes "07"; text that is no number becomes "00", and a number of three digits keeps
    // them all.
    return QString::number(u.toInt()).rightJustified(2, u'0');
}

QDate dataECF(const EstadoGlobal& g) {
    // Every item row takes it, and the text changes once a day: the last one read is kept.
    thread_local QString texto;
    thread_local QDate data;
    // A null QString compares equal to an empty one, so the isNull test is what forces the first
    // parse when the device date is empty.
    if (g.DataECF != texto || texto.isNull()) {
        data = QDate::fromString(g.DataECF.trimmed(), QStringLiteral("dd/MM/yyyy"));
        texto = g.DataECF;
    }
    return data;
}

namespace {

QHash<const Contexto*, FalhaAdiada*>& adiadas() {
    static QHash<const Contexto*, FalhaAdiada*> a;
    return a;
}

QString textoFalha(const QString& mensagem, const ErroBanco& erro) {
    return erro.descricao.isEmpty() ? mensagem : mensagem + QStringLiteral("\r\n") + erro.descricao;
}

} // namespace

// The one registered before is remembered and put back by the destructor, so they may nest on one
// context as long as they end in reverse order, as locals do.
FalhaAdiada::FalhaAdiada(const Contexto& ctx) : m_ctx(&ctx), m_anterior(adiadas().value(&ctx)) {
    adiadas().insert(&ctx, this);
}

FalhaAdiada::~FalhaAdiada() {
    if (m_anterior)
        adiadas().insert(m_ctx, m_anterior);
    else
        adiadas().remove(m_ctx);
}

QString FalhaAdiada::texto() const { return textoFalha(mensagem, erro); }

void falha(Contexto& ctx, const QString& mensagem, const ErroBanco& erro) {
    Funcoes_Genericas::GravaLog(ctx, mensagem + QLatin1Char(' ') + erro.descricao);
    if (FalhaAdiada* a = adiadas().value(&ctx)) {
        // The first failure is the one that stopped the step.
        if (!a->houve()) {
            a->mensagem = mensagem;
            a->erro = erro;
        }
        return;
    }
    ctx.msg->erro(textoFalha(mensagem, erro), ctx.g->TituloSistema);
}

bool acrescentaLinha(Contexto& ctx, Cursor& c, const QString& tabela, const QString& chaveVazia,
                     const QString& mensagem, const std::function<void(Cursor&)>& preencher) {
    ErroBanco e;
    QSqlDatabase db = c.banco(&e);
    if (!db.isOpen()) {
        falha(ctx, mensagem, e);
        return false;
    }
    Transacao t(db);
    // The empty set of a key that is never 0: the new row is added to it.
    ctx.g->SQL_Texto = QStringLiteral("SELECT * FROM %1 WHERE %2 = 0").arg(tabela, chaveVazia);
    if (!c.abrirParaIncluir(tabela, chaveVazia)) {
        falha(ctx, mensagem, c.erro());
        return false;
    }
    c.novo();
    preencher(c);
    if (!c.gravar() || !t.commit()) {
        // When the cursor has no error the commit was what failed, and the connection holds the
        // reason. It is read before the rollback, which could replace it.
        const ErroBanco erro = c.erro().ok() ? Banco::erroDe(db.lastError()) : c.erro();
        t.rollback();
        falha(ctx, mensagem, erro);
        return false;
    }
    return true;
}

} // namespace lumivo::GravacaoVenda
