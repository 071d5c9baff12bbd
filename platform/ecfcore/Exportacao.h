#pragma once
// Glue shared by the printer-library stand-ins: one printer per loaded library, kept in the
// library's own folder, and the caller-buffer conventions of the exported functions.
//
// Buffers: the caller hands a buffer already filled with blanks of the documented width; the
// library writes exactly the documented number of characters (ISO-8859-1), never more and never
// a terminator, so the caller's own blanks and terminator stay as they were.

#include "EcfVirtual.h"

#define LUMIVO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace ecfvirtual {

// The printer of this library: created at the first call, its files in the folder the library
// was loaded from (or LUMIVO_ECF_PASTA when set).
EcfVirtual& impressora(const QString& nome, const Identificacao& padrao);

// Where "C:\" lands: set by the program through the library's configuration call, else the
// variable LUMIVO_RAIZ_WINDOWS, else <library folder>/C.
void definirRaizWindows(const QString& raiz);
QString raizWindows();
// "C:\pasta\arq.txt" -> <raiz>/pasta/arq.txt (any drive letter).
QString caminhoWindows(const QString& caminho);

QString texto(const char* s);
// Writes `valor` padded with blanks or cut to `largura` characters; false for a null buffer.
bool escrever(char* destino, const QString& valor, int largura);

// Answers both makers' libraries give in the same layout.
// Sixteen rates of four digits (hundredths of a percent), comma-separated.
QString textoAliquotas(const EcfVirtual& ecf);
// The ISS slots as two-digit numbers, each followed by a comma.
QString textoIndicesIss(const EcfVirtual& ecf);

// Writes a text file the way the outside programs read it: ISO-8859-1 with CR LF.
bool gravarArquivoWindows(const QString& caminho, const QStringList& linhas);

} // namespace ecfvirtual
