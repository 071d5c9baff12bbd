#pragma once
// The console's routines, apart from its widgets: the printer status panel, the menu states,
// the commands behind every menu entry, picture button and key, and the one-shot upload timer.
// Form2 shows what this object holds and forwards its clicks and keys to it; tests drive it
// directly with a scripted message service.

#include "base/Banco.h"
#include "base/BloqueioEntrada.h"
#include "base/ServicosConsole.h"
#include "console/JanelasConsole.h"
#include "console/MenusConsole.h"

#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>

namespace lumivo {

struct Contexto;

// The boxes of the status frames, as texts. txtMsg, the status box, is the LinhaStatus.
struct PainelStatus {
    QString txtImpressora;
    QString txtPorta;
    bool chkRede = false;
    QString txtStatus = QStringLiteral(">>> NÃO INICIALIZADA <<<");
    QString TxtNSerial;
    QString txtLoja;
    QString txtCX;
    QString txtStatusImpressora;
    QString txtStatusCupom;
    QString txtSensorGaveta;
    QString txtSensorPapel;
    QString txtReservado;
    QString txtEspacoLivreMF;
    bool txtMsgVisivel = true;
};

// The driver operations the console calls, as the fiscal printer driver provides them. Kept as a
// table so a test can put a device of its own in the place of one of them.
struct OperacoesConsoleECF {
    std::function<bool(Contexto&)> LeStatusYanco, LeStatusNCR, LeStatusBematech, LeStatusDaruma, LeStatusNFCe;
    std::function<QVariant(Contexto&)> StatusCupom;
    std::function<QString(Contexto&)> AbreGaveta, CancelaCupomAtual, CancelaUltimoCupom;
    std::function<QString(Contexto&, const QString&)> InicioDia, ReducaoZ, IdentificaOperador;
    std::function<QString(Contexto&, int)> AvancaPapel;

    static OperacoesConsoleECF driver();
};

class Console : public ServicosConsole {
public:
    explicit Console(Contexto& ctx);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    MenusConsole& menus() { return m_menus; }
    const MenusConsole& menus() const { return m_menus; }
    const PainelStatus& painel() const { return m_painel; }
    // Written by the start-up's refresh and the printer initialisation's device-error path.
    PainelStatus& painelEditavel() { return m_painel; }
    void painelMudou();

    // The windows and start-up routines the commands hand over to; never null.
    JanelasConsole& janelas() { return *m_janelas; }
    void definirJanelas(JanelasConsole* j) { m_janelas = j ? j : &m_semJanelas; }

    OperacoesConsoleECF ecf = OperacoesConsoleECF::driver();
    std::function<void()> aoMudarPainel;

    // ---- status display and menu states ----
    bool MostraStatusImpressora();
    // The state boxes as the device is after an operation (a sale screen closed, a reduction, a
    // drawer opened): the status read again, without boxes of its own, since the operation told
    // its own failures. A device that does not answer leaves the state boxes empty. Nothing is
    // read before the first display has filled the panel.
    void AtualizaPainel();
    // The state boxes emptied: the device's state is not known.
    void LimpaEstados();
    // The receipt box while the sale screen holds a receipt open: "Aberto", from the program's
    // own state (the device is not asked in the middle of a sale).
    void MostraCupomEmAndamento();
    void HabilitaMenus(bool habilitar);
    // Shows the status box and lets the text just written in it be painted.
    void AguardeOn() override;
    void EncerraPrograma() override;
    void BloqueiaMenus() override;

    // ---- commands ----
    void Cmd_InicioDia_Click();
    void mnIniciodia_Click();
    void Cmd_FimDia_Click();
    void mnfimDia_Click();
    void mnvendaitem_Click();
    void Cmd_MF_Click();
    void mnu_FundodeCaixa_Click();
    void Cmd_X_Click();
    void mnu_Sangria_Click();
    void mnCancCupomAtual_Click();
    void mnCanUltCupom_Click();
    void mnu_Operacoes_Inutilizar_Click();
    void mnAbreGaveta_Click();
    void mnReinicio_Click();
    void mnleituraX_Click();
    void mnu_tef_gerenciador_Click();

    void mnuConsutasCupom_Click();
    void mnuConsutasExtratoProd_Click();
    void mn_Cons_Movimentacao_Click();
    void mnuConsutasNF_Click();
    void mnuConsutasNFCons_Click();
    void Mnu_Consulta_NFS_Click();
    void mnuConsutasProd_Click();
    void mnProdutos_Click();
    void mnu_NF_Cadastro_Click();
    void mnu_NF_Consumidor_Click();
    void mnClientes_Click();
    void mnParam_Click();
    void mnu_Contador_Click();
    void mnu_Sintegra_Click();
    void menu5_Click();
    void Cmd_ChamadoON_Click();
    void Cmd_MenuFiscal_Click();
    // The "Rede" box only shows the network mode: a click puts it back.
    void chkRede_Click();

    // Runs the handler of a control by its objectName; false when the name has none.
    bool executar(const QString& controle);

    // Keys of the console (Qt key codes). True when the key was taken (run or dropped).
    bool Form_KeyDown(int tecla);

    // The one-shot upload after a sale: the change window enables it, 100 ms later it ticks once.
    QTimer Tmp_Baixa_Estoque;
    void Tmp_Baixa_Estoque_Timer();

    // ---- operations of the console that no menu, button or key reaches ----
    void LeituraMemoriaFiscal();
    void MostraParametrosECF();
    void AvancaPapel();
    void AtualizaStatus();
    void InformaOperador();
    void CancelaVendaCartao();
    void MostraReducaoZ();
    void ResolvePendenciaTEF();

private:
    std::function<bool(Contexto&)> leitorStatus() const;
    void PreencheEstados();
    void PreencheCupom();
    bool CupomFechado();
    bool Autorizado(int permissao, const QString& direito);
    QString NomeSupervisorTurno() const;
    void MostraStatusBox(const QString& texto);
    QString RespostaImpressora(const QString& resposta) const;
    void FundoOuSangria(bool fundo);
    // Form2.BD failed: the database error box, then the program ends. Answers false.
    bool BD_Error(const ErroBanco& erro);
    bool ProdutosDaVenda();

    Contexto& m_ctx;
    MenusConsole m_menus;
    // The driver's BlockInput while a receipt prints: this program's windows only.
    BloqueioEntrada m_bloqueioEntrada;
    PainelStatus m_painel;
    bool m_painelLido = false;
    JanelasConsole m_semJanelas;
    JanelasConsole* m_janelas = &m_semJanelas;
};

} // namespace lumivo
