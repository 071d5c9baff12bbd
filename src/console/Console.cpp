/*
 * Keeps the console's printer panel in step with the fiscal printer and turns control names and
 * keys into commands. A technology-specific reader leaves its result in the shared EstadoGlobal;
 * PreencheEstados and PreencheCupom translate that into the texts of m_painel, and painelMudou
 * announces the change. MostraStatusImpressora is the full, reporting read and has to succeed once
 * before AtualizaPainel, the quiet refresh run after commands, does anything. The constructor
 * registers the console in the context and lends callbacks to the printer driver; the destructor
 * takes both back.
 */
#include "console/Console.h"

#include "base/EsperaPar.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QHash>

namespace lumivo {

// Fills the table of printer calls with the real implementations. The rest of the class goes
// through this table, so another set of functions can take their place without touching the
// commands.
OperacoesConsoleECF OperacoesConsoleECF::driver() {
    OperacoesConsoleECF o;
    o.LeStatusYanco = Funcoes_Genericas::LeStatusYanco;
    o.LeStatusNCR = Funcoes_Genericas::LeStatusNCR;
    o.LeStatusBematech = Funcoes_Genericas::LeStatusBematech;
    o.LeStatusDaruma = Funcoes_Genericas::LeStatusDaruma;
    o.LeStatusNFCe = Funcoes_Genericas::LeStatusNFCe;
    o.StatusCupom = Comandos_Impressora::StatusCupom;
    o.AbreGaveta = Comandos_Impressora::AbreGaveta;
    o.CancelaCupomAtual = Comandos_Impressora::CancelaCupomAtual;
    o.CancelaUltimoCupom = Comandos_Impressora::CancelaUltimoCupom;
    o.InicioDia = Comandos_Impressora::InicioDia;
    o.ReducaoZ = [](Contexto& ctx, const QString& t) { return Comandos_Impressora::ReducaoZ(ctx, t); };
    // NCR identifies the operator by the code of the login, the others by the name typed.
    o.IdentificaOperador = [](Contexto& ctx, const QString& nome) {
        // CodigoOperador is read when the call is made, not when the table is built, so a login
        // after construction is still the one used.
        return Comandos_Impressora::IdentificaOperador(ctx, nome, ctx.g->CodigoOperador);
    };
    o.AvancaPapel = Comandos_Impressora::AvancaPapel;
    return o;
}

// The driver must already be in the context at this point: its callbacks are set here once, and
// with a null driver the step is skipped.
Console::Console(Contexto& ctx) : m_ctx(ctx) {
    m_ctx.console = this;
    m_ctx.servicosConsole = this;
    if (DriverECF* d = m_ctx.driverECF) {
        // These callbacks capture this, so they must not outlive the console; the destructor
        // resets each of them. A callback added here needs its matching reset there.
        d->AguardeOn = [this] { AguardeOn(); };
        d->habilitaConsole = [this](bool sim) { m_menus.habilitarJanela(sim); };
        d->travaMenusConsole = [this](bool travar) { m_menus.TravaMenusImpressao(travar); };
        d->Txt_Rede = [this](const QString& texto) { janelas().frmVendaItem_Txt_Rede(texto); };
        d->Tmp_Baixa_Estoque_Para = [this] { Tmp_Baixa_Estoque.stop(); };
        d->BlockInput = [this](bool sim) { m_bloqueioEntrada.ativar(sim); };
    }
    // Sets the interval without starting the timer; whoever needs the stock copy starts it.
    Tmp_Baixa_Estoque.setInterval(100);
    QObject::connect(&Tmp_Baixa_Estoque, &QTimer::timeout, [this] { Tmp_Baixa_Estoque_Timer(); });
}

Console::~Console() {
    // The context pointers are cleared only while they still point to this object, so destroying
    // an old console does not unregister one that has since taken its place.
    if (m_ctx.console == this)
        m_ctx.console = nullptr;
    if (m_ctx.servicosConsole == this)
        m_ctx.servicosConsole = nullptr;
    if (DriverECF* d = m_ctx.driverECF) {
        d->AguardeOn = nullptr;
        d->habilitaConsole = nullptr;
        d->travaMenusConsole = nullptr;
        d->Txt_Rede = nullptr;
        d->Tmp_Baixa_Estoque_Para = nullptr;
        d->BlockInput = nullptr;
    }
}

// The listener is optional. Changes to m_painel are made first and announced together, so the
// listener finds the boxes already filled.
void Console::painelMudou() {
    if (aoMudarPainel)
        aoMudarPainel();
}

// ---- status display ----

namespace {

struct Codigo {
    const char* codigo;
    const char* texto;
};

// Looks a code up by exact text and takes the first match: in the paper table "2" gives "Pouco
// Papel", while "02" or an empty code finds nothing.
QString textoDoCodigo(std::initializer_list<Codigo> tabela, const QString& codigo) {
    for (const Codigo& c : tabela)
        if (codigo == QLatin1String(c.codigo))
            return QString::fromUtf8(c.texto);
    // An unknown code gives an empty string, which blanks the box instead of leaving the text of
    // an earlier read.
    return {};
}

// A refresh's status read shows no box of its own: the operation before it told its failures.
class MensagensCaladas : public Mensagens {
public:
    // Answers at once with the box's default reply, so a reader that asks a question goes on
    // without waiting for the user. Text entry below returns no value, which AvancaPapel, for one,
    // takes as cancelled.
    Resposta mostrar(const Caixa& caixa) override { return respostaPadrao(caixa); }
    std::optional<QString> entrada(const CaixaEntrada&) override { return std::nullopt; }
};

} // namespace

// Chooses the reader by exact comparison with TecnologiaECF.
std::function<bool(Contexto&)> Console::leitorStatus() const {
    const QString& t = m_ctx.g->TecnologiaECF;
    if (t == QLatin1String("YANCO"))
        return ecf.LeStatusYanco;
    if (t == QLatin1String("NCR"))
        return ecf.LeStatusNCR;
    if (t == QLatin1String("BEMATECH"))
        return ecf.LeStatusBematech;
    if (t == QLatin1String("DARUMA"))
        return ecf.LeStatusDaruma;
    if (t == QLatin1String("NFC-e"))
        return ecf.LeStatusNFCe;
    // An unknown technology gives an empty function. Callers must test it before the call, since
    // calling an empty std::function throws.
    return {};
}

// Reads the printer and fills the whole panel, telling the user of failures. Returns true only
// when the read worked and a serial number came back; on a failed read the panel keeps its former
// texts.
bool Console::MostraStatusImpressora() {
    EstadoGlobal& g = *m_ctx.g;
    const auto leitor = leitorStatus();
    // A technology without a reader and a reader that fails are handled alike; the short-circuit
    // keeps the empty function from being called.
    if (!leitor || !leitor(m_ctx)) {
        const QString texto = QStringLiteral("Problema encontrado com a impressora");
        m_ctx.msg->mostrar({m_ctx.g->TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1});
        Funcoes_Genericas::MostraMensagem(m_ctx, texto);
        return false;
    }

    m_painel.txtImpressora = g.TecnologiaECF;
    // Only code "0" raises DiaNaoIniciado; any other code leaves the flag as it was.
    if (g.StatusMemoriaFiscal == QLatin1String("0"))
        g.DiaNaoIniciado = 1;
    PreencheEstados();

    // A printer without a serial number ends the program. The states are filled and announced
    // first, so they are already on the panel when the error box opens, and returning here leaves
    // m_painelLido unset by this read.
    if (g.NumeroSerieECF.trimmed().isEmpty()) {
        painelMudou();
        m_ctx.msg->erro(QStringLiteral("Erro ao Inicializar Impressora Fiscal!\r\n"
                                       "Favor Contactar Suporte: Erro ao Ler Número de Série."),
                        g.TituloSistema);
        janelas().EncerraPrograma();
        return false;
    }
    m_painel.TxtNSerial = g.NumeroSerieECF;
    m_painel.txtLoja = g.NumeroLoja;
    m_painel.txtCX = g.NumeroCaixa;
    PreencheCupom();
    // From here on AtualizaPainel may refresh. The identity boxes above are filled only by this
    // full read, so a refresh relies on them being there already.
    m_painelLido = true;
    painelMudou();
    Funcoes_Genericas::MostraMensagem(m_ctx, QString());
    return true;
}

// The memory, printer, drawer and paper boxes from the printer-status variables the reader left.
void Console::PreencheEstados() {
    const EstadoGlobal& g = *m_ctx.g;
    m_painel.txtStatus = textoDoCodigo({{"0", "Inicializada"},
                                        {"1", "Erro de Inicialização"},
                                        {"2", "Memória não inicializada/com problema"},
                                        {"3", "Erro de escrita na Memória Fiscal"}},
                                       g.StatusMemoriaFiscal);
    m_painel.txtStatusImpressora = textoDoCodigo({{"0", "OK"},
                                                  {"1", "Erro de Inicialização"},
                                                  {"2", "Erro no Temporizador"},
                                                  {"3", "Erro ao Reinicializar"},
                                                  {"4", "Aquecimento excessivo"},
                                                  {"5", "Em Intervenção Técnica"}},
                                                 g.StatusImpressora);
    m_painel.txtSensorGaveta = textoDoCodigo({{"0", "Aberto"}, {"1", "Fechado"}}, g.StatusGaveta);
    m_painel.txtSensorPapel =
        textoDoCodigo({{"0", "Com Papel"}, {"1", "SEM PAPEL"}, {"2", "Pouco Papel"}}, g.StatusPapel);
}

// The receipt box, with its effects on EstadoCupom and CupomAberto, and the hidden boxes.
void Console::PreencheCupom() {
    // Run this once per read. On Daruma it overwrites EstadoCupom, its own input: 16 shows the
    // discount text and is stored as 1, so a second pass without a new read would show "Aberto"
    // and raise CupomAberto. That flag is raised here but not lowered.
    EstadoGlobal& g = *m_ctx.g;
    const std::initializer_list<Codigo> textosCupom = {{"4", "Finalizando"},
                                                       {"8", "Finalizado"},
                                                       {"16", "Desconto Sobre Sub-Total"},
                                                       {"32", "Cupom Não-Fiscal Aberto"}};
    // Daruma's state comes as a number in EstadoCupom; the other technologies leave a text code in
    // StatusCupomECF, from which EstadoCupom is derived. The same number differs in meaning: 1 is
    // shown as open on Daruma and as closed on the others.
    if (g.TecnologiaECF == QLatin1String("DARUMA")) {
        switch (g.EstadoCupom) {
        case 0:
            m_painel.txtStatusCupom = QStringLiteral("Fechado");
            break;
        case 1:
            m_painel.txtStatusCupom = QStringLiteral("Aberto");
            g.CupomAberto = true;
            break;
        case 4:
        case 8:
        case 16:
        case 32:
            m_painel.txtStatusCupom = textoDoCodigo(textosCupom, QString::number(g.EstadoCupom));
            // The text has to be looked up before this line, because the original code is lost
            // here.
            g.EstadoCupom = 1;
            break;
        default:
            m_painel.txtStatusCupom.clear();
        }
    } else if (g.StatusCupomECF == QLatin1String("1")) {
        m_painel.txtStatusCupom = QStringLiteral("Fechado");
        g.EstadoCupom = 1;
    } else if (g.StatusCupomECF == QLatin1String("2")) {
        m_painel.txtStatusCupom = QStringLiteral("Aberto");
        g.EstadoCupom = 2;
        g.CupomAberto = true;
    } else {
        // Codes other than "1" and "2" change the text alone: "4" shows "Finalizando" while
        // EstadoCupom keeps its value. An unlisted code blanks the box.
        m_painel.txtStatusCupom = textoDoCodigo(textosCupom, g.StatusCupomECF);
    }

    m_painel.txtReservado = g.StatusReservado;
    m_painel.txtEspacoLivreMF = g.EspacoLivreMF;
}

// Rereads the printer after a command without opening boxes or replacing the command's answer. It
// does nothing before the first successful full read, and leaves the identity boxes and the
// memory-status check on DiaNaoIniciado to that full read.
void Console::AtualizaPainel() {
    if (!m_painelLido)
        return;
    const auto leitor = leitorStatus();
    if (!leitor)
        return;
    // The operation's answer stays in the status box, whatever a failed read writes there.
    const QString statusAntes = m_ctx.status ? m_ctx.status->texto() : QString();
    // The silent object is swapped in for the read alone. The real pointer must be put back before
    // leaving, since caladas is a local and the context would otherwise point to a destroyed
    // object.
    MensagensCaladas caladas;
    Mensagens* const mensagens = m_ctx.msg;
    m_ctx.msg = &caladas;
    const bool lido = leitor(m_ctx);
    m_ctx.msg = mensagens;
    // Written back only when the reader changed it, so an unchanged status box is not redrawn.
    if (m_ctx.status && m_ctx.status->texto() != statusAntes)
        m_ctx.status->mostrar(statusAntes);
    // After a failed read the old states can no longer be vouched for, so they are blanked rather
    // than left looking current.
    if (!lido) {
        LimpaEstados();
        return;
    }
    PreencheEstados();
    PreencheCupom();
    painelMudou();
}

// Shows the receipt as open from the CupomAberto flag alone, without asking the printer. When the
// box already says so, nothing is announced.
void Console::MostraCupomEmAndamento() {
    if (!m_ctx.g->CupomAberto || m_painel.txtStatusCupom == QLatin1String("Aberto"))
        return;
    m_painel.txtStatusCupom = QStringLiteral("Aberto");
    painelMudou();
}

// Clears what changes from read to read. The technology, serial, shop and till boxes stay, and so
// does the memory status in txtStatus.
void Console::LimpaEstados() {
    for (QString* caixa : {&m_painel.txtEspacoLivreMF, &m_painel.txtReservado, &m_painel.txtSensorGaveta,
                           &m_painel.txtSensorPapel, &m_painel.txtStatusCupom, &m_painel.txtStatusImpressora})
        caixa->clear();
    painelMudou();
}

void Console::HabilitaMenus(bool habilitar) { m_menus.HabilitaMenus(habilitar, m_ctx.g->ModoRede); }

void Console::EncerraPrograma() { janelas().EncerraPrograma(); }

void Console::BloqueiaMenus() { m_menus.BloqueiaMenus(); }

void Console::AguardeOn() {
    // The box is made visible and announced only the first time; later calls just show the current
    // status text again, or an empty one when there is no status box.
    if (!m_painel.txtMsgVisivel) {
        m_painel.txtMsgVisivel = true;
        painelMudou();
    }
    Funcoes_Genericas::MostraMensagem(m_ctx, m_ctx.status ? m_ctx.status->texto() : QString());
}

// ---- keys, timer, dispatch ----

bool Console::Form_KeyDown(int tecla) {
    // True means the key is used up. While input is blocked that holds for every key, so neither
    // F5 nor Escape gets through.
    if (m_ctx.g->EntradaBloqueada)
        return true;
    if (tecla == Qt::Key_F5) {
        janelas().btAtualizaSistema_Click();
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        menu5_Click();
        return true;
    }
    return false;
}

void Console::Tmp_Baixa_Estoque_Timer() {
    // Inside a wait on a peer (an NFC-e on its way to the authority) a copy would hold the screen
    // on the server too: the timer stays on and fires again after the wait.
    if (EsperaPar::esperando())
        return;
    // Stopping makes the repeating timer fire once per start. It comes after the wait test, so a
    // postponed copy is tried again at the next tick, and before the copy, so a tick handled
    // meanwhile cannot start a second one.
    Tmp_Baixa_Estoque.stop();
    if (m_ctx.g->ModoRede)
        Sintegra::Sincroniza_Rede(m_ctx);
}

// Runs the command of a control given by name. True means the name is known, not that the command
// succeeded: a refused right or a cancelled question also gives true.
bool Console::executar(const QString& controle) {
    using Handler = void (Console::*)();
    // Built on the first call and kept. It holds member pointers rather than an object, so the
    // console is supplied at the call. Names match exactly, upper and lower case included, and a
    // button may share its menu's handler, as Cmd_Vendas does with mnvendaitem.
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("mnIniciodia"), &Console::mnIniciodia_Click},
        {QStringLiteral("Cmd_InicioDia"), &Console::Cmd_InicioDia_Click},
        {QStringLiteral("mnfimDia"), &Console::mnfimDia_Click},
        {QStringLiteral("Cmd_FimDia"), &Console::Cmd_FimDia_Click},
        {QStringLiteral("mnvendaitem"), &Console::mnvendaitem_Click},
        {QStringLiteral("Cmd_Vendas"), &Console::mnvendaitem_Click},
        {QStringLiteral("mnCancCupomAtual"), &Console::mnCancCupomAtual_Click},
        {QStringLiteral("mnCanUltCupom"), &Console::mnCanUltCupom_Click},
        {QStringLiteral("mnu_Operacoes_Inutilizar"), &Console::mnu_Operacoes_Inutilizar_Click},
        {QStringLiteral("mnAbreGaveta"), &Console::mnAbreGaveta_Click},
        {QStringLiteral("mnReinicio"), &Console::mnReinicio_Click},
        {QStringLiteral("mnu_FundodeCaixa"), &Console::mnu_FundodeCaixa_Click},
        {QStringLiteral("Cmd_MF"), &Console::Cmd_MF_Click},
        {QStringLiteral("mnu_Sangria"), &Console::mnu_Sangria_Click},
        {QStringLiteral("Cmd_X"), &Console::Cmd_X_Click},
        {QStringLiteral("mnuConsutasCupom"), &Console::mnuConsutasCupom_Click},
        {QStringLiteral("mnuConsutasExtratoProd"), &Console::mnuConsutasExtratoProd_Click},
        {QStringLiteral("mn_Cons_Movimentacao"), &Console::mn_Cons_Movimentacao_Click},
        {QStringLiteral("mnuConsutasNF"), &Console::mnuConsutasNF_Click},
        {QStringLiteral("mnuConsutasNFCons"), &Console::mnuConsutasNFCons_Click},
        {QStringLiteral("Mnu_Consulta_NFS"), &Console::Mnu_Consulta_NFS_Click},
        {QStringLiteral("mnuConsutasProd"), &Console::mnuConsutasProd_Click},
        {QStringLiteral("mnProdutos"), &Console::mnProdutos_Click},
        {QStringLiteral("Cmd_CadProdutos"), &Console::mnProdutos_Click},
        {QStringLiteral("mnu_NF_Cadastro"), &Console::mnu_NF_Cadastro_Click},
        {QStringLiteral("mnu_NF_Consumidor"), &Console::mnu_NF_Consumidor_Click},
        {QStringLiteral("mnClientes"), &Console::mnClientes_Click},
        {QStringLiteral("Cmd_CadCliente"), &Console::mnClientes_Click},
        {QStringLiteral("mnParam"), &Console::mnParam_Click},
        {QStringLiteral("Cmd_Paramentros"), &Console::mnParam_Click},
        {QStringLiteral("mnu_Contador"), &Console::mnu_Contador_Click},
        {QStringLiteral("mnleituraX"), &Console::mnleituraX_Click},
        {QStringLiteral("mnu_tef_gerenciador"), &Console::mnu_tef_gerenciador_Click},
        {QStringLiteral("Cmd_Admin"), &Console::mnu_tef_gerenciador_Click},
        {QStringLiteral("mnu_Sintegra"), &Console::mnu_Sintegra_Click},
        {QStringLiteral("menu5"), &Console::menu5_Click},
        {QStringLiteral("Cmd_ChamadoON"), &Console::Cmd_ChamadoON_Click},
        {QStringLiteral("Cmd_MenuFiscal"), &Console::Cmd_MenuFiscal_Click},
        {QStringLiteral("chkRede"), &Console::chkRede_Click},
    };
    // The two refresh buttons belong to the windows interface and have no handler in the table, so
    // they are passed on before the lookup.
    if (controle == QLatin1String("btAtualizaStatus")) {
        janelas().btAtualizaStatus_Click();
        return true;
    }
    if (controle == QLatin1String("btAtualizaSistema")) {
        janelas().btAtualizaSistema_Click();
        return true;
    }
    const Handler h = handlers.value(controle, nullptr);
    // An unknown name yields the null default and is reported as false, leaving the caller to deal
    // with it.
    if (!h)
        return false;
    (this->*h)();
    return true;
}

} // namespace lumivo
