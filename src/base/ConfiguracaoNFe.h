#pragma once
// The store's NF-e settings (server Tb_Configuracao_NFe, copied into the local
// Tb_Configuracao_NFCe) and the terminal's NFC-e settings (local Tb_Configuracao_NFCe). The CSC,
// the certificate PIN and the e-mail password are sealed by the secret store in the local file;
// the shared state holds them in memory only.

#include "base/ParametrosRede.h"

namespace lumivo::Funcoes_Genericas {

inline constexpr const char* FusoHorarioPadrao = "-03:00";
inline constexpr const char* NomeNfceConfig = "nfceconfig.ini";

// The time zone fitted to exactly six characters.
QString AjustaFusoHorario(const QString& fuso);

// Reads the server row into the shared state, writes the Ambiente key of nfceconfig.ini and
// refreshes the local copy. A server that is away (`servidorDisponivel` false, or found so when
// not given) leaves the local copy in charge instead.
[[nodiscard]] LeituraConfig::Resultado LeConfiguracaoNFe(Contexto& ctx,
                                                         std::optional<bool> servidorDisponivel = {});
[[nodiscard]] LeituraConfig::Resultado GravaConfiguracaoNFeLocal(Contexto& ctx);
// The terminal's settings: no row leaves the values as they are.
[[nodiscard]] LeituraConfig::Resultado LeConfiguracaoNFCe(Contexto& ctx);
// Stores the terminal's values into its row, adding the row when the file has none.
[[nodiscard]] LeituraConfig::Resultado GravaConfiguracaoNFCe(Contexto& ctx);
// One key of nfceconfig.ini (CaminhoNfceConfig); the empty text, as callers ignore it.
QString GravaNfceConfigIni(Contexto& ctx, const QString& secao, const QString& chave, const QString& valor);

} // namespace lumivo::Funcoes_Genericas
