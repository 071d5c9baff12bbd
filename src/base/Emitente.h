#pragma once
// The company record: the one row of the server's Tb_Usuario, loaded into the Emitente* values of
// the shared state in network mode, with its local copy in if.db refreshed for the readers of the
// local file. While the server is away the local copy stands in, and an access control that was
// on at the last start that reached the server stays on. A stand-alone terminal, whose notes and
// fiscal files carry the company, reads it from the local copy.

#include "base/ParametrosRede.h"

namespace lumivo::Funcoes_Genericas {

inline constexpr const char* MensagemSemServidor = "PDV sem comunicação com o Servidor!";
// The box shown without exactly one company row (two lines).
QString TextoUsuarioNaoCadastrado();

// NF-e regime code (CRT, 1 to 4) of the stored regime: its code or its exact name, blanks
// around aside; 3 (normal regime) for anything else.
qint16 CodigoRegime(const QString& regimeTributario);

// Loads the record; the failure of a read or write for the caller's settings error box.
[[nodiscard]] LeituraConfig::Resultado LeEmitente(Contexto& ctx);
// `servidorDisponivel` false: the caller already found the server's database closed; it is not
// tried again (a silent server costs its connect time-out once per load, not once per reader).
[[nodiscard]] LeituraConfig::Resultado LeEmitente(Contexto& ctx, Mod_ICMP::Sonda& sonda,
                                                  std::optional<bool> servidorDisponivel = {});

// Writes the non-empty company values into the local Tb_Usuario (one row, added when missing),
// in one transaction. `conAcesso`: the server's access-control setting to keep for the days the
// server is away, when it was just read.
[[nodiscard]] LeituraConfig::Resultado GravaEmitenteLocal(Contexto& ctx, std::optional<int> conAcesso = {});

} // namespace lumivo::Funcoes_Genericas
