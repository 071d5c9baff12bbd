/*
 * Takes the console from its first load to its shut-down question, keeping the menus, the status
 * panel and the sale screen header in step with the global state. Form_Load creates the fiscal
 * component, loads the sale screen, refreshes the configuration and then asks for a login, by
 * staff name or by user type. The level left in NivelAcesso decides what follows: a cashier goes
 * to the sale screen and the LoginCaixa loop, while a user who reaches the end of the load gets a
 * locked console and a certificate check. The login windows answer through the shared
 * EstadoGlobal, so its fields are read after they close.
 */
#include "console/Inicializacao.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "console/Console.h"
#include "console/InicializacaoImpressora.h"
#include "console/Login.h"
#include "device/Comandos_Impressora.h"
#include "device/PortaSerial.h"
#include "nfce/ComponenteNFCe.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

QString variante(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : v.toString(); }

// A flag is on only when its text is exactly "1": the integer 1 passes, a boolean true turns into
// "true" and does not, and null gives an empty text.
bool temFlag(const QVariant& v) { return variante(v) == QLatin1String("1"); }

// What the shut-down's compaction amounts to on the local file: the journal folded back into the
// file and the query planner's statistics refreshed, bounded so that it takes well under a second.
void compactaBancoLocal(Contexto& ctx) {
    ErroBanco erro;
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx), &erro);
    if (!db.isOpen()) {
        // A database that does not open is only logged, so the shut-down carries on without the
        // compaction.
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Compactação do banco local: ") + erro.descricao);
        return;
    }
    QSqlQuery q(db);
    for (const char* pragma : {"PRAGMA wal_checkpoint(TRUNCATE)", "PRAGMA analysis_limit = 400", "PRAGMA optimize"})
        if (!q.exec(QLatin1String(pragma)))
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Compactação do banco local: ") + QLatin1String(pragma) +
                                                 QStringLiteral(": ") + q.lastError().text());
}

} // namespace

// The two device routines get defaults here but stay public, so the window or a test can replace
// them before the load or the unload uses them.
Inicializacao::Inicializacao(Contexto& ctx, Console& console, JanelasInicializacao& janelas)
    : NumeroReducoes([](Contexto& c) { return Comandos_Impressora::NumeroReducoes(c); }),
      InicializaImpressora(Form2Rotinas::InicializaImpressora), m_ctx(ctx),
      m_console(console), m_j(janelas) {}

