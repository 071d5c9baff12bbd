#include "fiscalday/Atualiza_Tb_ECF_Servidor.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/ServicosConsole.h"

namespace lumivo::PAF {

namespace {

void bloqueiaMenus(Contexto& ctx) {
    if (ctx.servicosConsole)
        ctx.servicosConsole->BloqueiaMenus();
}

// Device columns copied as they are, in the order they are written.
const char* const ColunasCopiadas[] = {"CodNacECF", "Marca",        "Modelo", "Serie_IF", "S_MFD",  "CX",     "LJ",
                                       "Versao",    "MF_Adicional", "Tp_ECF", "DataSB",   "HoraSB", "Usuario"};

// The server keeps the port as text, "USB" for the USB port (11).
QVariant portaServidor(const QVariant& local) {
    if (local.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    return local.toInt() == 11 ? QStringLiteral("USB") : local.toString();
}

} // namespace

void Atualiza_Tb_ECF_Servidor(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    Mod_ICMP::VerificaServidor(ctx);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
        ctx.msg->erro(QStringLiteral("Erro! Falha na Conexão com o Servidor!"), QStringLiteral("Atenção"));
        return;
    }
    Funcoes_Genericas::ReconectaServidor(ctx);
    CursoresForm2& f = *ctx.form2;
    if (!f.Ado_Atualiza.fonte().ehServidor() || f.Ado_Atualiza.fonte().servidor.host.trimmed().isEmpty())
        return;

    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_ECF ORDER BY ID_ECF");
    if (!f.BD_Geral.abrir(g.SQL_Texto)) {
        bloqueiaMenus(ctx);
        return;
    }
    const int linhas = f.BD_Geral.contagem();
    for (int i = 0; i < linhas; ++i) {
        f.BD_Geral.irPara(i);
        // A row without a serial is matched to the server row without one, so a run never adds
        // a second copy of it.
        const QString serie = f.BD_Geral.texto(QStringLiteral("Serie_IF"));
        if (!f.Ado_Atualiza.abrirTabela(QStringLiteral("Tb_ECF"), QStringLiteral("COALESCE(Serie_IF, '') = :serie"),
                                        {{QStringLiteral(":serie"), serie}}, QStringLiteral("ID_ECF"))) {
            bloqueiaMenus(ctx);
            return;
        }
        if (f.Ado_Atualiza.vazio())
            f.Ado_Atualiza.novo();
        else
            f.Ado_Atualiza.primeiro();
        for (const char* coluna : ColunasCopiadas) {
            const QString c = QString::fromLatin1(coluna);
            f.Ado_Atualiza.definir(c, f.BD_Geral.campo(c));
        }
        f.Ado_Atualiza.definir(QStringLiteral("PORTACOM"), portaServidor(f.BD_Geral.campo(QStringLiteral("PORTACOM"))));
        if (!f.Ado_Atualiza.gravar()) {
            bloqueiaMenus(ctx);
            return;
        }
    }
}

} // namespace lumivo::PAF
