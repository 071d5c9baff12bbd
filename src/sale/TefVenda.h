#pragma once
// The sale screen's side of the card-payment client. The three TEF timers live in the screen's
// model (VendaItem's timers, which the window's QTimers follow) and are switched here by the TEF
// routines; the ticks run the client's handlers. It also gives the receipt printing the screen's
// banner, buttons, receipt reset and customer lines, and the payment operation its hand-offs:
// the network choice for "05", the cheque request and the answer timer for "07".

#include "tef/Tef.h"

#include <functional>

namespace lumivo {

struct Contexto;
class TipoTef;
class VendaItem;

class TefVenda {
public:
    // Installs itself in the context and the fiscal driver; the destructor takes it out.
    TefVenda(Contexto& ctx, VendaItem& tela);
    ~TefVenda();
    TefVenda(const TefVenda&) = delete;
    TefVenda& operator=(const TefVenda&) = delete;

    // The timers' ticks (frmVendaItem.Tmp_Tef.Timer, Tmp_Checa_Retorno.Timer, Tmp_Gerenciador.Timer).
    void Tmp_Tef_Timer();
    void Tmp_Checa_Retorno_Timer();
    void Tmp_Gerenciador_Timer();

    // The network choice: its logic loaded and handed to the window, which runs it modally.
    void MostraFrm_Tipo_Tef();
    std::function<void(TipoTef&)> Frm_Tipo_Tef;

private:
    Contexto& m_ctx;
    VendaItem& m_tela;
    TemporizadoresTef m_temporizadores;
    TelaVendaTef m_telaTef;
};

} // namespace lumivo
