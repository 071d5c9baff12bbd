#pragma once
// The change window frmFechaCupom without its widgets: TOTAL, PAGO and TROCO of the receipt just
// closed. While it waits for its key the console's one-shot copy timer runs (its activation
// starts it); any character key closes it and gives the sale screen's code box back.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class VendaItem;

class FechaCupomLogica {
public:
    // Green on black for the totals, white on black for the change; dark blue behind.
    static constexpr int CorTotais = 0x00FF00;
    static constexpr int CorTroco = 0xFFFFFF;
    static constexpr int CorCaixas = 0x000000;
    static constexpr int CorFundo = 0x000080;

    FechaCupomLogica(Contexto& ctx, VendaItem& tela);

    // Closes the window; set by the window, tests read fechado().
    std::function<void()> fechar;
    // The console's one-shot timer Form2.Tmp_Baixa_Estoque (100 ms), which copies the sale to the
    // server in network mode. Unset: no console, nothing is started.
    std::function<void()> Tmp_Baixa_Estoque;
    // The sale screen's clean-up of the receipt just closed. It runs as the window closes, before
    // the code box takes keys again, so what the cashier types next goes into the new sale.
    std::function<void()> limpaVenda;

    QString txtSubTotal() const { return m_total; }
    QString txtPago() const { return m_pago; }
    QString txtTroco() const { return m_troco; }
    bool fechado() const { return m_fechado; }

    void Form_Load();
    // Starts the copy timer, once; a closing key that comes first starts it itself.
    void Form_Activate();
    // A key that produces a character (letters, digits, Space, Enter, Esc) cleans the screen, gives
    // the code box back and closes the window; keys without one (function keys, arrows) reach here
    // empty and do nothing.
    void Form_KeyPress(const QString& texto);

private:
    Contexto& m_ctx;
    VendaItem& m_tela;
    QString m_total, m_pago, m_troco;
    bool m_fechado = false;
    bool m_ativado = false;
};

} // namespace lumivo
