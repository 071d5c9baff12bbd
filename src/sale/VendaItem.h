#pragma once
// The sale screen's logic (frmVendaItem), apart from its widgets. It holds what the window
// shows (the controls as data, the on-screen receipt, the window's place and colour) and runs
// the screen's routines on it: load, activation, exit, the product source, the customer block,
// the receipt lines, the entry boxes, the clock, the wait banner and the layouts. The window
// draws this object and forwards its events here; tests drive it directly.
//
// The sale roads build on it from their own files: the item road, the sale keys and the payment
// dialogs each get this object and use its public routines, so none of them lives here.

#include "sale/ControlesVenda.h"
#include "sale/CupomTela.h"
#include "sale/LayoutVenda.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
struct ErroBanco;

// The windows the sale screen reaches. Each call is named after what it reaches; the window part
// overrides them, tests record them. Modal windows return when they close.
class JanelasVenda {
public:
    virtual ~JanelasVenda() = default;
    // The key help window frmAjuda.
    virtual void frmAjuda() {}
    // The colour dialog DlgCores, starting at `atual` (0xRRGGBB); nullopt when cancelled.
    virtual std::optional<int> DlgCores(int atual) {
        (void)atual;
        return std::nullopt;
    }
    // The console after the sale screen's exit: its button btAtualizaSistema and the window
    // itself enabled again.
    virtual void HabilitaConsole() {}
    // A shared cursor failed: the database error box (Part of the cursors' own handling).
    virtual void BD_Error(const ErroBanco& erro) { (void)erro; }
};

// Routines of other subsystems the load and the product source run, by their names there. Each
// starts as the real routine; tests put their own in.
struct OperacoesVenda {
    std::function<bool(Contexto&)> ConectaBancos;
    std::function<void(Contexto&)> VerificaServidor;
    // Hands the NFC-e component its nfceconfig.ini. The component loads it itself until it
    // takes a configuration from outside, so the default does nothing.
    std::function<void(Contexto&)> Carrega_Config_Componente;

    static OperacoesVenda padrao();
};

// The receipt cursors' data timers: the clock runs at design, the card-payment polls do not.
struct TimersVenda {
    bool tmrTempo = true;
    bool Tmp_Tef = false;
    bool Tmp_Checa_Retorno = false;
    bool Tmp_Gerenciador = false;
};

class VendaItem {
public:
    explicit VendaItem(Contexto& ctx);
    VendaItem(const VendaItem&) = delete;
    VendaItem& operator=(const VendaItem&) = delete;

    OperacoesVenda op = OperacoesVenda::padrao();
    JanelasVenda& janelas() { return *m_janelas; }
    void definirJanelas(JanelasVenda* j) { m_janelas = j ? j : &m_semJanelas; }
    // The screen the layouts scale to; the window reads it from its screen, tests inject it.
    MetricaTela& metrica() { return m_layout.metrica; }

    // ---- what the window shows ----
    const QList<ControleVenda>& controles() const { return m_controles; }
    const ControleVenda& controle(const QString& nome) const;
    const JanelaVenda& janela() const { return m_janela; }
    const QList<LinhaCupom>& lstCupom() const { return m_lstCupom; }
    int lstCupomSelecionada() const { return m_lstSelecionada; }
    QString legenda() const { return m_legenda; }
    int corFundo() const { return m_corFundo; } // CorSistema until the cashier picks one
    const TimersVenda& timers() const { return m_timers; }
    bool visivel() const { return m_visivel; }
    bool carregado() const { return m_carregado; }
    const QList<GeometriaControle>& GeometriaControles() const { return m_layout.GeometriaControles; }

    // Called with a control's name after it changed ("lstCupom" for the list, "" for the
    // window itself: place, caption, colour, visibility).
    std::function<void(const QString&)> aoMudar;

