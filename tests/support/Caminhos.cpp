/*
 * Turns the folder macros, string literals fixed at compile time, into QStrings, so pointing the
 * tests at another folder takes a rebuild.
 */
#include "support/Caminhos.h"

#include "CaminhosCompilacao.h"

namespace lumivo::teste {

QString pastaPlataforma() { return QStringLiteral(LUMIVO_PLATFORM_DIR); }
QString pastaPares() { return QStringLiteral(LUMIVO_PEERS_DIR); }
QString pastaBanco() { return QStringLiteral(LUMIVO_DB_DIR); }
QString pastaFontes() { return QStringLiteral(LUMIVO_SOURCE_DIR); }
QString pastaEsquemas() { return QStringLiteral(LUMIVO_ESQUEMAS_NFE); }

} // namespace lumivo::teste