void Inicializacao::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    MenusConsole& menus = m_console.menus();

    // The component has to exist before update(), which hands its version to the updater; without
    // it the version would be an empty text.
    g.ComponenteNFCe = std::make_shared<spdNFe>();
    update();
    g.ImprimindoComprovanteTEF = 0;
    g.CertificadoInvalido = 0;

    // These states come before btAtualizaSistema_Click, whose MostraDadosEmpresa shows
    // mnCanUltCupom again for BEMATECH, NCR and DARUMA and enables mnu_Sintegra for the other
    // technologies. Setting them later would undo that choice.
    for (const char* nome : {"mnu_TEF", "menu4", "mnCancCupomAtual", "mnCanUltCupom", "mnReinicio"})
        menus.ocultar(QLatin1String(nome));
    menus.desabilitar(QStringLiteral("mnu_Sintegra"));

    g.NumeroItem = QStringLiteral("1");
    m_j.CarregaVendaItem();
    m_j.DesativaTimersVendaItem();
    m_j.CentralizaConsole();
    m_j.LegendaConsole(g.TituloSistema);
    g.FalhaCargaPesquisaProduto = 0;
    btAtualizaSistema_Click();

    if (g.ControleAcesso == 1) {
        // Cleared before the window opens: a 1 left here would pass the check below and would also
        // turn the staff window into its authorisation mode.
        g.LoginEfetuado = 0;
        const FonteDados servidor = Funcoes_Genericas::FonteServidor(m_ctx);
        // Both cursors need the server as their source before the window lists the staff through
        // them.
        m_ctx.form2->Ado_Usuario.apontar(servidor);
        m_ctx.form2->Ado_Usuario_Todos.apontar(servidor);
        m_j.Frm_Login();
        // Access control never lets anyone past a login that did not succeed.
        if (g.LoginEfetuado != 1) {
            m_j.EncerraPrograma();
            return;
        }
    } else {
        // Without access control the permissions are granted in bulk and the user type decides the
        // path. "S" skips frmLogin, a level still empty after it unloads the console, and "G"
        // returns before the menu lock and the certificate check below.
        Funcoes_Genericas::LiberaPermissoes(m_ctx);
        if (g.NivelAcesso == QLatin1String("C")) {
            m_j.DescarregaConsole();
            return;
        }
        if (g.NivelAcesso != QLatin1String("S")) {
            m_j.frmLogin();
            if (g.NivelAcesso.isEmpty()) {
                m_j.DescarregaConsole();
                return;
            }
        }
        if (g.NivelAcesso == QLatin1String("G"))
            return;
        // The initialisation runs only when the device has not been read yet; if it then fails,
        // the cashier gets the error and the console is unloaded.
        if (g.NivelAcesso == QLatin1String("C") && !inicializada() && !inicializaParaCaixa()) {
            erroInicializacao();
            m_j.DescarregaConsole();
            return;
        }
    }

    MostraDadosEmpresa();

    if (g.NivelAcesso == QLatin1String("C")) {
        // The login already made opens the sale screen here; LoginCaixa takes care of the logins
        // that follow.
        m_console.mnvendaitem_Click();
        LoginCaixa();
        return;
    }

    g.NumeroCaixa = g.NomeSupervisor;
    if (g.NivelAcesso != QLatin1String("G")) {
        for (const char* nome : {"menu1", "menu4", "mnu_TEF"})
            menus.desabilitar(QLatin1String(nome));
        menus.habilitar(QStringLiteral("Cmd_MenuFiscal"));
    }
    m_j.EscondeVendaItem();
    menus.BloqueiaMenus();
    // Enabled after the lock, so that the parameters stay within reach on a locked console.
    menus.habilitar(QStringLiteral("mnParam"));
    if (m_ctx.status)
        m_ctx.status->mostrar(QStringLiteral("PDV NFC-e NÃO INICIALIZADO"));
    VerificaCertificado();
}

void Inicializacao::update() {
    const QString versao = m_ctx.g->ComponenteNFCe ? m_ctx.g->ComponenteNFCe->VersaoComponente() : QString();
    Atualizador::update(m_ctx, versao, limiteAtualizador);
}

// An unset function counts as "not yet"; calling an empty std::function would throw.
bool Inicializacao::inicializada() const { return wInicializada && wInicializada(); }

bool Inicializacao::inicializaParaCaixa() { return InicializaImpressora && InicializaImpressora(m_ctx); }

void Inicializacao::erroInicializacao() {
    m_ctx.msg->mostrar({m_ctx.g->TituloSistema,
                        QStringLiteral("Erro ao inicializar a impressora.\nFavor Contactar o Supervisor do Sistema"),
                        Icone::Nenhum, Botoes::Ok, 1});
}

void Inicializacao::btAtualizaSistema_Click() {
    const EstadoGlobal& g = *m_ctx.g;
    MenusConsole& menus = m_console.menus();
    if (temFlag(g.UsaTefPadrao) || temFlag(g.UsaTefTecBan) || temFlag(g.UsaTefHiper)) {
        menus.habilitar(QStringLiteral("mnu_TEF"));
    } else {
        menus.desabilitar(QStringLiteral("mnu_TEF"));
        menus.desabilitar(QStringLiteral("Cmd_Admin"));
    }
    AtualizaSistema();
    MostraDadosEmpresa();
}

