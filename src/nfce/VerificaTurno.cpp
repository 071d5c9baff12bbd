#include "nfce/VerificaTurno.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Cursor.h"
#include "base/ParametrosBD.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "base/ServicosConsole.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "nfce/BancoCaixa.h"

#include <QSqlQuery>


namespace lumivo::Funcoes_Genericas {

namespace {

// The totals left by a turn already closed whose upload did not finish: its Tb_Z row has its
// movement date and no turn row is open. A file that does not answer, or totals with no turn row
// at all, speak for an open turn as they always did.
bool fechadoSemEnvio(Contexto& ctx) {
    Cursor z(QStringLiteral("Tb_Z"));
    z.apontar(FonteDados::local(ctx.amb->pastaPrograma));
    if (!z.abrir(QStringLiteral("SELECT Data_Mov FROM Tb_Z")) || z.vazio())
        return false;
    for (z.primeiro(); !z.eof(); z.proximo())
        if (z.campo(QStringLiteral("Data_Mov")).isNull())
            return false;
    return true;
}

} // namespace

void VerificaTurno(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.EstadoTurno = 0;
    Cursor turno(QStringLiteral("Tb_Finalizadoras"));
    turno.apontar(FonteDados::local(ctx.amb->pastaPrograma));
    QString texto;
    if (!turno.abrir(QStringLiteral("SELECT Data FROM Tb_Finalizadoras ORDER BY ID_Finalizadora"))) {
        // An unreadable turn is no open turn: sales stay refused and the reason is shown.
        texto = turno.erro().descricao;
    } else if (turno.vazio()) {
        texto = QStringLiteral("Caixa Fechado");
    } else if (fechadoSemEnvio(ctx)) {
        // The rows of a turn already closed whose upload did not finish: the turn is closed, and
        // its upload goes again now when there is a server to take it. A stand-alone terminal
        // has none: the rows its close left behind go, and the till is closed.
        if (!g.ModoRede) {
            ErroBanco e;
            QSqlDatabase db = BancoLocalCaixa(ctx, &e);
            QSqlQuery q(db);
            if (db.isOpen() && q.exec(QStringLiteral("DELETE FROM Tb_Finalizadoras")))
                texto = QStringLiteral("Caixa Fechado");
            else
                texto = (db.isOpen() ? Banco::erroDe(q.lastError()) : e).descricao;
        } else {
            const bool enviado = ServidorConfigurado(g.ServidorBD) && PAF::Atualiza_Servidor_Reducao_Z(ctx);
            texto = enviado ? QStringLiteral("Caixa Fechado") : QStringLiteral("Servidor não atualizado! Redução Z pendente.");
        }
    } else {
        turno.primeiro();
        const QDate data = turno.campo(QStringLiteral("Data")).toDate();
        const QDate hoje = ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate();
        g.EstadoTurno = data == hoje ? 1 : 2;
        texto = g.EstadoTurno == 1 ? QStringLiteral("Caixa Aberto") : QStringLiteral("Realizar Fechamento de Turno");
    }
    if (ctx.status)
        ctx.status->mostrar(texto);
    if (ctx.servicosConsole)
        ctx.servicosConsole->AguardeOn();
    else
        MostraMensagem(ctx, texto);
}

} // namespace lumivo::Funcoes_Genericas
