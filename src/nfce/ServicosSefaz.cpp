/*
 * Carries out the calls to the tax authority (service status, consultation of a note, voiding of
 * numbers) and records an authorisation on the receipt row. Each call sets the component's
 * environment, sends the request, picks tags out of the XML answer and tells the operator the
 * outcome in a box. Answers of the consultation and the voiding stay in EstadoGlobal, from which
 * Atualiza_Cupom_Autorizado takes what it writes. The component must exist first:
 * Carrega_Config_Componente creates it, and without it ErroComponenteNFCe is raised, which the
 * three calls catch and show.
 */
#include "nfce/ServicosSefaz.h"

#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "base/AmbienteNFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/EnvioNFCe.h"
#include "nfce/Le_Tag_Xml.h"

#include <QDir>

namespace lumivo::Funcoes_NFCe {

void DefineAmbienteSefaz(Contexto& ctx) { ComponenteCarregado(ctx).DefineAmbiente(TpAmb(ctx.g->AmbienteNFCe)); }

// Matches only a start tag without attributes. For "cStat" in "<cStat>107</cStat>", i is 0, the
// text starts at 0 + 5 + 2 = 7 and ends at 10, which gives "107". A missing end tag gives an empty
// string.
QString PrimeiraTagXml(const QString& tag, const QString& xml) {
    const qsizetype i = xml.indexOf(QLatin1Char('<') + tag + QLatin1Char('>'));
    if (i < 0)
        return {};
    const qsizetype ini = i + tag.size() + 2;
    const qsizetype fim = xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), ini);
    return fim < 0 ? QString() : xml.mid(ini, fim - ini).trimmed();
}

QString GrupoXml(const QString& tag, const QString& xml) {
    // The start tag is searched without its closing bracket so that one with attributes is found
    // too. A longer name with the same beginning also matches, so pass a name that no other
    // element extends.
    const qsizetype ini = xml.lastIndexOf(QLatin1Char('<') + tag);
    const QString fecha = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype fim = xml.lastIndexOf(fecha);
    // A missing end tag leaves fim at -1, which is below any valid ini, so this test covers that
    // case as well.
    return ini < 0 || fim < ini ? QString() : xml.mid(ini, fim + fecha.size() - ini);
}

spdNFe& ComponenteCarregado(Contexto& ctx) {
    if (!ctx.g->ComponenteNFCe)
        throw ErroComponenteNFCe(QStringLiteral("Componente NFC-e não carregado."));
    return *ctx.g->ComponenteNFCe;
}

void LeDadosAutorizacao(EstadoGlobal& g, const QString& resposta) {
    g.DigValNFCe = Le_Tag_Xml(QStringLiteral("digVal"), resposta);
    g.ProtocoloNFCe = Le_Tag_Xml(QStringLiteral("nProt"), resposta);
    const QString dh = Le_Tag_Xml(QStringLiteral("dhRecbto"), resposta).trimmed();
    // Reorders the leading yyyy-mm-dd by position: day from 8, month from 5, year from 0. A
    // shorter text gives an empty date, which Atualiza_Cupom_Autorizado then leaves out of the
    // row.
    g.DataEntregaNFCe = dh.size() >= 10 ? dh.mid(8, 2) + QLatin1Char('/') + dh.mid(5, 2) + QLatin1Char('/') + dh.left(4)
                                        : QString();
}

void Carrega_Config_Componente(Contexto& ctx) {
    // An existing component is configured again rather than replaced, so references to it stay
    // valid. It is stored before it is configured, so after an error here ComponenteCarregado
    // still returns it.
    if (!ctx.g->ComponenteNFCe)
        ctx.g->ComponenteNFCe = std::make_shared<spdNFe>();
    spdNFe& c = *ctx.g->ComponenteNFCe;
    c.ConfiguraCertificado(ctx);
    c.LoadConfig(QDir(ctx.amb->pastaPrograma).filePath(QStringLiteral("nfceconfig.ini")));
}