QString Inicializacao::AtualizaSistema() {
    EstadoGlobal& g = *m_ctx.g;
    PainelStatus& p = m_console.painelEditavel();
    p.chkRede = g.ModoRede;
    // Port 11 is shown as USB and other numbers as a serial port, so 3 becomes "COM3".
    p.txtPorta = g.PortaECF == 11 ? QStringLiteral("USB") : QStringLiteral("COM") + QString::number(g.PortaECF);
    p.txtImpressora = g.TecnologiaECF;
    // Announced once, after the three boxes are written, so the display does not show a mix of old
    // and new values.
    m_console.painelMudou();
    const Ambiente& amb = *m_ctx.amb;
    auto pasta = [&amb](const char* caminho) -> QString { return amb.caminhoWindows(QLatin1String(caminho)) + QLatin1Char('/'); };
    // Folders are written only for the card systems switched on; for the others the earlier values
    // stay. The trailing slash is part of the stored text.
    if (temFlag(g.UsaTefPadrao)) {
        g.PastaReqTefPadrao = pasta("C:\\TEF_DIAL\\REQ");
        g.PastaRespTefPadrao = pasta("C:\\TEF_DIAL\\RESP");
    }
    if (temFlag(g.UsaTefTecBan)) {
        g.PastaReqTefTecBan = pasta("C:\\TEF_DISC\\Req");
        g.PastaRespTefTecBan = pasta("C:\\TEF_DISC\\Resp");
    }
    if (temFlag(g.UsaTefHiper)) {
        g.PastaReqTefHiper = pasta("C:\\HiperTEF\\req");
        g.PastaRespTefHiper = pasta("C:\\HiperTEF\\resp");
    }
    return {};
}

void Inicializacao::MostraDadosEmpresa() {
    const EstadoGlobal& g = *m_ctx.g;
    QString fone = g.TelefoneLoja;
    // Ten characters are split as area code, four and four: "1133334444" becomes "(11) 3333-4444".
    // A text of another length is shown as it is stored.
    if (fone.size() == 10)
        fone = QStringLiteral("(") + fone.mid(0, 2) + QStringLiteral(") ") + fone.mid(2, 4) + QLatin1Char('-') +
               fone.mid(6, 4);
    m_j.CabecalhoVendaItem(variante(g.NomeFantasia), variante(g.EnderecoLinha1), variante(g.EnderecoLinha2), fone,
                           g.NumeroLoja, g.NumeroCaixa);
    const QString tec = g.TecnologiaECF;
    if (tec == QLatin1String("BEMATECH") || tec == QLatin1String("NCR") || tec == QLatin1String("DARUMA"))
        m_console.menus().exibir(QStringLiteral("mnCanUltCupom"));
    else
        m_console.menus().habilitar(QStringLiteral("mnu_Sintegra"));
}

void Inicializacao::LoginCaixa() {
    EstadoGlobal& g = *m_ctx.g;
    g.NomeSupervisor.clear();
    g.NomeOperador.clear();
    // Preset so that the loop is entered; from then on the login decides. An empty level unloads
    // the console, "C" opens the sale screen or reports the printer and asks again, and another
    // level ends the loop.
    g.NivelAcesso = QStringLiteral("C");
    while (g.NivelAcesso == QLatin1String("C")) {
        m_j.frmLogin();
        if (g.NivelAcesso.isEmpty()) {
            m_j.DescarregaConsole();
            break;
        }
        if (g.NivelAcesso == QLatin1String("C")) {
            if (inicializada() || inicializaParaCaixa())
                m_console.mnvendaitem_Click();
            else
                erroInicializacao();
        }
    }
}

