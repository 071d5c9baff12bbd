#pragma once
// The sale screen's key handler (frmVendaItem.Form.KeyDown): one entry for every cashier action
// of a sale, with Windows key codes (the window maps Qt's keys to them, codigoTecla below). It
// tests the keys in a fixed order, drops them while a card receipt prints or the wait banner
// shows, runs the short actions itself and the payment keys with the close of the receipt
// (TeclasVendaFechamento.cpp), and ends most keys with the common ending.
//
// The windows and routines of other roads are calls of JanelasTeclas and RotinasTeclas; each
// does nothing until its road is built.

#include "sale/Finalizadora.h"

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class VendaItem;
class FechaCupomLogica;
class CancelamentosVenda;

// The modal windows the keys show. Unset: the window closes at once, as left with its exit.
struct JanelasTeclas {
    std::function<void(FinalizadoraLogica&)> frmFinalizadora; // loaded; returns when it closes
    std::function<void(FechaCupomLogica&)> frmFechaCupom;     // loaded; returns when it closes
    // Frm_Login as the authorisation of `direito` ("bCancelamento", "bDesconto"): the staff
    // cursor re-read and filtered on the right; AutorizacaoConcedida 1 only when a holder of the
    // right gave the password.
    std::function<void(const QString& direito)> Frm_Login;
    std::function<void()> frmMostraProdutos, frmMostraClientes, Frm_Cliente_Temporario, frmAcrescimoSubTotal,
        frmDescontoSubTotal, Frm_Consultas_NFCe, Frm_NFCeStatus, Frm_Consulta_Pedido, Frm_Finalizadora_DAV;
};

// Routines of the other sale roads and of the devices, by their names there.
struct RotinasTeclas {
    std::function<void()> Enter;                 // the item road
    // The cancellation keys: false when the key stopped (no common ending).
    std::function<bool()> CancelaItemAnterior;    // E
    std::function<bool()> CancelaItemSelecionado; // I
    std::function<bool()> CancelaUltimoCupom;     // U (Yanco)
    std::function<bool()> CancelaVenda;           // C
    std::function<void()> LePesoBalanca;         // B, at the common ending
    std::function<void()> Aplica_Preco_Atacado;  // F in NFC-e mode
    std::function<void()> BaixaPreVenda;         // after the close of a billed pre-sale order
    std::function<void()> ImprimeCupomAdicional; // the establishment copy
    std::function<void()> Tmp_Baixa_Estoque;    // the console's one-shot copy timer
    // Device operations; tests may refuse them.
    std::function<QString(Contexto&)> FechaCupom;
    std::function<QString(Contexto&)> AbreGaveta;
    std::function<void(Contexto&)> Abre_Gaveta; // the non-fiscal printer's drawer (key G)

    static RotinasTeclas padrao();
};

// Windows virtual-key codes the handler compares with (the shared Tecla* variables hold most).
namespace CodigosTecla {
inline constexpr int Enter = 13, Esc = 27, Espaco = 32, Acima = 38, Abaixo = 40;
inline constexpr int F1 = 112, F4 = 115, F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122;
inline constexpr int Mais = 107, Menos = 109;
inline constexpr int Shift = 1, Ctrl = 2, Alt = 4;
} // namespace CodigosTecla

// Qt's key (with the numeric-pad flag) as the Windows key code the handler knows; 0 for a key it
// has no code for.
int codigoTecla(int teclaQt, bool tecladoNumerico);

class TeclasVenda {
public:
    TeclasVenda(Contexto& ctx, VendaItem& tela);
    TeclasVenda(const TeclasVenda&) = delete;
    TeclasVenda& operator=(const TeclasVenda&) = delete;

    JanelasTeclas janelas;
    RotinasTeclas rotinas = RotinasTeclas::padrao();
    EstadoFinalizadora& finalizadora() { return m_finalizadora; }

    // Form.KeyDown: `tecla` becomes 0 when the key is consumed (it does not reach the focused
    // box); `shift` is 1 Shift, 2 Ctrl, 4 Alt.
    void Form_KeyDown(int& tecla, int shift);
    // The ending most keys share: banner off, code box enabled and focused; then the scale when
    // the key is still B.
    void FinalComum(int tecla);

    // The payment keys F1 to F6 (F4 only without a modifier); then the close when paid.
    void TeclaPagamento(int& tecla, int shift);
    // The close of the paid receipt and what follows it: false when it stopped on a refusal.
    bool FechaVenda();

    // Sells a fixed list of products as if typed (code and quantity into their boxes, lookup,
    // registration); `MostraProduto` and `RegistraItem` are the item road's.
    struct RoteiroItem {
        int codigo;
        int quantidade;
    };
    static const QList<RoteiroItem>& Roteiro(int numero); // 1 to 4
    std::function<bool(QString& codigo)> MostraProduto;
    std::function<QString()> RegistraItem;
    void RoteiroTeste(int numero);
    void RoteiroTeste1() { RoteiroTeste(1); }
    void RoteiroTeste2() { RoteiroTeste(2); }
    void RoteiroTeste3() { RoteiroTeste(3); }
    void RoteiroTeste4() { RoteiroTeste(4); }
    // The sale screen's Venda_Pedido: the pre-sale order item in the shared state onto the
    // receipt through the same road.
    void Venda_Pedido();

private:
    bool autoriza(const QString& direito, bool zeraAntes);
    CancelamentosVenda cancelamentos();
    // The cancellation keys consume themselves first; a routine that stopped skips the ending.
    void teclaCancelamento(int& tecla, const std::function<bool()>& rotina);
    void teclaF();
    // False when the receipt already started refuses a customer.
    bool teclaEspaco(int shift);
    void move(int passo);
    void caixaSimples(const QString& texto);
    void caixaCritica(const QString& texto);
    bool subTotalZero() const;

    Contexto& m_ctx;
    VendaItem& m_tela;
    EstadoFinalizadora m_finalizadora;
};

namespace Funcoes_Genericas {
// The hook after a receipt was closed or cancelled; nothing to do on this terminal.
void PosFechamentoCupom(Contexto& ctx);
} // namespace Funcoes_Genericas

} // namespace lumivo
