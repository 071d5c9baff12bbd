#pragma once
// The fiscal-device registration (Frm_Instala) without its widgets: the terminal's Tb_ECF row
// from the set-up values and the printer's own answers, its payment forms and tax rates as
// PARAMETROS rows and the server address, all in one transaction on the local file; then the
// copy of the device row to the server, the "ECF Liberado" box and the end of the program.

#include "base/Contexto.h"

#include <QString>
#include <array>
#include <functional>

namespace lumivo {

class RegistroECF {
public:
    enum class Resultado {
        JaCadastrado, // a device row was there: nothing written, no box
        Registrado,   // rows written, box shown, program ended (when `encerrar` returns)
        Falhou        // the local file refused a write: nothing kept, error box shown
    };

    // What the window shows while the job runs.
    struct Vista {
        std::function<void(const QString&)> fase;    // Lbl_Txt
        std::function<void(const QString&)> aguarde; // Lbl_Aguarde
        std::function<void(double)> barra;           // ProgressBar1, 0 to 100
        std::function<void()> MostraAguarde;         // labels visible, pending events run
    };

    explicit RegistroECF(Contexto& ctx);

    Resultado Form_Activate();

    Vista vista;
    // Ends the program at once. Unset: std::exit.
    std::function<void()> encerrar;

    // "T17,00": type letter and the rate as "#00.00" with the decimal comma; empty when the slot
    // has no rate. `tecnologia` says how the printer layer gave the rate text.
    static QString ValorAliquota(const QString& tecnologia, const QString& tipo, const QString& taxa);
    // Whether a payment-form slot holds a name (not empty, not the unprogrammed filler).
    static bool FormaProgramada(const QString& nome);

private:
    void leDispositivo();
    bool grava(bool formas, bool aliquotas);
    void barra(double v);
    void fase(const QString& texto);

    Contexto& m_ctx;
    double m_barra = 0;
};

namespace Comandos_Impressora {
// The tax-rate slots for the registration: the driver's reading when it answers "OK"; otherwise
// read here from the printer library (BEMATECH, DARUMA) or the pseudo-device's fixed rates
// (NFC-e). True when ValoresAliquotasECF and TiposAliquotasECF hold a fresh reading.
bool AliquotasRegistro(Contexto& ctx);
} // namespace Comandos_Impressora

} // namespace lumivo
