#include "console/Ativacao.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/PAF_MD5.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "console/Console.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "device/PortaSerial.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "fiscalday/Atualiza_Tb_ECF_Servidor.h"
#include "fiscalday/Cadastra_ECF.h"
#include "fiscalday/Inicio_Dia.h"
#include "fiscalops/OperacoesFiscais.h"
#include "nfce/VerificaTurno.h"
#include "sale/RecuperaNFCe.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"
#include "salerecord/PedidosCupom.h"
#include "tef/Tef_Pendente.h"

#include <QFileInfo>

namespace lumivo {

namespace {

const QString kAguarde = QStringLiteral("Aguarde... Inicializando Sistema");
const QString kLendoECF = QStringLiteral("Aguarde... Inicializando Sistema\r\nLendo Parâmetros do ECF...");

// Reductions left as the Bematech library reports them: the integer result in RetornoECF, and
// the five-character answer only when the call succeeded with a number in it.
std::optional<int> reducoesBematech(Contexto& ctx) {
    BibliotecaBematech* b = ctx.driverECF ? ctx.driverECF->bematech : nullptr;
    if (!b || !b->Bematech_FI_ReducoesRestantesMFD) {
        ctx.g->RetornoECF = 0;
        return std::nullopt;
    }
    BufferTexto buffer(5);
    const int r = b->Bematech_FI_ReducoesRestantesMFD(buffer.dados());
    ctx.g->RetornoECF = r;
    if (r != 1)
        return std::nullopt;
    bool ok = false;
    const int n = buffer.texto().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Only the Bematech library answers how many reductions are left; Daruma, the serial printers and
// the NFC-e pseudo-device have no such reading here.
std::optional<int> reducoesRestantes(Contexto& ctx) {
    if (ehTecnologia(*ctx.g, "BEMATECH"))
        return reducoesBematech(ctx);
    return std::nullopt;
}

// The console's serial control takes the port of the settings, on the device lumivo.ini names for
// it. Yanco and NCR talk over it, so for them it is opened here, and opened again whenever the
// port or its device changed since (new parameters, a scale read); the libraries of the other
// makers open their own port.
void configuraPorta(Contexto& ctx) {
    auto* porta = dynamic_cast<PortaSerial*>(ctx.MSComm1);
    if (!porta)
        return;
    const EstadoGlobal& g = *ctx.g;
    const QString dispositivo = PortaSerial::dispositivoConfigurado(ctx.amb->pastaPrograma, g.PortaECF);
    if (porta->conectada() && porta->numeroPorta() == g.PortaECF && porta->dispositivo() == dispositivo)
        return;
    porta->desconectar();
    porta->definirPorta(g.PortaECF);
    porta->definirDispositivo(dispositivo);
    if (!ehTecnologia(g, "YANCO") && !ehTecnologia(g, "NCR"))
        return;
    // A port that does not open leaves the open routine without an answer: it reports the failure.
    if (!porta->conectar())
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Porta COM%1 (%2) não abriu: %3")
                                             .arg(g.PortaECF)
                                             .arg(dispositivo, porta->erro()));
}

// NFC-e talks to no serial printer: its port setting locks nothing.
bool portaValida(const EstadoGlobal& g) { return g.PortaECF != 0 || ehTecnologia(g, "NFC-e"); }

// A settings read that failed stops the day: the reason is shown and logged, and sales stay closed.
void falhaConsulta(Contexto& ctx, const QString& texto, const Cursor& cursor) {
    const QString motivo = cursor.erro().descricao;
    Funcoes_Genericas::GravaLog(ctx, texto + QStringLiteral(": ") + motivo);
    ctx.msg->erro(texto + QStringLiteral("\r\n") + motivo, ctx.g->TituloSistema);
}

} // namespace

OperacoesAtivacao OperacoesAtivacao::padrao() {
    OperacoesAtivacao o;
    o.ConfiguraPorta = configuraPorta;
    o.LeParametrosYanco = Funcoes_Genericas::LeParametrosYanco;
    o.LeParametrosNCR = Funcoes_Genericas::LeParametrosNCR;
    o.LeParametrosBematech = Funcoes_Genericas::LeParametrosBematech;
    o.LeParametrosDaruma = Funcoes_Genericas::LeParametrosDaruma;
    o.ModeloImpressora = Comandos_Impressora::ModeloImpressora;
    o.Cadastra_ECF = PAF::Cadastra_ECF;
    o.ReducoesRestantes = reducoesRestantes;
    o.Calcula_MD5 = PAF::Calcula_MD5;
    o.SubTotal = Comandos_Impressora::SubTotal;
    o.CancelaCupomAtual = Comandos_Impressora::CancelaCupomAtual;
    o.RecuperaNFCe = [](Contexto& c) { return Funcoes_Genericas::RecuperaNFCe(c); };
    o.RetomaPedidos = PedidosCupom::RetomaNaPartida;
    o.NumeroSubstituicoesProprietario = Comandos_Impressora::NumeroSubstituicoesProprietario;
    o.Atualiza_Servidor_Reducao_Z = PAF::Atualiza_Servidor_Reducao_Z;
    o.Inicio_Dia = Sintegra::Inicio_Dia;
    o.VerificaTurno = Funcoes_Genericas::VerificaTurno;
    o.Verifica_Pendente = Tef::Verifica_Pendente;
    o.Ativa_Gerenciador_TecBan = Tef::Ativa_Gerenciador_TecBan;
    o.Mostra_Cancelamento = Tef::Mostra_Cancelamento;
    o.Nao_Confirma_Transacao = Tef::Nao_Confirma_Transacao;
    o.Reconfirma_Pendente = Tef::Reconfirma_Pendente;
    o.VerificaImpressora = Comandos_Impressora::VerificaImpressora;
    o.FechaComprovanteNaoFiscalVinculado = Comandos_Impressora::FechaComprovanteNaoFiscalVinculado;
    o.ProgramaFormaPagamento = Comandos_Impressora::ProgramaFormaPagamento;
    o.ConfiguraMensagensPAF = Comandos_Impressora::ConfiguraMensagensPAF;
    o.Atualiza_Tb_ECF_Servidor = PAF::Atualiza_Tb_ECF_Servidor;
    o.ReducaoZPendente = Funcoes_Genericas::ReducaoZPendente;
    o.VerificaServidor = [](Contexto& ctx) { Mod_ICMP::VerificaServidor(ctx); };
    o.VerificaEnvioContabilidade = Funcoes_Genericas::VerificaEnvioContabilidade;
    return o;
}

Ativacao::Ativacao(Contexto& ctx, Console& console) : m_ctx(ctx), m_console(console) {}

void Ativacao::mensagem(const QString& texto) { Funcoes_Genericas::MostraMensagem(m_ctx, texto); }

void Ativacao::acrescenta(const QString& linha) {
    mensagem((m_ctx.status ? m_ctx.status->texto() : QString()) + QStringLiteral("\r\n") + linha);
}

// ---- activation ----

void Ativacao::Form_Activate() {
    EstadoGlobal& g = *m_ctx.g;
    if (g.CertificadoInvalido == 1)
        return;
    // Brought to the front over the sale screen (a box it opened), the panel tells the receipt
    // the sale holds, not the one of the last reading.
    m_console.MostraCupomEmAndamento();
    MenusConsole& menus = m_console.menus();
    if (ehTecnologia(g, "DARUMA"))
        menus.ocultar(QStringLiteral("menu4"));
    if (g.ModoRede)
        Funcoes_Genericas::OcultaMenusRetaguarda(m_ctx);
    menus.habilitar(QStringLiteral("mnuConsutas"));
    if (g.ModoRede) {
        menus.ocultar(QStringLiteral("mn_Cons_Movimentacao"));
        menus.desabilitar(QStringLiteral("Cmd_CadProdutos"));
    }
    for (const char* nome : {"mnuConsutasExtratoProd", "mnu_NF_Cadastro", "mnuConsutasNF", "mnuConsutasNFCons",
                             "mnu_Contador", "mnCancCupomAtual", "Mnu_Consulta_NFS", "mnuConsutasCupom"})
        menus.ocultar(QString::fromLatin1(nome));
    // The local file is reached through the shared cursors, which the connect step points.

    if (g.ECFInicializado == 0) {
        mensagem(kAguarde);
        g.ECFInicializado = 1;
        btAtualizaStatus_Click();
    }

    if (g.ModoRede && g.StatusServidor != Mod_ICMP::IP_SUCCESS)
        acrescenta(QStringLiteral("PDV OFF-Line"));

    if (g.ContabilidadeVerificada == 0) {
        op.VerificaServidor(m_ctx);
        if (g.StatusServidor == Mod_ICMP::IP_SUCCESS) {
            g.ContabilidadeVerificada = 1;
            const std::optional<bool> emDia = op.VerificaEnvioContabilidade(m_ctx);
            if (!emDia) {
                // The rule could not be read (its failure was shown): no sale until it can.
                g.ContabilidadeVerificada = 0;
                g.VendaLiberada = 0;
                Funcoes_Genericas::BloqueiaMenus(m_ctx);
            } else if (!*emDia) {
                m_ctx.msg->erro(QStringLiteral("Favor enviar Arquivos de Movimento à Contabilidade!"), g.TituloSistema);
                Funcoes_Genericas::BloqueiaMenus(m_ctx);
                acrescenta(QStringLiteral("Enviar Arquivos XML à Contabilidade"));
            }
        }
    }

    const bool semDireito = g.ControleAcesso == 1 && g.PermissaoParametros.trimmed().toInt() == 0;
    menus.habilitar(QStringLiteral("Cmd_Paramentros"), !semDireito);
    menus.habilitar(QStringLiteral("mnParam"), !semDireito);
}

// ---- status refresh ----

void Ativacao::btAtualizaStatus_Click() {
    EstadoGlobal& g = *m_ctx.g;
    MenusConsole& menus = m_console.menus();
    g.CancelamentoTEFPendente = 0;
    if (ehTecnologia(g, "DARUMA"))
        menus.ocultar(QStringLiteral("menu4"));
    g.PendenteTEF = 0;
    mensagem(kAguarde);
    op.Verifica_Pendente(m_ctx);

    if (!InicializaImpressora()) {
        if (g.VendaLiberada == 0 && g.ReducaoZEmitida == 1) {
            mensagem(QStringLiteral("ECF INOPERANTE 'RZ já Emitida'"));
            g.ECFInicializado = 1;
            Funcoes_Genericas::BloqueiaMenus(m_ctx);
            menus.habilitar(QStringLiteral("menu1"));
        } else if (g.VendaLiberada == 0) {
            mensagem(QStringLiteral("ECF BLOQUEADO"));
            Funcoes_Genericas::BloqueiaMenus(m_ctx);
        } else {
            mensagem(QStringLiteral("ERRO - Verificar se ECF está ligado corretamente ou ECF não Autorizado!"));
            m_console.LimpaEstados();
            for (const char* b : {"Cmd_InicioDia", "Cmd_FimDia", "Cmd_Vendas", "Cmd_CadProdutos", "Cmd_CadCliente",
                                  "Cmd_X", "Cmd_MF", "Cmd_Admin"})
                menus.desabilitar(QString::fromLatin1(b));
        }
        return;
    }

    if (g.VendaLiberada == 1)
        mensagem(QString());
    if (g.ReducoesRestantes == 0)
        return;
    if (ehTecnologia(g, "NFC-e"))
        op.VerificaTurno(m_ctx);
    else
        op.Inicio_Dia(m_ctx);
    if (tela.txtLoja)
        tela.txtLoja(g.NumeroLoja);
    if (tela.txtCaixa)
        tela.txtCaixa(g.NumeroCaixa);
    if (g.UsaTefHiper.toString().trimmed() == QLatin1String("1"))
        g.PastaRespTefHiper = m_ctx.amb->caminhoWindows(QStringLiteral("C:\\HiperTEF\\resp")) + QLatin1Char('/');
    if (g.CancelamentoTEFPendente == 1) {
        op.VerificaImpressora(m_ctx);
        if (g.StatusVerificaImpressora == QLatin1String("OK")) {
            op.FechaComprovanteNaoFiscalVinculado(m_ctx);
            g.CancelamentoTEFPendente = 0;
        }
    }
    if (g.UsaTefTecBan.toString().trimmed() == QLatin1String("1"))
        pendenciaTecBan();
    g.ProgramacaoSilenciosa = 1;
    if (g.ModeloECF == QLatin1String("MP-20 FI II"))
        op.ProgramaFormaPagamento(m_ctx);
    if (ehTecnologia(g, "DARUMA"))
        op.ConfiguraMensagensPAF(m_ctx);
    if (g.ModoRede)
        op.Atualiza_Tb_ECF_Servidor(m_ctx);
    if (op.ReducaoZPendente(m_ctx))
        acrescenta(QStringLiteral("ECF Aguardando Redução Z"));
}

// A TecBan response left from an earlier run: the transaction is undone once the manager
// answers. The operator may stop trying; the transaction then stays pending (its response file
// is left where it is, PendenteTEF 1) and the next initialisation offers it again.
void Ativacao::pendenciaTecBan() {
    EstadoGlobal& g = *m_ctx.g;
    g.PastaReqTef = g.PastaReqTefTecBan;
    g.PastaRespTef = g.PastaRespTefTecBan;
    const QString resposta = m_ctx.amb->caminhoWindows(g.PastaRespTef + QStringLiteral("\\intpos.001"));
    g.ArquivoLocalizado = QFileInfo::exists(resposta) ? QFileInfo(resposta).fileName() : QString();
    g.PendenteTEF = 1;
    const QString status = m_ctx.amb->caminhoWindows(g.PastaRespTef + QStringLiteral("intpos.sts"));
    g.ArquivoLocalizadoAlternativo = QFileInfo::exists(status) ? QFileInfo(status).fileName() : QString();
    if (!QFileInfo::exists(resposta))
        return;
    // A transaction confirmed before the stop is confirmed again, never undone.
    if (op.Reconfirma_Pendente && op.Reconfirma_Pendente(m_ctx)) {
        g.PendenteTEF = 0;
        return;
    }
    m_ctx.msg->aviso(QStringLiteral("Exite uma transação TEF pendente e a mesma será cancelada !"),
                     QStringLiteral("Atenção"));
    for (;;) {
        op.Ativa_Gerenciador_TecBan(m_ctx);
        if (g.GerenciadorTEFAtivo.trimmed() == QLatin1String("1")) {
            op.Mostra_Cancelamento(m_ctx);
            op.Nao_Confirma_Transacao(m_ctx);
            // The notice may leave the transaction for later when the manager stops answering.
            if (g.GerenciadorTEFAtivo.trimmed() == QLatin1String("1"))
                g.PendenteTEF = 0;
            break;
        }
        const Resposta r =
            m_ctx.msg->mostrar({QStringLiteral("OPERADOR: ATENÇÃO"),
                                QStringLiteral("Favor iniciar o Gerenciador TecBan e clicar em OK para continuar...!!!"),
                                Icone::Critico, Botoes::OkCancelar, 1});
        if (r != Resposta::Ok) {
            Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Transação TEF TecBan pendente: ") + resposta);
            break;
        }
    }
    // The manager's status file stays in its folder: the program deletes no file of another
    // program's folder.
}

// ---- inner initialisation ----

bool Ativacao::InicializaImpressora() {
    EstadoGlobal& g = *m_ctx.g;
    bool resultado = false;

    // Without a valid port no device can be reached; the terminal stays locked, with the
    // parameters dialog still reachable to put the port right.
    if (!portaValida(g)) {
        m_ctx.msg->mostrar({g.TituloSistema, QStringLiteral("Porta inválida!"), Icone::Nenhum, Botoes::Ok, 1});
        g.VendaLiberada = 0;
        g.ReducaoZEmitida = 0;
        Funcoes_Genericas::BloqueiaMenus(m_ctx);
        return false;
    }
    if (g.NivelAcesso != QLatin1String("G"))
        m_console.HabilitaMenus(false);
    mensagem((m_ctx.status ? m_ctx.status->texto() : QString()) + QStringLiteral("\r\n Lendo Parâmetros..."));
    op.ConfiguraPorta(m_ctx);

    std::function<bool(Contexto&)> abertura;
    if (ehTecnologia(g, "YANCO"))
        abertura = op.LeParametrosYanco;
    else if (ehTecnologia(g, "NCR"))
        abertura = op.LeParametrosNCR;
    else if (ehTecnologia(g, "BEMATECH") || ehTecnologia(g, "NFC-e"))
        abertura = op.LeParametrosBematech;
    else if (ehTecnologia(g, "DARUMA"))
        abertura = op.LeParametrosDaruma;
    if (!abertura || !abertura(m_ctx)) {
        m_ctx.msg->mostrar({g.TituloSistema, QStringLiteral("Problemas encontrado com a Impressora."), Icone::Nenhum,
                            Botoes::Ok, 1});
        Funcoes_Genericas::BloqueiaMenus(m_ctx);
        return false;
    }

    if (!m_console.MostraStatusImpressora()) {
        m_console.menus().habilitar(QStringLiteral("menu2"));
        m_console.menus().habilitar(QStringLiteral("menu5"));
        return false;
    }
    mensagem(kLendoECF);
    // A report the printer was silent through the close of in an earlier run is closed now.
    PAF::FechaRelatorioDeixadoAberto(m_ctx);

    if (g.RetornoModeloECF.trimmed().isEmpty())
        op.ModeloImpressora(m_ctx);
    g.ModeloECF = g.RetornoModeloECF;

    if (g.ECFCadastrado == 0)
        op.Cadastra_ECF(m_ctx);

    g.ReducoesRestantes = op.ReducoesRestantes(m_ctx).value_or(10);

    if (!op.Calcula_MD5(m_ctx)) {
        m_console.janelas().EncerraPrograma();
        return false;
    }

    g.VendaLiberada = 1;
    m_inicializada = true;
    resultado = true;

    if (cupomAberto())
        recuperaCupom();
    if (op.RetomaPedidos)
        op.RetomaPedidos(m_ctx);

    m_console.HabilitaMenus(true);
    if (g.StatusCupomECF == QLatin1String("1") && g.DiaNaoIniciado == 1)
        g.DiaNaoIniciado = 0;
    mensagem(kLendoECF);
    op.NumeroSubstituicoesProprietario(m_ctx);

    verificaDia(resultado);

    if (g.ReducoesRestantes == 0) {
        Funcoes_Genericas::BloqueiaMenus(m_ctx);
        mensagem(QStringLiteral("ECF com Memória Fiscal Esgotada!\r\nSuporte Técnico: ") + g.DesenvolvedorFone);
        g.VendaLiberada = 0;
    }
    return resultado;
}

// The receipt state the device left: 1 is closed (0 on Daruma). A state that is not a number, or
// the query's "no answer" 5, is no reading, and no reason to cancel a receipt. On NFC-e only a
// receipt in progress (2: rows left in the local receipt table) is recovered.
bool Ativacao::cupomAberto() const {
    const EstadoGlobal& g = *m_ctx.g;
    bool ok = false;
    const int estado = g.StatusCupomECF.trimmed().toInt(&ok);
    if (!ok)
        return false;
    if (ehTecnologia(g, "NFC-e"))
        return estado == 2;
    if (estado == 5 && !ehTecnologia(g, "YANCO"))
        return false;
    return ehTecnologia(g, "DARUMA") ? estado != 0 : estado != 1;
}

void Ativacao::recuperaCupom() {
    EstadoGlobal& g = *m_ctx.g;
    // The driver leaves the subtotal in reais in SubTotalECF, whatever text the device answered;
    // a reading that failed leaves the 0 put there first. The box takes the Brazilian form its
    // change rule reads.
    g.SubTotalECF = 0;
    (void)op.SubTotal(m_ctx);
    const Dinheiro subtotal = Dinheiro::deReais(g.SubTotalECF).value_or(Dinheiro());
    if (tela.txtSubTotal)
        tela.txtSubTotal(subtotal.texto(u','));
    g.SubTotalCupom = subtotal;

    if (op.RecuperaNFCe(m_ctx)) {
        m_ctx.msg->aviso(QStringLiteral("NFC-e Recuperada!"), g.TituloSistema);
        return;
    }
    m_ctx.msg->erro(QStringLiteral("Erro ao Recuperar NFC-e!\r\nA mesma será Excluída!"), g.DesenvolvedorResponsavel);
    op.CancelaCupomAtual(m_ctx);
    m_console.janelas().IniciaCupomTela();
    // The panel showed the receipt open: it shows what the cancellation left.
    m_console.AtualizaPainel();
}

// A fiscal day already closed for the device's date is refused (NFC-e uploads it again and goes
// on). Yanco and NCR report no date when opened: the date their status gave, else the computer's.
void Ativacao::verificaDia(bool& resultado) {
    EstadoGlobal& g = *m_ctx.g;
    QDate dia = QDate::fromString(g.DataECF.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!dia.isValid())
        dia = m_ctx.relogio->hoje();
    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_Z WHERE Data_Mov = :dia");
    Cursor& bd = m_ctx.form2->BD_Geral;
    if (!bd.abrir(g.SQL_Texto, {{QStringLiteral(":dia"), dia}})) {
        falhaConsulta(m_ctx, QStringLiteral("Erro ao consultar a Redução Z do dia!"), bd);
        resultado = false;
        g.VendaLiberada = 0;
        g.ReducaoZEmitida = 0;
        return;
    }
    if (bd.vazio()) {
        mensagem(QStringLiteral("OK"));
        return;
    }
    if (g.ModeloECF == QLatin1String("NFC-e")) {
        op.Atualiza_Servidor_Reducao_Z(m_ctx);
        g.VendaLiberada = 1;
        g.ReducaoZEmitida = 0;
        mensagem(QStringLiteral("OK"));
        return;
    }
    resultado = false;
    g.VendaLiberada = 0;
    g.ReducaoZEmitida = 1;
}

// ---- accounting files ----

namespace Funcoes_Genericas {

bool ContabilidadeEmDia(const QDate& envio, const QDate& hoje) {
    const int mesEnvio = envio.year() * 12 + envio.month();
    const int mesHoje = hoje.year() * 12 + hoje.month();
    return !(mesEnvio < mesHoje - 1 && hoje.day() > 4);
}

std::optional<bool> VerificaEnvioContabilidade(Contexto& ctx) {
    Cursor& xml = ctx.form2->Ado_XML;
    if (!xml.fonte().ehServidor()) {
        // A network terminal whose server was away at the connect step reaches it now; a
        // stand-alone terminal has no company row on a server to read.
        if (!ctx.g->ModoRede)
            return true;
        xml.apontar(FonteServidor(ctx));
    }
    const QString texto = QStringLiteral("Erro ao verificar o envio de arquivos à Contabilidade!");
    if (!xml.abrirTabela(QStringLiteral("Tb_Usuario"))) {
        falhaConsulta(ctx, texto, xml);
        return std::nullopt;
    }
    if (xml.vazio())
        return true;
    xml.primeiro();
    const QDate hoje = ctx.relogio->hoje();
    const QVariant envio = xml.campo(QStringLiteral("Data_Envio"));
    if (envio.isNull() || !envio.toDate().isValid()) {
        xml.definir(QStringLiteral("Data_Envio"), hoje);
        if (!xml.gravar()) {
            falhaConsulta(ctx, texto, xml);
            return std::nullopt;
        }
        return true;
    }
    return ContabilidadeEmDia(envio.toDate(), hoje);
}

} // namespace Funcoes_Genericas

} // namespace lumivo
