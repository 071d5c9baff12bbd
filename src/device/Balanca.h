#pragma once
// The weighing scale: the weight read into the sale screen's quantity box by one of three roads,
// chosen by the configured model: the Bematech printer library (models up to 4), the scale
// library P05.DLL (5) or a serial scale answering a request character (6). The scale has its
// own port and its own serial port object: a reading never touches the printer's port setting
// or its serial control.

#include "device/BibliotecaECF.h"
#include "device/PortaSerial.h"

#include <QString>
#include <memory>

namespace lumivo {

struct Ambiente;
struct Contexto;

// P05.DLL: opens the scale's port, reads the weight into a 5-character buffer, closes the port.
class BibliotecaP05 : public BibliotecaECF {
public:
    static constexpr const char* kNomeWindows = "P05.DLL";
    explicit BibliotecaP05(const Ambiente& amb);

    using FnAbrePorta = int(int, int, int, int);
    using FnPegaPeso = int(int, char*, const char*);
    using FnFechaPorta = int();
    FnAbrePorta* AbrePorta = nullptr;
    FnPegaPeso* PegaPeso = nullptr;
    FnFechaPorta* FechaPortaP05 = nullptr;

private:
    void limparFuncoes() override;
};

// What a terminal keeps for its scale between readings: its serial port (left connected after a
// good serial reading), the last reply and the resends of the reading in progress.
class BalancaPesadora {
public:
    explicit BalancaPesadora(const Ambiente& amb);

    PortaSerial porta;
    QString RespostaBalanca;
    int TentativasBalanca = 0;
    // How long one request waits for the scale's reply, in milliseconds: lumivo.ini [BALANCA]
    // Espera, else EsperaPadraoMs. A silent scale costs five such waits.
    int esperaMs;
    static constexpr int EsperaPadraoMs = 500;
    // The folders P05.DLL is loaded from and where the device of a port number is configured.
    QString pastaPlataforma, pastaPrograma, raizWindows;
};

namespace Funcoes_Genericas {

// Reads the weight and writes it, in kilograms with three decimals, into the sale screen's
// quantity box (DriverECF::txtQuantidade), or shows why it could not.
void LePesoBalanca(Contexto& ctx);
// Connects the scale's own port at 9600 8N1; RetornoECF 0 when connected, 1 after the message.
void AbrePortaBalanca(Contexto& ctx, const QString& porta);
void FechaPortaBalanca(Contexto& ctx);
// Sends EOT and waits for the reply into RespostaBalanca (trimmed), resending up to three times
// while the scale stays silent.
void LeRespostaBalanca(Contexto& ctx);
// The terminal's scale, made at the first use; null without a driver.
BalancaPesadora* Balanca(Contexto& ctx);

} // namespace Funcoes_Genericas
} // namespace lumivo
