#pragma once
// The program's MD5, printed after "MD-5: " on receipts and written in the PAF-ECF files:
// the digest of the running executable itself, nothing is copied into system folders.

#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;

namespace PAF {

// 32 upper-case hexadecimal digits of a file's MD5; nullopt when it cannot be read.
std::optional<QString> md5DeArquivo(const QString& caminho);

// Fills MD5Programa from ctx.amb->executavel (RetornoECF 1). When the digest cannot be made it
// shows "Erro MD5 não gerado!" (critical, title TituloSistema), sets RetornoECF 0 and answers
// false: the caller then ends the program.
[[nodiscard]] bool Calcula_MD5(Contexto& ctx);

} // namespace PAF
} // namespace lumivo