bool Status_Servico(Contexto& ctx) {
    const QString& titulo = ctx.g->TituloSistema;
    QString resposta;
    QString motivo;
    QString cStat;
    try {
        DefineAmbienteSefaz(ctx);
        resposta = ComponenteCarregado(ctx).StatusServico();
        // An empty answer ends here with its own box, before the general "not available" one.
        if (resposta.trimmed().isEmpty()) {
            ctx.msg->erro(QStringLiteral("Erro de comunicação com o servidor da Sefaz"), titulo);
            return false;
        }
        Funcoes_Genericas::CorrigeAcentos(resposta);
        motivo = Le_Tag_Xml(QStringLiteral("xMotivo"), resposta);
        cStat = Le_Tag_Xml(QStringLiteral("cStat"), resposta).trimmed();
        ctx.msg->aviso(motivo, titulo, Icone::Informacao);
    } catch (const ErroComponenteNFCe& e) {
        ctx.msg->erro(e.descricao(), titulo);
    }
    // The status code decides; the text shown above is the authority's own.
    if (cStat == QLatin1String("107"))
        return true;
    // Also reached after a component error: cStat is still empty then, so the operator sees the
    // error's box and this one.
    ctx.msg->erro(QStringLiteral("Serviço não disponivel!"), titulo);
    return false;
}

bool Atualiza_Cupom_Autorizado(Contexto& ctx, QString* erro, const QString& ocorrencia) {
    EstadoGlobal& g = *ctx.g;
    Cursor& c = ctx.form2->Ado_Atualiza;
    // Cleared first, so that false with an empty erro can only mean that there was not exactly one
    // matching row.
    if (erro)
        erro->clear();
    const bool aberto = c.abrirTabela(QStringLiteral("Tb_Cupom"), QStringLiteral("CCF = :ccf AND S_Fiscal = :serie"),
                                      {{QStringLiteral(":ccf"), static_cast<qlonglong>(g.NumeroNFCe)},
                                       {QStringLiteral(":serie"), g.NumeroSerieECF}});
    if (!aberto) {
        if (erro)
            *erro = c.erro().descricao;
        return false;
    }
    if (c.contagem() != 1)
        return false;
    // Blank values are skipped so that they do not erase what the row already holds: with an empty
    // ProtocoloNFCe, Protocolo keeps its old value.
    auto preenchido = [](const QString& s) { return !s.trimmed().isEmpty(); };
    const QString estado = ocorrencia.isEmpty() ? g.MotivoRetornoNFCe.trimmed() : ocorrencia;
    if (preenchido(estado))
        c.definir(QStringLiteral("Ocorrencia"), estado);
    if (preenchido(g.DigValNFCe))
        c.definir(QStringLiteral("Recibo"), g.DigValNFCe.trimmed());
    if (preenchido(g.ProtocoloNFCe))
        c.definir(QStringLiteral("Protocolo"), g.ProtocoloNFCe.trimmed());
    if (preenchido(g.DataEntregaNFCe))
        c.definir(QStringLiteral("Data_Entrega_NFCe"), g.DataEntregaNFCe.trimmed());
    c.definir(QStringLiteral("Mod_Emissao"), 1);
    if (!c.gravar()) {
        if (erro)
            *erro = c.erro().descricao;
        return false;
    }
    return true;
}

