#pragma once
// Sale settings, company options and the accountant, read from the server when it answers and
// from the local copies otherwise; between them the company record, the NF-e and NFC-e settings
// and the NFC-e component's configuration file.

#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace lumivo {

namespace Mod_ICMP {
class Sonda;
}

namespace Funcoes_Genericas {

// Last step of the connect step. A failed read shows the settings error box and the start goes on
// with what was read; a server that is away is never an error: its local copies serve.
void LeParametrosBDRede(Contexto& ctx);
void LeParametrosBDRede(Contexto& ctx, Mod_ICMP::Sonda& sonda);

// A footer line centred in the receipt's 42 columns: leading blanks (42 - length) / 2 rounded
// half to even, then cut to 42. nullopt from 44 characters on.
std::optional<QString> CentraRodape(const QString& texto);

inline constexpr const char* MensagemLaudo = "Laudo PAF-ECF não Cadastrado no Servidor BD";

// Shared by the settings readers.
namespace LeituraConfig {

// A read that stops: the failure the settings error box shows.
using Resultado = std::optional<FalhaLeitura>;

// True when the server database opens for the cursor (3 s at most when it is silent).
bool servidorAbre(const Cursor& cursor);

// Field of the current row; a missing column or no current row is a failure.
std::optional<QVariant> campo(const Cursor& c, const QString& nome, FalhaLeitura& falha);
// Booleans stored as numbers (0 false), as Yes/No or as text.
std::optional<bool> booleano(const QVariant& v, FalhaLeitura& falha);
inline bool nulo(const QVariant& v) { return v.isNull() || !v.isValid(); }

} // namespace LeituraConfig
} // namespace Funcoes_Genericas
} // namespace lumivo
