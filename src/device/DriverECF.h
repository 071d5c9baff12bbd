#pragma once
// What the fiscal printer driver reaches besides the shared state: the printer libraries loaded
// at run time and the parts of the sale screen it reads. The console owns one for the run and
// hands it over in Contexto::driverECF; the serial port is Contexto::MSComm1.

#include <QString>
#include <functional>
#include <memory>

namespace lumivo {

class BibliotecaBematech;
class BibliotecaDaruma;
class BalancaPesadora;

struct DriverECF {
    // Loaded libraries; null when the library is missing (the calls then answer as a printer
    // that does not answer).
    BibliotecaBematech* bematech = nullptr;
    BibliotecaDaruma* daruma = nullptr;

    // The sale screen (frmVendaItem): whether it is shown, and the text of its subtotal box
    // (txtSubTotal). Unset means hidden.
    std::function<bool()> vendaVisivel;
    std::function<QString()> subTotalVenda;
    // Its network box (Txt_Rede), where the copy of the sales shows "ON-LINE" or "OFF-LINE"; and
    // the console's one-shot copy timer (Form2.Tmp_Baixa_Estoque) stopped, since a copy that
    // reached the server leaves a pending timer run nothing to do. Unset: nothing is shown, no
    // timer is stopped.
    std::function<void(const QString&)> Txt_Rede;
    std::function<void()> Tmp_Baixa_Estoque_Para;

    // The payment dialog's frmFinalizadora.valorLimiteFinalizadora: the amount an NFC-e payment
    // registers (the typed amount, or what is left of the subtotal). Unset: the driver applies
    // the same rule to the amount it was given.
    std::function<QString()> valorLimiteFinalizadora;

    // Hand-offs to the card-payment client on the fiscal printers: the network choice window
    // Frm_Tipo_Tef shown modally (it writes the card request), the cheque consultation request
    // Tef.Solicita_CHQ, and enabling the sale screen's card-answer timer frmVendaItem.Tmp_Tef.
    // Unset: nothing is started.
    std::function<void()> Frm_Tipo_Tef;
    std::function<void()> Solicita_CHQ;
    std::function<void()> Tmp_Tef;
    // The console (Form2) as the day and report operations reach it: its status box shown
    // (AguardeOn); the window itself disabled or enabled; the five menus and two buttons that a
    // management report locks (true locks, false gives back what they were). Unset: no console.
    std::function<void()> AguardeOn;
    std::function<void(bool)> habilitaConsole;
    std::function<void(bool)> travaMenusConsole;
    // The program's own windows refuse keyboard and mouse while true (the system's BlockInput,
    // kept to this program). Unset: nothing is blocked.
    std::function<void(bool)> BlockInput;

    // The sale front end's Funcoes_Genericas.ImprimeCupomAdicional: the establishment copy printed
    // after an NFC-e closes when CupomAdicional is 1. Unset: nothing is printed.
    std::function<void()> ImprimeCupomAdicional;

    // The weighing scale (Funcoes_Genericas::LePesoBalanca): its own port and state, made at the
    // first reading; the sale screen's quantity box that takes the weight and its wait banner,
    // which some failed readings drop. Unset: the weight goes nowhere.
    std::shared_ptr<BalancaPesadora> balanca;
    std::function<void(const QString&)> txtQuantidade;
    std::function<void()> AguardeOff;
};

} // namespace lumivo
