#pragma once
// Frm_Finalizadora_DAV's logic: the sale on screen finished as a pre-sale order (F9). It shows the
// order's subtotal, discount and total, takes the payment form (F1 to F4, F6), the amount paid
// with its change, the seller and the identification; OK checks the amounts, has the order
// recorded and printed, clears the pre-sale state and leaves the sale screen ready for a new
// sale. "Fechar" changes nothing. The window only mirrors these fields.

#include "dav/GravacaoDAV.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
class TelaVendaDAV;

inline const QString VendedorNaoIdentificado = QStringLiteral("NÃO IDENTIFICADO");

class FinalizacaoDAV {
public:
    FinalizacaoDAV(Contexto& ctx, TelaVendaDAV& tela);

    // Form.Load: totals from the sale screen, the seller list, the identification of an order
    // being billed.
    void Form_Load();
    // Form.KeyUp, with the Windows key code: F1 to F4 and F6 choose the payment form. True when
    // the form changed (the focus goes to the amount box).
    bool Form_KeyUp(int tecla);
    // The five payment labels clicked, by the key they stand for.
    bool Label_Click(int tecla) { return Form_KeyUp(tecla); }

    // Txt_ValorPago: the box selects its whole text on focus; a digit fills the amount from the
    // right, Backspace takes the last digit off; any other key is dropped. The change follows.
    void Txt_ValorPago_GotFocus() { m_valorSelecionado = true; }
    void Txt_ValorPago_Tecla(QChar tecla);
    // Txt_Identificacao as typed, in capitals.
    void Txt_Identificacao_Change(const QString& texto) { Txt_Identificacao = texto.toUpper(); }
    // The seller chosen from the list (typed text is not taken).
    void Cmb_Vendedor_Click(const QString& nome);

    // OK: true when the order was recorded and the window closes; false when it stays (a
    // refusal or a failed recording, with every field kept).
    bool Cmd_Ok_Click();
    void LimpaDAV();

    // Records and prints the order (dav/ui's FinalizaDAV): the order, or nothing after the
    // cashier was told why.
    std::function<std::optional<PedidoDAV>(Contexto&, const DialogoDAV&)> FinalizaDAV;

    QString Lbl_SubTotal = QStringLiteral("0,00");
    QString Lbl_Desconto = QStringLiteral("0,00");
    QString Lbl_Total = QStringLiteral("0,00");
    QString Lbl_FormaPagamento = QStringLiteral("DINHEIRO");
    QString Txt_ValorPago = QStringLiteral("0,00");
    QString Lbl_Troco = QStringLiteral("0,00");
    QString Txt_Identificacao;
    QString Cmb_Vendedor = VendedorNaoIdentificado;
    QStringList Cmb_Vendedor_Lista{VendedorNaoIdentificado};
    bool Cmb_Vendedor_Habilitado = true;
    bool Cmd_OK_Habilitado = true;
    bool valorSelecionado() const { return m_valorSelecionado; }

private:
    void CarregaVendedores();
    void calculaTroco();

    Contexto& m_ctx;
    TelaVendaDAV& m_tela;
    bool m_valorSelecionado = true;
};

} // namespace lumivo
