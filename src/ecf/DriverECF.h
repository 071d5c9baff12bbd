#pragma once
// What the fiscal printer driver reaches besides the shared state: the printer libraries loaded
// at run time and the parts of the sale screen it reads. The console owns one for the run and
// hands it over in Contexto::driverECF; the serial port is Contexto::MSComm1.

#include <QString>
#include <functional>

namespace lumivo {

class BibliotecaBematech;
class BibliotecaDaruma;

struct DriverECF {
    // Loaded libraries; null when the library is missing (the calls then answer as a printer
    // that does not answer).
    BibliotecaBematech* bematech = nullptr;
    BibliotecaDaruma* daruma = nullptr;

    // The sale screen (frmVendaItem): whether it is shown, and the text of its subtotal box
    // (txtSubTotal). Unset means hidden.
    std::function<bool()> vendaVisivel;
    std::function<QString()> subTotalVenda;
};

} // namespace lumivo
