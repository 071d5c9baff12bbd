#include "sale/VendaItem.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "base/NumeroBrasil.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/ServicosSefaz.h"


namespace lumivo {

namespace {

constexpr int Verde = 0x008000;
constexpr int Vermelho = 0xFF0000;

const ControleVenda& semControle() {
    static const ControleVenda vazio;
    return vazio;
}

} // namespace

OperacoesVenda OperacoesVenda::padrao() {
    OperacoesVenda o;
    o.ConectaBancos = [](Contexto& ctx) { return Funcoes_Genericas::ConectaBancos(ctx); };
    o.VerificaServidor = [](Contexto& ctx) { Mod_ICMP::VerificaServidor(ctx); };
    // The component takes the configuration file the connect step has just written; one it
    // refuses is reported, and the note then fails with its own message.
    o.Carrega_Config_Componente = [](Contexto& ctx) {
        try {
            Funcoes_NFCe::Carrega_Config_Componente(ctx);
        } catch (const ErroComponenteNFCe& e) {
            ctx.msg->erro(e.descricao(), ctx.g->TituloSistema);
        }
    };
    return o;
}

VendaItem::VendaItem(Contexto& ctx) : m_ctx(ctx) {}

// ---- the model ----

const ControleVenda& VendaItem::controle(const QString& nome) const {
    for (const ControleVenda& c : m_controles)
        if (c.nome == nome)
            return c;
    return semControle();
}

ControleVenda& VendaItem::editavel(const QString& nome) {
    for (ControleVenda& c : m_controles)
        if (c.nome == nome)
            return c;
    // Every name the routines write is a control of the screen.
    Q_ASSERT_X(false, "VendaItem", qPrintable(nome));
    static ControleVenda descarte;
    descarte = {};
    return descarte;
}

void VendaItem::mudou(const QString& nome) {
    if (aoMudar)
        aoMudar(nome);
}

void VendaItem::telaMudou() { mudou(QString()); }

void VendaItem::definirTexto(const QString& nome, const QString& texto) {
    ControleVenda& c = editavel(nome);
    if (c.texto == texto)
        return; // a box fires its change rule only when its text changes
    c.texto = texto;
    mudou(nome);
    regraTexto(nome);
}

void VendaItem::definirVisivel(const QString& nome, bool visivel) {
    ControleVenda& c = editavel(nome);
    if (c.visivel == visivel)
        return;
    c.visivel = visivel;
    mudou(nome);
}

void VendaItem::definirCorFrente(const QString& nome, int cor) {
    editavel(nome).frente = cor;
    mudou(nome);
}

void VendaItem::definirHabilitado(const QString& nome, bool habilitado) {
    ControleVenda& c = editavel(nome);
    if (c.habilitado == habilitado)
        return;
    c.habilitado = habilitado;
    mudou(nome);
}

void VendaItem::definirVisivel(bool visivel) {
    m_visivel = visivel;
    telaMudou();
}

// ---- window events ----

void VendaItem::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    if (m_carregado)
        return;
    // A window loaded again starts from its design, as a new one would.
    m_controles = ControlesVendaDesenho();
    m_janela = {};
    m_lstCupom.clear();
    m_lstSelecionada = -1;
    m_corFundo = CorSistema;
    m_timers = {};
    m_layout.GeometriaControles.clear();

    g.ComponenteNFCe = std::make_shared<spdNFe>();
    LimpaTela();
    op.ConectaBancos(m_ctx);
    m_legenda = g.TituloSistema;
    const Dinheiro aPagar = g.SubTotalCupom - g.ValorPago;
    scannerControles();
    AjusteTela();

    definirTexto(QStringLiteral("txtLoja"), g.NumeroLoja);
    definirTexto(QStringLiteral("txtCaixa"), g.NumeroCaixa);
    definirTexto(QStringLiteral("txtUsuario"), g.NomeOperador);
    tmrTempo_Timer(m_ctx.relogio ? m_ctx.relogio->agora() : QDateTime::currentDateTime());

    definirTexto(QStringLiteral("txtSubTotal"), textoBrasil(aPagar));
    CalculaTotalItem();
    CalculaTotalItem(); // the quantity box's change rule
    const QString preco = texto(QStringLiteral("txtPrUnitario"));
    if (const auto p = dinheiroBrasil(preco))
        definirTexto(QStringLiteral("txtPrUnitario"), textoBrasil(*p, false));

    g.ValorPago = {};
    g.ValorUltimoItem = {};
    g.QuantidadeItens = 0;
    g.SubTotalCupom = dinheiroBrasil(texto(QStringLiteral("txtSubTotal"))).value_or(Dinheiro());

    MostraCli(1);
    if (g.TecnologiaECF == QLatin1String("NFC-e"))
        op.Carrega_Config_Componente(m_ctx);
    g.FaturandoPrevenda = 0;
    m_carregado = true;
    telaMudou();
}

