#pragma once
// The payment dialog frmFinalizadora without its widgets: the payment's name, the amount still
// owed proposed, the amount typed like a calculator, card and PIX kept within what is owed, the
// payment handed to the fiscal driver, its lines on the on-screen receipt and, once the driver
// registered it, its entry in PagamentosCupom and the amount paid.
//
// A payment the driver refused records nothing and leaves the dialog open; the driver has shown
// its own message.

#include "base/Dinheiro.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace lumivo {

struct Contexto;
struct LinhaCupom;
class VendaItem;

// What the dialog leaves for the payment key that opened it. It lives with the sale screen and
// is not reset per receipt: an accepted payment sets it, a refusal for a zero amount or a closed
// receipt clears it.
struct EstadoFinalizadora {
    bool FinalizadoraAceita = false;
    // The amount box is re-formatted only after its first key release (the release of the payment
    // key that opened the dialog is not the cashier's typing).
    bool FormataValorFinalizadora = false;
};

// The driver operations the dialog calls, by their names there; tests may put a refusing one in.
struct OperacoesFinalizadora {
    std::function<QVariant(Contexto&)> StatusCupom;
    std::function<QString(Contexto&)> SubTotal;
    std::function<QVariant(Contexto&, const QString& valor, const QString& codigo, bool totaliza)> Finalizadora;

    static OperacoesFinalizadora padrao();
};

class FinalizadoraLogica {
public:
    // The colour that marks the chosen card option (&H00005CFF, orange); the other option takes
    // the system's button-text colour.
    static constexpr int Laranja = 23807;
    static constexpr int CorTextoBotao = -1;
    static constexpr int TamanhoMaximoValor = 13;

    FinalizadoraLogica(Contexto& ctx, VendaItem& tela, EstadoFinalizadora& estado);
    FinalizadoraLogica(const FinalizadoraLogica&) = delete;
    FinalizadoraLogica& operator=(const FinalizadoraLogica&) = delete;

    OperacoesFinalizadora op = OperacoesFinalizadora::padrao();
    // Closes the window; set by the window, tests read fechado().
    std::function<void()> fechar;

    // ---- what the window shows ----
    QString legenda() const { return QStringLiteral("FINALIZADORA"); }
    QString txtTipo() const { return m_nome; }
    QString txtValor() const { return m_valor; }
    bool valorSelecionado() const { return m_selecionado; }
    bool opcoesCartaoVisiveis() const { return m_opcoesVisiveis; }
    int corCredito() const { return m_corCredito; }
    int corDebito() const { return m_corDebito; }
    bool fechado() const { return m_fechado; }

    // ---- events ----
    void Form_Load();
    void Opt_credito_Click();
    void Opt_debito_Click();
    // The window's key preview, with the Windows key code: C and D choose the card option,
    // Enter registers, Esc leaves. True when the key was taken.
    bool Form_KeyDown(int tecla);
    // txtValor: only digits and Backspace get through.
    static bool txtValor_KeyPress(QChar tecla);
    // The text the box holds after an edit (typing over a selection replaces it).
    void txtValor_Mudou(const QString& texto);
    void txtValor_KeyUp();
    // The whole amount selected, as SelecionaTudo does on the focused box.
    void SelecionaTudo() { m_selecionado = true; }
    void txtValor_Seleciona(bool selecionado) { m_selecionado = selecionado; }

    // The amount this payment may register: the amount typed, or what is still owed when the
    // typed amount would pay more than that (then as a plain number, "32,1").
    QString valorLimiteFinalizadora();
    // (number text, decimals, divisor): every "." and "," removed, divided and written with the
    // decimals and digit grouping; empty when it is no number.
    static QString FormatNumero(const QString& numero, int decimais, int divisor);

    // The receipt lines of a payment: the dashes and TOTAL line before the first, then the
    // payment's own line. Two-character currency symbols give 48-character lines.
    static QList<LinhaCupom> LinhasPagamento(const QString& nome, const QString& simbolo, Dinheiro subtotal,
                                             Dinheiro valor, bool primeiro);
    // A plain number: decimal comma, no grouping, no trailing zeros ("32,1", "50").
    static QString NumeroSimples(Dinheiro valor);

private:
    void Enter();
    void nomeia(const QString& nome);
    void fecha();
    // One payment on the screen's receipt and, once the device accepted it, in the sale's running
    // payments.
    void mostraPagamento(const QString& nome, const QString& codigo, Dinheiro valor, const QString& texto,
                         const QString& registrado, bool aceito);
    QString nomeDaForma(const QString& codigo) const;
    bool impressoraFiscal() const;
    bool cupomFechado();

    Contexto& m_ctx;
    VendaItem& m_tela;
    EstadoFinalizadora& m_estado;
    QString m_nome;
    QString m_valor;
    bool m_selecionado = false;
    bool m_opcoesVisiveis = false;
    int m_corCredito = CorTextoBotao;
    int m_corDebito = CorTextoBotao;
    bool m_fechado = false;
};

} // namespace lumivo
