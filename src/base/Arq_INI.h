#pragma once
// INI files read and written with Windows profile-file semantics (sections and keys matched
// without regard to case, plain key=value lines, other lines kept as they are), since outside
// programs read the same files. Files are ISO-8859-1 with CR LF line ends.

#include <QString>

namespace lumivo {
struct EstadoGlobal;

namespace Arq_INI {

// Values longer than this are cut, as by the original 255-character buffer.
inline constexpr int TamanhoMaximoValor = 254;

// Value of a key, the empty text when the file, section or key is missing.
QString ler(const QString& arquivo, const QString& secao, const QString& chave);
// The same, never cut: for values our own installer writes longer than the buffer (the EAD
// modulus has 256 digits).
QString lerInteiro(const QString& arquivo, const QString& secao, const QString& chave);
// Writes a key, creating the file, section and key as needed. False when the file could not
// be written.
bool gravar(const QString& arquivo, const QString& secao, const QString& chave, const QString& valor);

// The system's own forms: the read leaves its value in ValorIni, the write its result in
// ResultadoGravaIni (1 written, 0 not).
QString LeINI(EstadoGlobal& g, const QString& arquivo, const QString& secao, const QString& chave);
void GravaINI(EstadoGlobal& g, const QString& arquivo, const QString& secao, const QString& chave,
              const QString& valor);

} // namespace Arq_INI
} // namespace lumivo