void VendaItem::Form_Activate() {
    EstadoGlobal& g = *m_ctx.g;
    m_legenda = g.TituloSistema;
    telaMudou();
    const bool normal = g.TipoEmissaoNFCe == 0;
    // A stand-alone terminal has no server to be on-line with: it says so, as the product refresh
    // does; notes issued in contingency are still shown as such.
    const QString online = g.ModoRede ? QStringLiteral("ON-LINE") : QStringLiteral("STAND-ALONE");
    definirTexto(QStringLiteral("Txt_Rede"), normal ? online : QStringLiteral("OFF-LINE"));
    definirCorFrente(QStringLiteral("Txt_Rede"), normal ? Verde : Vermelho);
    if (!g.ModoRede)
        return;
    op.VerificaServidor(m_ctx);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS)
        atualizaProdutos();
}

void VendaItem::Form_Unload() {
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("OK"));
    m_carregado = false;
    m_visivel = false;
    telaMudou();
}

void VendaItem::Command1_Click() {
    if (m_ctx.msg->mostrar({QStringLiteral("Pergunta"), QStringLiteral("Deseja realmente sair ?"), Icone::Pergunta,
                            Botoes::SimNao, 1}) != Resposta::Sim)
        return;
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("OK"));
    janelas().HabilitaConsole();
    m_ctx.g->ECFInicializado = 1;
    // Only hidden: the receipt on screen, its totals and its customer stay for the next show.
    definirVisivel(false);
}

void VendaItem::Command2_Click() { janelas().frmAjuda(); }

void VendaItem::Cmd_Cores_Click() {
    if (const auto cor = janelas().DlgCores(m_corFundo == CorSistema ? 0xF0F0F0 : m_corFundo)) {
        m_corFundo = *cor;
        telaMudou();
    }
}

void VendaItem::lstCupom_Scroll() { m_ctx.g->CasasDecimais = 2; }

void VendaItem::lstCupom_Click(int indice) { m_lstSelecionada = indice >= 0 && indice < m_lstCupom.size() ? indice : -1; }

void VendaItem::CabecalhoEmpresa(const QString& empresa, const QString& endereco1, const QString& endereco2,
                                 const QString& fone, const QString& loja, const QString& caixa) {
    definirTexto(QStringLiteral("lbEmpresa"), empresa);
    definirTexto(QStringLiteral("lbEndereco1"), endereco1);
    definirTexto(QStringLiteral("lbEndereco2"), endereco2);
    definirTexto(QStringLiteral("lbFone"), fone);
    definirTexto(QStringLiteral("txtLoja"), loja);
    definirTexto(QStringLiteral("txtCaixa"), caixa);
}

void VendaItem::DesativaTimersTef() {
    m_timers.Tmp_Tef = false;
    m_timers.Tmp_Checa_Retorno = false;
    m_timers.Tmp_Gerenciador = false;
    telaMudou();
}

void VendaItem::DefineTimerTef(const QString& nome, bool ligado) {
    bool* timer = nome == QLatin1String("Tmp_Tef")             ? &m_timers.Tmp_Tef
                  : nome == QLatin1String("Tmp_Checa_Retorno") ? &m_timers.Tmp_Checa_Retorno
                  : nome == QLatin1String("Tmp_Gerenciador")   ? &m_timers.Tmp_Gerenciador
                                                               : nullptr;
    if (!timer || *timer == ligado)
        return;
    *timer = ligado;
    mudou(nome);
}

// ---- customer block ----

void VendaItem::MostraCli(int flag) {
    EstadoGlobal& g = *m_ctx.g;
    if (flag == 0) {
        for (QString& linha : g.ClienteCupom)
            linha.clear();
        g.ClienteSelecionado = 0;
        // The other recipient fields (number, complement, postal code, phone, codes, e-mail, IE)
        // stay: the block only owns these.
        g.ConsumidorDocumento.clear();
        g.ConsumidorNome.clear();
        g.ConsumidorEndereco.clear();
        g.ConsumidorCidade.clear();
        g.ConsumidorBairro.clear();
        g.ConsumidorUF.clear();
        g.CodigoClienteCupom = 0;
    } else {
        g.ClienteSelecionado = 1;
    }
    for (int i = 0; i < 7; ++i)
        definirTexto(QStringLiteral("lbCli%1").arg(i + 1), g.ClienteCupom[static_cast<size_t>(i)]);
}

// ---- wait banner ----

// The banner is raised and dropped around long operations: the events waiting meanwhile (its
// own painting, the clock, the card-payment polls) run here.
void VendaItem::deixaEventos() { Funcoes_Genericas::DeixaEventos(); }

void VendaItem::AguardeOn(const QString& texto) {
    definirTexto(QStringLiteral("txtAguarde"), texto.isEmpty() ? QStringLiteral("Aguarde...") : texto);
    editavel(QStringLiteral("txtCodigo")).somenteLeitura = true;
    mudou(QStringLiteral("txtCodigo"));
    definirVisivel(QStringLiteral("txtAguarde"), true);
    deixaEventos();
}

void VendaItem::AguardeOff() {
    definirVisivel(QStringLiteral("txtAguarde"), false);
    editavel(QStringLiteral("txtCodigo")).somenteLeitura = false;
    mudou(QStringLiteral("txtCodigo"));
    deixaEventos();
}

} // namespace lumivo
