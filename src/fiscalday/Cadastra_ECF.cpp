/*
 * Registers the connected fiscal printer: device calls leave its identity in the global state, and
 * from there it goes into the local Tb_ECF table and, in network mode, on to the server's table.
 * The device is read before any row is touched, so a failed reading leaves the table as it was. An
 * empty table gets a new row, a table with one row has it refreshed and checked, and a table with
 * several rows is neither updated nor checked. Whichever path ran, the first row by ID_ECF is the
 * one offered to the server.
 */
#include "fiscalday/Cadastra_ECF.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/ServicosConsole.h"
#include "device/Comandos_Impressora.h"

namespace lumivo::PAF {

namespace {

// Numbers as the "0000" format writes them; a text that is not a number stays as it is.
QString formato0000(const QString& texto) {
    // Four is a minimum width, not a limit: "1" and " 1 " both give "0001", while "12345" stays
    // "12345". Text such as "A1" comes back untrimmed.
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) : texto;
}

// Does nothing when no console services are attached, so callers still return right after it.
void encerra(Contexto& ctx) {
    if (ctx.servicosConsole)
        ctx.servicosConsole->EncerraPrograma();
}

// Server columns the registration fills from the local row.
const char* const ColunasServidor[] = {"CodNacECF", "Serie_IF", "Marca",  "Modelo", "S_MFD",  "CX",
                                       "LJ",        "Versao",   "MF_Adicional", "DataSB", "HoraSB", "PORTACOM"};

// Adds the local row to the server when the server has no row of its serial. The server keeps
// the port as text.
void copiaServidor(Contexto& ctx, const QVariantMap& local) {
    EstadoGlobal& g = *ctx.g;
    // This check has to run first, because StatusServidor is read straight after it. On failure
    // the local row is already saved and stays.
    Mod_ICMP::VerificaServidor(ctx);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
        ctx.msg->erro(QStringLiteral("PDV sem Comunicação com o Servidor Bando de Dados!"), g.TituloSistema);
        return;
    }
    Cursor& rede = ctx.form2->Ado_ParametrosRede;
    if (!rede.fonte().ehServidor())
        rede.apontar(Funcoes_Genericas::FonteServidor(ctx));
    const QString serie = local.value(QStringLiteral("Serie_IF")).toString();
    // COALESCE lets a local row without a serial match a server row whose Serie_IF is null or
    // empty, so repeated runs don't add it again.
    if (!rede.abrirTabela(QStringLiteral("Tb_ECF"), QStringLiteral("COALESCE(Serie_IF, '') = :serie"),
                          {{QStringLiteral(":serie"), serie}}))
        return;
    // A server row already holding this serial is left untouched, even if its values differ.
    if (!rede.vazio())
        return;
    rede.novo();
    for (const char* coluna : ColunasServidor) {
        const QString c = QString::fromLatin1(coluna);
        const QVariant v = local.value(c);
        // A null port stays null instead of turning into empty text.
        rede.definir(c, c == QLatin1String("PORTACOM") && !v.isNull() ? QVariant(v.toString()) : v);
    }
    rede.definir(QStringLiteral("Tp_ECF"), QStringLiteral("ECF-IF"));
    rede.definir(QStringLiteral("Usuario"), QStringLiteral("01"));
    (void)rede.gravar();
}

} // namespace

