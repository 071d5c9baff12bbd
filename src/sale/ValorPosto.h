#pragma once
// The fuel dialog frmValorPosto ("Valor"): unit price, quantity and value of one item, linked so
// that typing the quantity or the price gives the value and typing the value gives the quantity.
// "&Vender" hands the quantity and the price to the sale screen's boxes; "&Fechar" empties them,
// which tells the item road to drop the item. The window is a shell over this object.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class VendaItem;

class ValorPosto {
public:
    ValorPosto(Contexto& ctx, VendaItem& tela);

    // The boxes: product name, unit price (two decimals), quantity (three), value (two).
    QString lbProduto, Txt_Unitario, Txt_Quantidade, txtValor;
    // Where the dialog sits on the screen, in twips; the value box takes the focus first.
    static constexpr int EsquerdaTwips = 230;
    static constexpr int TopoTwips = 2410;

    void Form_Load();
    // Every box takes digits and Backspace only.
    static bool KeyPress(QChar tecla);
    // A key released in a box with its text now: the calculator entry, then the value or the
    // quantity recomputed. Names: "Txt_Unitario", "Txt_Quantidade", "txtValor".
    void KeyUp(const QString& caixa, const QString& texto);
    void Cmd_Ok_Click();
    void Cmd_Sair_Click();

    // Called when a box changed (its name) and when the dialog closes.
    std::function<void(const QString&)> aoMudar;
    std::function<void()> fechar;
    bool fechado() const { return m_fechado; }

private:
    void definir(const QString& caixa, const QString& texto);
    void calculaValor();
    void calculaQuantidade();
    void fecha();

    Contexto& m_ctx;
    VendaItem& m_tela;
    bool m_fechado = false;
};

} // namespace lumivo
