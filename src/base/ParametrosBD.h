#pragma once
// The terminal's own settings, read from the local file at every connect step: the fiscal-device
// row (Tb_ECF), the PARAMETROS rows and the sale-screen layout (Tb_ConVendas). On the way the
// read completes the FORMAP5 and FORMAP6 rows older files lack, renames an old FORMAP4 text and
// builds the server connection from the server address and the server settings.

#include "base/Contexto.h"

#include <functional>

namespace lumivo::Funcoes_Genericas {

// Reads Tb_ECF, PARAMETROS and Tb_ConVendas through Form2.Ado_Parametros. Always true: a failure
// shows the settings error box, leaves the later values as they were and the start goes on.
bool LeParametrosBD(Contexto& ctx);

// One ALIQUOTAk row (`slot` 1 to 16) into TipoAliquota and ValorAliquota, as the read above takes
// it: the type letter, then the rate as the system writes a number ("T18,00" gives "18", "S4,50"
// gives "4,5"); a blank value empties the type and keeps the rate. False, changing nothing, when
// the rate is not a number.
[[nodiscard]] bool LeAliquota(EstadoGlobal& g, int slot, const QString& valor);

// Shows the fiscal-device registration window (Frm_Instala) modally.
void MostraInstalacao(Contexto& ctx);

// The first-run windows belong to the window layer, which registers them here; until then the
// first run shows nothing and the read goes on. Tests replace them to see them called.
struct JanelasPrimeiraExecucao {
    std::function<void(Contexto&)> Frm_PortaCOM;
    std::function<void(Contexto&)> Frm_Instala;
};
JanelasPrimeiraExecucao& janelasPrimeiraExecucao();

// Server settings beside the address: database name, port, connect time-out and TLS mode live in
// the data folder's lumivo.ini, section SERVIDOR; the login and its password in the secret store.
inline constexpr const char* SecaoServidor = "SERVIDOR";
inline constexpr const char* SegredoUsuarioServidor = "UsuarioServidor";
inline constexpr const char* SegredoSenhaServidor = "SenhaServidor";
inline constexpr const char* BancoServidorPadrao = "Morv";

// The server connection for an address, from the settings above; a bad port or time-out in the
// file falls back to its default.
ServidorConfig MontaServidor(Contexto& ctx, const QString& ip);
// Whether a connection is worth trying: an address, a database and a login (none is built in).
bool ServidorConfigurado(const ServidorConfig& s);

// The folder of the data-folder copy: PathDados, mapped as the system's Windows paths are; an
// empty PathDados is the root of the drive ("\if.mdb").
QString PastaDadosMapeada(const Contexto& ctx);

} // namespace lumivo::Funcoes_Genericas
