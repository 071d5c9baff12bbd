#pragma once
// The Sintegra records (Convênio ICMS 57/95) as layouts of the fiscal file writer, and the
// value conventions every Sintegra writer shares.
//
// Where the system's own record tables depart from the public layout, the public layout holds:
//   - numeric fields are digits, right-aligned and zero-filled: the CNPJ, fax, street number,
//     postal code and phone of records 10 and 11 (digits of the stored text, punctuation
//     dropped), counters, amounts, quantities;
//   - product codes are text fields (60D, 60I, and 54, 74, 75 later): left-aligned,
//     blank-filled, the same text wherever a code appears;
//   - the ECF serial is its rightmost 20 characters;
//   - record 90 packs (type, count) pairs from position 31 (ArquivoSintegra.h).
//
// Tax situations and rates (X4 fields of 60A, 60D and 60I): "F", "I", "N", "CANC", "DESC",
// "ISS " or a rate in four digits with two implied decimals ("1800" for 18 %). A rate comes
// from the stored forms through one mapping (aliquotaQuatroDigitos, aliquotaDoSlot), shared by
// every writer of the file.

#include "fiscalmenu/ArquivoFiscal.h"

#include <QString>
#include <optional>

namespace lumivo {

struct EstadoGlobal;

namespace Sintegra {

inline constexpr int kComprimentoSintegra = 126;

extern const ArquivoFiscal::LayoutRegistro kRegistro10;
extern const ArquivoFiscal::LayoutRegistro kRegistro11;
extern const ArquivoFiscal::LayoutRegistro kRegistro60M;
extern const ArquivoFiscal::LayoutRegistro kRegistro60A;
extern const ArquivoFiscal::LayoutRegistro kRegistro60D;
extern const ArquivoFiscal::LayoutRegistro kRegistro60I;
extern const ArquivoFiscal::LayoutRegistro kRegistro90;

// Only the digits of a text typed with punctuation ("12.345.678/0001-90" -> "12345678000190").
QString soDigitos(const QString& texto);
// Letters and digits only: a registration typed with punctuation ("110.042.490.114" ->
// "110042490114"; "ISENTO" stays); the fiscal files' one rule.
using ArquivoFiscal::semPontuacao;
// The ECF serial as the 60 records carry it: trimmed, its rightmost 20 characters.
QString serieSintegra(const QString& serie);

// A rate as four digits with two implied decimals: "18,00", "18.00", "T18,00", "18", "7,5"
// and "1800" give "1800", "0700"..."0750"; a whole number above 100 that is a multiple of 100 is
// a rate already in hundredths ("1800", as a Daruma slot registers it). Nothing for a text that
// is no rate (empty, letters, above 99,99 %).
std::optional<QString> aliquotaQuatroDigitos(const QString& taxa);
// The rate of a printer slot (1..16) from the rate settings (ALIQUOTA1..16 as the loader left
// them in ValorAliquota); nothing for a slot without a rate.
std::optional<QString> aliquotaDoSlot(const EstadoGlobal& g, int slot);

// The X4 situation of a stored tax code: "F", "I", "N" as they are; a slot "01".."16" (Tb_60D)
// through the rate settings; a rate ("1800", "18,00") as four digits. Nothing when it maps to
// none: the writer then stops the file naming the row, never writes a guess.
std::optional<QString> situacaoTributaria(const QString& codigo, const EstadoGlobal& g, bool codigoEhSlot);

// ICMS in cents of `baseCentavos` at a four-digit rate: base x rate / 10000, rounded once, halves
// away from zero.
qint64 icmsCentavos(qint64 baseCentavos, const QString& aliquota4);
// The same at a rate already read as a number of hundredths of a percent (1800).
qint64 icmsCentavos(qint64 baseCentavos, qint64 taxa);

} // namespace Sintegra
} // namespace lumivo