void Inicializacao::VerificaCertificado() {
    EstadoGlobal& g = *m_ctx.g;
    const QString suporte = QStringLiteral("Dúvidas, entre em contato com o nosso suporte técnico!");
    try {
        // No configured certificate, or one whose validity cannot be read, ends the check without
        // a message and leaves CertificadoInvalido as it was.
        if (g.CertificadoNome.trimmed().isEmpty())
            return;
        if (!g.ComponenteNFCe)
            g.ComponenteNFCe = std::make_shared<spdNFe>();
        g.ComponenteNFCe->ConfiguraCertificado(m_ctx);
        const QDateTime validade = g.ComponenteNFCe->ValidadeCertificado();
        if (!validade.isValid())
            return;
        // Calendar days from today to the expiry date. With an expiry on the 10th, the 8th gives
        // 2, the 10th gives 0 and the 13th gives -3, which the text shows as 3. Values from 1 to 5
        // only warn, and 6 or more say nothing.
        const qint64 dias = m_ctx.relogio->hoje().daysTo(validade.date());
        if (dias < 0) {
            m_ctx.msg->aviso(QStringLiteral("Seu certificado venceu há %1 dias!\r\n").arg(-dias) +
                                 QStringLiteral("Se ainda não renovou ou precisa de ajuda entre em contato com o "
                                                "nosso suporte técnico!"),
                             QStringLiteral("Aviso"), Icone::Informacao);
            g.CertificadoInvalido = 1;
            if (m_ctx.status)
                m_ctx.status->mostrar(QStringLiteral("ERRO: CERTIFICADO DIGITAL VENCIDO"));
        } else if (dias == 0) {
            m_ctx.msg->aviso(QStringLiteral("Seu certificado venceu hoje.\r\nSem ele não é possivel emitir notas "
                                            "fiscais.\r\n") +
                                 suporte,
                             QStringLiteral("Aviso"), Icone::Informacao);
            g.CertificadoInvalido = 1;
            if (m_ctx.status)
                m_ctx.status->mostrar(QStringLiteral("ERRO: CERTIFICADO DIGITAL VENCIDO"));
        } else if (dias <= 5) {
            m_ctx.msg->aviso(QStringLiteral("Seu certificado vencerá em %1 dias!\r\n").arg(dias) +
                                 QStringLiteral("Antecipe-se e não fique sem emitir notas ficais.\r\n") + suporte,
                             QStringLiteral("Aviso"), Icone::Informacao);
        }
    } catch (const ErroComponenteNFCe& e) {
        // A component failure goes further than an expired certificate: besides the mark and the
        // status text it locks the menus, leaving the parameters enabled so the certificate can be
        // configured.
        g.CertificadoInvalido = 1;
        if (m_ctx.status)
            m_ctx.status->mostrar(QStringLiteral("ERRO: CERTIFICADO DIGITAL NÃO ENCONTRADO"));
        m_ctx.msg->erro(e.descricao(), g.TituloSistema);
        m_console.menus().BloqueiaMenus();
        m_console.menus().habilitar(QStringLiteral("mnParam"));
    }
}

bool Inicializacao::Form_Unload() {
    EstadoGlobal& g = *m_ctx.g;
    if (m_ctx.msg->mostrar({g.TituloSistema, QStringLiteral("Deseja realmente sair ?"), Icone::Nenhum,
                            Botoes::SimNao, 2}) != Resposta::Sim)
        return false;
    bool numero = false;
    // Read before the windows are unloaded and the serial port is given back, since the counter
    // may have to come from the device on that port.
    const QString texto = NumeroReducoes ? NumeroReducoes(m_ctx) : QString();
    const double contador = texto.trimmed().toDouble(&numero);
    m_j.DescarregaJanelas();
    // The serial printer's port is given back before the program goes.
    if (auto* porta = dynamic_cast<PortaSerial*>(m_ctx.MSComm1))
        porta->desconectar();
    // Compaction runs at every tenth reduction: "120" qualifies, "127" does not, and an empty or
    // non-numeric text leaves numero false and skips it. It is also skipped when the server
    // address is this machine's own.
    if (numero && g.IPServidor != QLatin1String("127.0.0.1") && static_cast<qint64>(contador) % 10 == 0) {
        if (m_ctx.status)
            m_ctx.status->mostrar(QStringLiteral("Aguarde Compactando Banco de Dados"));
        compactaBancoLocal(m_ctx);
        if (m_ctx.status)
            m_ctx.status->mostrar(QStringLiteral("Aguarde Finalizando Sistema"));
    }
    return true;
}

bool Inicializacao::BD_Error(const ErroBanco& erro) {
    // This error number is passed over without a box and the program goes on; for other errors the
    // box is shown first and the program ends after it.
    if (erro.numero == 3704)
        return true;
    const QString texto = Funcoes_Genericas::TextoErroBD(erro, m_ctx.g->RotinaAtual);
    m_ctx.msg->erro(texto, QStringLiteral("ERRO"));
    m_j.EncerraPrograma();
    return false;
}

} // namespace lumivo