void Consulta_NFCe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString& titulo = g.TituloSistema;
    // A reason left by an earlier answer must not pass for this one.
    g.MotivoRetornoNFCe.clear();
    try {
        DefineAmbienteSefaz(ctx);
        g.RetornoXmlNFCe = ComponenteCarregado(ctx).ConsultaNota(g.ChaveNFCe.trimmed());
        // The query's own status comes first; the groups after it (protocol, events) have theirs.
        g.MotivoRetornoNFCe = PrimeiraTagXml(QStringLiteral("xMotivo"), g.RetornoXmlNFCe);
        const QString cStat = PrimeiraTagXml(QStringLiteral("cStat"), g.RetornoXmlNFCe);
        if (cStat == QLatin1String("100") || cStat == QLatin1String("150")) {
            // Only the protocol group is read, because an event in the same answer can carry an
            // nProt of its own.
            LeDadosAutorizacao(g, GrupoXml(QStringLiteral("protNFe"), g.RetornoXmlNFCe));
            ctx.msg->mostrar({titulo, g.MotivoRetornoNFCe, Icone::Nenhum, Botoes::Ok, 1});
            // A row that is missing or not unique leaves erro empty and is passed over without a
            // box; only a database failure is told.
            QString erro;
            // 150 is authorised too: the row takes the state text readers filter on.
            if (!Atualiza_Cupom_Autorizado(ctx, &erro, QStringLiteral("Autorizado o uso da NF-e")) && !erro.isEmpty())
                ctx.msg->erro(QStringLiteral("Erro: ") + erro, titulo);
        } else if (!g.MotivoRetornoNFCe.trimmed().isEmpty()) {
            ctx.msg->aviso(QStringLiteral("Erro: ") + g.MotivoRetornoNFCe, titulo, Icone::Informacao);
        }
    } catch (const ErroComponenteNFCe& e) {
        ctx.msg->erro(QStringLiteral("Erro: ") + e.descricao(), titulo);
        // Leaves at once, since the reason was cleared above and the check at the end would show a
        // second box.
        return;
    }
    if (g.MotivoRetornoNFCe.trimmed().isEmpty())
        ctx.msg->erro(QStringLiteral("Erro: "), titulo);
}

bool Inutiliza_Numeracao(Contexto& ctx, const QString& justificativa) {
    EstadoGlobal& g = *ctx.g;
    // Cleared before anything can return, so a caller never reads the result of an earlier voiding
    // after a failure.
    g.ProtocoloInutilizacao.clear();
    g.CStatInutilizacao.clear();
    g.MotivoInutilizacao.clear();
    // Two digits of the current year, zero-filled: 2005 % 100 is 5, which becomes "05".
    const QString ano = QString::number(ctx.relogio->hoje().year() % 100).rightJustified(2, QLatin1Char('0'));
    // Status_Servico has already told the operator why, so no box is added here.
    if (!Status_Servico(ctx))
        return false;
    try {
        DefineAmbienteSefaz(ctx);
        g.RetornoXmlNFCe = ComponenteCarregado(ctx).InutilizaNumeracao(
            QString(), ano, g.EmitenteCNPJ, QStringLiteral("65"), g.SerieNFCe, g.NumeroInicialInutilizar.trimmed(),
            g.NumeroFinalInutilizar.trimmed(), justificativa);
    } catch (const ErroComponenteNFCe& e) {
        ctx.msg->erro(QStringLiteral("Erro: ") + e.descricao(), g.TituloSistema);
        return false;
    }
    g.ProtocoloInutilizacao = Le_Tag_Xml(QStringLiteral("nProt"), g.RetornoXmlNFCe).trimmed();
    g.CStatInutilizacao = Le_Tag_Xml(QStringLiteral("cStat"), g.RetornoXmlNFCe).trimmed();
    g.MotivoInutilizacao = Le_Tag_Xml(QStringLiteral("xMotivo"), g.RetornoXmlNFCe);
    // Any other code leaves the pending numbers untouched, while the three result fields keep the
    // refusal for the caller.
    if (g.CStatInutilizacao == QLatin1String("102")) {
        // Numbers of keys set aside that the authority never held are now settled.
        Limpa_Pendentes_Inutilizadas(ctx, g.SerieNFCe, g.NumeroInicialInutilizar.trimmed().toLongLong(),
                                     g.NumeroFinalInutilizar.trimmed().toLongLong());
        return true;
    }
    // Without a status code there may be no reason from the authority to show, so a fixed text
    // takes its place.
    ctx.msg->erro(QStringLiteral("Erro: ") + (g.CStatInutilizacao.isEmpty()
                                                  ? QStringLiteral("resposta da Sefaz sem código de status.")
                                                  : g.MotivoInutilizacao),
                  g.TituloSistema);
    return false;
}

} // namespace lumivo::Funcoes_NFCe
