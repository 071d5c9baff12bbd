/*
 * Checks the two typed dates of the period-sales dialog, has the period's product codes staged in
 * Tb_75 and then starts the writer of the chosen layout. The sources picked by the staging travel
 * on to the writer. Leaving the dialog asks first, then runs the connect step.
 */
#include "sintegra/VendasPeriodoDialogo.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Variaveis_Globais.h"
#include "sintegra/Tb75.h"

namespace lumivo {

namespace {
const QString kDatasInvalidas = QStringLiteral("Favor Informar Datas Validas!");
const QString kFormato = QStringLiteral("Informar as Datas no Formato ddmmaaaa");
const QString kInicialMaior = QStringLiteral("Data Inicial maior que Data Final!");
const QString kCotepIndisponivel =
    QStringLiteral("Layout Ato COTEP/ICMS 09/08 ainda não disponível nesta versão.\r\nNenhum arquivo foi gerado.");
} // namespace

Frm_VendaPeriodoLogica::Frm_VendaPeriodoLogica(Contexto& ctx, Etapas etapas) : m_ctx(ctx), m_etapas(std::move(etapas)) {}

// Takes exactly eight digits as day, month, year: "05032024" splits into 05, 03 and 2024. Each
// character is tested because toInt() would also accept a sign, as in "+5"; QDate then refuses
// impossible days such as "31022024".
std::optional<QDate> Frm_VendaPeriodoLogica::dataDigitada(const QString& texto) {
    if (texto.size() != 8)
        return std::nullopt;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const QDate d(texto.mid(4, 4).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Backspace passes too, so that a typed digit can be corrected.
bool Frm_VendaPeriodoLogica::SoNumeros(QChar c) { return (c >= u'0' && c <= u'9') || c == u'\b'; }

// False means the dates were refused. True means only that they were accepted: it is also the
// answer when the staging failed or no file was made.
bool Frm_VendaPeriodoLogica::valida_dados(const QString& text2, const QString& text3) {
    const QString& titulo = m_ctx.g->TituloSistema;
    // Only short input gets the format hint; longer text is refused by dataDigitada() with the
    // plain message.
    if (text2.size() < 8 || text3.size() < 8) {
        m_ctx.msg->aviso(kDatasInvalidas + QStringLiteral("\r\n") + kFormato, titulo, Icone::Critico);
        return false;
    }
    const auto inicio = dataDigitada(text2), fim = dataDigitada(text3);
    if (!inicio || !fim) {
        m_ctx.msg->aviso(kDatasInvalidas, titulo, Icone::Critico);
        return false;
    }
    // Equal dates pass and give a one-day period.
    if (*inicio > *fim) {
        m_ctx.msg->aviso(kInicialMaior, titulo, Icone::Critico);
        return false;
    }
    // A staging that refused (a silent server among its reasons) has said why: no file.
    // The sources are chosen once, by the staging: the file reads where the staging read.
    PAF::EtapasVendasPeriodo vendas = m_etapas.vendas;
    // `vendas` is a copy, so the sources of this run do not linger in m_etapas for the next. A
    // replaced staging step cannot hand sources back; the writer then uses those preset in
    // m_etapas, or chooses its own.
    bool preparado = false;
    if (m_etapas.Prepara_Tb_75) {
        preparado = m_etapas.Prepara_Tb_75(m_ctx, *inicio, *fim);
    } else {
        Mod_ICMP::Sonda sonda;
        preparado = PAF::Prepara_Tb_75(m_ctx, *inicio, *fim, sonda, vendas.origem);
    }
    if (!preparado)
        return true;
    // A replaced staging step may answer true without the server having replied, so the status is
    // tested again before a writer starts.
    if (m_ctx.g->ModoRede && m_ctx.g->StatusServidor != Mod_ICMP::IP_SUCCESS)
        return true;
    if (layout == Layout::Convenio57_95) {
        m_ultimo = PAF::Vendas_Periodo_Convenio_57_95(m_ctx, *inicio, *fim, vendas);
    } else if (const auto& cotep = PAF::vendasPeriodoAtoCotepe()) {
        cotep(m_ctx, *inicio, *fim, vendas.origem);
    } else {
        m_ctx.msg->aviso(kCotepIndisponivel, titulo, Icone::Informacao);
        // The staging is not left behind for a writer that will not run.
        if (m_etapas.vendas.Limpa_Tb_75)
            m_etapas.vendas.Limpa_Tb_75(m_ctx);
        else
            (void)PAF::Limpa_Tb_75(m_ctx);
    }
    return true;
}

bool Frm_VendaPeriodoLogica::Sair() {
    const bool sim = m_ctx.msg->pergunta(QStringLiteral("Deseja sair ?"), m_ctx.g->TituloSistema, 1, Icone::Nenhum);
    if (sim) {
        if (m_etapas.ConectaBancos)
            m_etapas.ConectaBancos(m_ctx);
        else
            (void)Funcoes_Genericas::ConectaBancos(m_ctx);
    }
    // The main window initialises the printer again on its next activation.
    m_ctx.g->ECFInicializado = 0;
    return sim;
}

} // namespace lumivo
