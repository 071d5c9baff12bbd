#pragma once
// The four adjustment dialogs without their widgets: a discount or a surcharge on the receipt's
// subtotal (frmDescontoSubTotal, frmAcrescimoSubTotal, opened by the sale keys) or on the last
// item sold (frmDescontoItem, frmAcrescimoItem, ready for a caller). The figure is typed like a
// calculator, as money or as a percentage; the new total follows each key; the confirmation
// checks the limits, hands the driver the kind, the amount and, for a percentage discount, its
// money value, and only after the driver said "OK" changes the sale screen and its state.
//
// A refusal (a check or the driver) shows its message and leaves the dialog open with nothing
// changed; Esc leaves with nothing changed.

#include "base/Dinheiro.h"
#include "base/ResultadoOperacao.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
class VendaItem;

enum class TipoAjuste { DescontoSubTotal, AcrescimoSubTotal, DescontoItem, AcrescimoItem };

// The driver operations the dialogs call, by their names there; tests may put refusing ones in.
struct OperacoesAjuste {
    std::function<QVariant(Contexto&)> StatusCupom;
    std::function<QString(Contexto&)> SubTotal;
    // (amount, kind 0 money / 1 percentage, money value of a percentage)
    std::function<QString(Contexto&, const QString&, int, const QString&)> DescontoSubTotal;
    std::function<QString(Contexto&, const QString&, int)> AcrescimoSubTotal;
    std::function<QString(Contexto&, const QString&, int)> DescontoItem;
    std::function<QString(Contexto&, const QString&, int)> AcrescimoItem;
    // The NFC-e spreading of the subtotal discount over the items.
    std::function<ResultadoOperacao(Contexto&)> Rateia_Desconto_SubTotal;
    // The NFC-e spreading of the subtotal increase over the items.
    std::function<ResultadoOperacao(Contexto&)> Rateia_Acrescimo_SubTotal;

    static OperacoesAjuste padrao();
};

class AjusteLogica {
public:
    // Colours (VB 0x00BBGGRR) of the figure box and of the total.
    static constexpr int Verde = 0x008000;
    static constexpr int Vermelho = 0x0000FF;
    static constexpr int VermelhoEscuro = 0x000080;
    static constexpr int Azul = 0xFF0000;
    // Digits a figure may hold: beyond them a digit key does nothing.
    static constexpr int DigitosMaximos = 13;

    AjusteLogica(Contexto& ctx, VendaItem& tela, TipoAjuste tipo);
    AjusteLogica(const AjusteLogica&) = delete;
    AjusteLogica& operator=(const AjusteLogica&) = delete;

    OperacoesAjuste op = OperacoesAjuste::padrao();
    // Closes the window; set by the window, tests read fechado().
    std::function<void()> fechar;

    TipoAjuste tipo() const { return m_tipo; }
    bool desconto() const;
    bool noItem() const;

    // ---- what the window shows ----
    QString nomeJanela() const;    // "frmDescontoSubTotal" ...
    QString legenda() const;       // the caption
    QString legendaTipo() const;   // "TIPO DO DESCONTO:" / "TIPO DO ACRÉSCIMO:"
    QString legendaFigura() const; // "Desconto(-)" / "Acréscimo(+)"
    QString legendaBase() const;   // "Valor da Compra" / "Valor do Item"
    QString nomeFigura() const;    // "txtDesconto" / "txtAcrescimo"
    int corFigura() const;
    bool percentual() const { return m_percentual; }
    QString txtFigura() const { return m_figura; }
    // The whole figure selected (after the focus came to it); otherwise the caret is at its end.
    bool figuraSelecionada() const { return m_selecionada; }
    QString txtSubTotal() const { return m_subTotal; }
    QString txtTotal() const { return m_total; }
    QString Label5() const { return m_moeda; }
    QString Label6() const { return m_percentual ? QStringLiteral("(%)") : m_moeda; }
    QString Label7() const { return m_moeda; }
    bool fechado() const { return m_fechado; }

    // ---- events ----
    void Form_Load();
    void optValor_Click();
    void optPercent_Click();
    void txtFigura_GotFocus() { m_selecionada = true; }
    // A key typed into the figure box (`haSelecao`: some of its text is selected). True when the
    // box is to take the key itself; false when it was handled here or dropped.
    bool txtFigura_KeyPress(QChar tecla, bool haSelecao);
    // The box's text after an edit it made itself (Backspace, a letter in the item dialogs).
    void txtFigura_Change(const QString& texto);
    // The figure box holds a number.
    bool valida() const;
    void Command1_Click();
    void Esc();

    // ---- the arithmetic, for tests and the window alike ----
    // The total after the figure on `base`; the base itself when the figure is no number.
    static Dinheiro Total(TipoAjuste tipo, Dinheiro base, const QString& figura, bool percentual);
    // The adjustment line of the on-screen receipt (42 characters) for `diferenca`, which is
    // total - base on the subtotal and the absolute difference on an item.
    static QString LinhaAjuste(TipoAjuste tipo, bool percentual, const QString& figura, Dinheiro diferenca);
    // The digit typed: the figure's digits (none when selected) with it, over 100, two decimals.
    static std::optional<QString> Calculadora(const QString& figura, bool selecionada, QChar digito);

private:
    void calcula();
    void recusa(const QString& texto, const QString& titulo);
    // The amount the driver gets: the figure, or (NCR, percentage) the money value; two
    // decimals, halves to the even cent, written as a plain number.
    QString valorEnviado(Dinheiro base, Dinheiro total) const;
    void confirmaSubTotal(Dinheiro base, Dinheiro total);
    void confirmaItem(Dinheiro base, Dinheiro total);
    void fecha();

    Contexto& m_ctx;
    VendaItem& m_tela;
    TipoAjuste m_tipo;
    bool m_percentual = false;
    QString m_figura = QStringLiteral("0");
    bool m_selecionada = false;
    QString m_subTotal;
    QString m_total;
    QString m_moeda;
    bool m_fechado = false;
};

} // namespace lumivo