void Cadastra_ECF(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // Set before any work, so it stays 1 on every early return below.
    g.ECFCadastrado = 1;
    Cursor& bd = ctx.form2->BD_Geral;
    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_ECF");
    if (!bd.abrirTabela(QStringLiteral("Tb_ECF"), {}, {}, QStringLiteral("ID_ECF")))
        return;

    g.NumeroSerieMFD = QString(20, QLatin1Char(' '));
    if (!Comandos_Impressora::NumeroSerieMemoriaFiscal(ctx))
        return;
    // The device is asked only when the global is still blank; a value read earlier is reused.
    if (g.DataHoraGravacaoSB.trimmed().isEmpty() && !Comandos_Impressora::DataHoraGravacaoSWBasico(ctx))
        return;
    if (g.VersaoSB.trimmed().isEmpty() && !Comandos_Impressora::VersaoFirmware(ctx))
        return;

    if (bd.vazio()) {
        if (!Comandos_Impressora::MarcaModeloTipo(ctx))
            return;
        const QString digitado =
            ctx.msg
                ->entrada({g.TituloSistema,
                           QStringLiteral("Entrar em Contado com o suporte ") + g.DesenvolvedorFone +
                               QStringLiteral(" e Verificar Código Nacional de Cadastro de ECF"),
                           QStringLiteral(" ")})
                .value_or(QString());
        // Any answer but Sim ends here, before a row is created, so the table stays empty.
        if (ctx.msg->mostrar({g.TituloSistema, QStringLiteral("Favor Confirmar o Valor Digitado: ") + digitado,
                              Icone::Nenhum, Botoes::SimNao, 1}) != Resposta::Sim) {
            ctx.msg->erro(QStringLiteral("Favor Informar corretamente o Código Nacional do ECF!"), g.TituloSistema);
            encerra(ctx);
            return;
        }
        const QString dataHora = g.DataHoraGravacaoSB;
        bd.novo();
        bd.definir(QStringLiteral("CodNacECF"), digitado.trimmed());
        bd.definir(QStringLiteral("S_Fiscal"), g.NumeroSerieECF);
        // The server copies find a row by Serie_IF, so a new row carries the serial there too.
        bd.definir(QStringLiteral("Serie_IF"), g.NumeroSerieECF.trimmed());
        bd.definir(QStringLiteral("Marca"), g.MarcaECFInformada);
        bd.definir(QStringLiteral("Modelo"), g.ModeloECFInformado);
        // Pads or cuts to exactly 20 characters: a 17-character serial gets three trailing blanks.
        bd.definir(QStringLiteral("S_MFD"), g.NumeroSerieMFD.leftJustified(20, QLatin1Char(' '), true));
        bd.definir(QStringLiteral("CX"), g.NumeroCaixaECF);
        bd.definir(QStringLiteral("LJ"), g.NumeroLojaECF);
        bd.definir(QStringLiteral("Versao"), g.VersaoSB);
        bd.definir(QStringLiteral("MF_Adicional"), g.MFAdicional.trimmed());
        bd.definir(QStringLiteral("Tp_ECF"), QStringLiteral("ECF-IF"));
        bd.definir(QStringLiteral("Usuario"), QStringLiteral("01"));
        if (!dataHora.trimmed().isEmpty()) {
            // The text is split by position: "05/03/2020 14:07:09" gives "05/03/2020" and
            // "14:07:09", skipping the separator at index 10.
            bd.definir(QStringLiteral("DataSB"), dataHora.left(10));
            bd.definir(QStringLiteral("HoraSB"), dataHora.mid(11, 8));
        }
        bd.definir(QStringLiteral("PORTACOM"), g.PortaECF);
        if (!bd.gravar())
            return;
        // Reopened so that the server step below works from the row as stored.
        if (!bd.abrirTabela(QStringLiteral("Tb_ECF"), {}, {}, QStringLiteral("ID_ECF")))
            return;
    } else if (bd.contagem() == 1) {
        bd.primeiro();
        bd.definir(QStringLiteral("S_MFD"), g.NumeroSerieMFD.trimmed());
        bd.definir(QStringLiteral("Versao"), g.VersaoSB);
        bd.definir(QStringLiteral("PORTACOM"), g.PortaECF);
        // Saved before the store and till check, so a mismatch still leaves these three columns
        // updated.
        if (!bd.gravar())
            return;
        // The till number stays in this form in the global state; the store number is formatted
        // only for the comparison.
        g.NumeroCaixaECF = formato0000(g.NumeroCaixaECF);
        // Store and till compare as numbers in the "0000" form: a row keeping 1 is store 0001.
        if (formato0000(bd.texto(QStringLiteral("CX"))) != g.NumeroCaixaECF ||
            formato0000(bd.texto(QStringLiteral("LJ"))) != formato0000(g.NumeroLojaECF)) {
            ctx.msg->erro(QStringLiteral("Número de LJ ou CX diferente da Inicialização\r\nContactar Suporte ") +
                              g.DesenvolvedorFone,
                          g.TituloSistema);
            encerra(ctx);
            return;
        }
    }

    if (!g.ModoRede || bd.vazio())
        return;
    bd.primeiro();
    QVariantMap local;
    for (const QString& c : bd.campos())
        local.insert(c, bd.campo(c));
    copiaServidor(ctx, local);
}

} // namespace lumivo::PAF
