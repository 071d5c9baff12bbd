#pragma once
// Folders of this build tree the tests reach: the stand-in libraries, the test peers, the schema
// scripts, the source tree and the official schemas. One file of the test support knows them, so
// the other test files read the same in every clone and the compiler cache serves them all.

#include <QString>

namespace lumivo::teste {

QString pastaPlataforma();
QString pastaPares();
QString pastaBanco();
QString pastaFontes();
QString pastaEsquemas();

} // namespace lumivo::teste
