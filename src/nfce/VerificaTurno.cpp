#include "nfce/VerificaTurno.h"

#include "base/Contexto.h"
#include "base/Cursor.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "base/ServicosConsole.h"

namespace lumivo::Funcoes_Genericas {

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