    QString texto(const QString& nome) const { return controle(nome).texto; }
    // Writes a box as a routine does; the box's change rule runs (item total, subtotal, and the
    // item total again after the quantity or price).
    void definirTexto(const QString& nome, const QString& texto);
    void definirVisivel(const QString& nome, bool visivel);
    void definirCorFrente(const QString& nome, int cor);
    void definirHabilitado(const QString& nome, bool habilitado);

    // ---- window events ----
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    // The window was shown (modally) or hidden by the window part.
    void definirVisivel(bool visivel);
    void Command1_Click();
    void Command2_Click();
    void Cmd_Cores_Click();
    void btAtualiza_Click();
    void lstCupom_Scroll();
    // The cashier selected a line of the list (-1: none); the list already shows it.
    void lstCupom_Click(int indice);

    // The start-up's company header (lbEmpresa, lbEndereco1/2, lbFone) and status boxes.
    void CabecalhoEmpresa(const QString& empresa, const QString& endereco1, const QString& endereco2,
                          const QString& fone, const QString& loja, const QString& caixa);
    void DesativaTimersTef();
    // One card-payment timer ("Tmp_Tef", "Tmp_Checa_Retorno", "Tmp_Gerenciador") switched by the
    // TEF client; the window's QTimer follows.
    void DefineTimerTef(const QString& nome, bool ligado);

    // ---- customer block ----
    void MostraCli(int flag);

    // ---- on-screen receipt ----
    // Codes of a pre-sale order's items that did not reach this receipt (not found or refused)
    // and the order they belong to; the clearing forgets them.
    struct ItensForaPedido {
        double pedido = 0;
        QStringList codigos;
    };
    ItensForaPedido ForaPedido;
    void IniciaCupomTela();
    void AdicionaItemCupomTela(const CupomTela::ItemCodificado& item);
    void LimpaTela();
    // Lines the payment and discount dialogs append in the receipt's grid; the last is selected.
    void AdicionaLinhasCupom(const QList<LinhaCupom>& linhas);
    // Selects a line of the receipt (-1: none).
    void SelecionaLinhaCupom(int indice);

    // ---- entry boxes, clock, wait banner ----
    // The code box's key filter: false drops the key; an accepted key may come back in upper case.
    bool txtCodigo_KeyPress(QChar& tecla);
    bool txtQuantidade_KeyPress(QChar) { return false; }
    void CalculaTotalItem();
    void tmrTempo_Timer(const QDateTime& agora);
    void AguardeOn(const QString& texto = {});
    void AguardeOff();
    bool aguardeVisivel() const { return controle(QStringLiteral("txtAguarde")).visivel; }
    // Where the window puts the keyboard focus next (the code box after the multiplier).
    std::function<void(const QString&)> focar;

    // ---- layouts ----
    void scannerControles();
    void AjusteTela();
    qint16 IndiceControle(const QString& nome) const { return m_layout.IndiceControle(nome); }
    void TelaPadrao();
    void TelaInvertida();
    void TelaModelo11();
    void TelaModelo12();
    void AjustaResolucao();

private:
    ControleVenda& editavel(const QString& nome);
    void mudou(const QString& nome);
    void regraTexto(const QString& nome);
    void telaMudou();
    void deixaEventos();
    void gravaTelaVenda(int modelo);
    void atualizaProdutos();

    Contexto& m_ctx;
    QList<ControleVenda> m_controles = ControlesVendaDesenho();
    JanelaVenda m_janela;
    LayoutVenda m_layout{m_controles, m_janela};
    QList<LinhaCupom> m_lstCupom;
    int m_lstSelecionada = -1;
    QString m_legenda = QStringLiteral("Vendas");
    int m_corFundo = CorSistema;
    TimersVenda m_timers;
    bool m_visivel = false;
    bool m_carregado = false;
    JanelasVenda m_semJanelas;
    JanelasVenda* m_janelas = &m_semJanelas;
};

} // namespace lumivo
