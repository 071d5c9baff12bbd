#pragma once
// The one stored form of the fiscal-day counters and rates, alike in every fiscal-day table
// (Tb_Z, Tb_60A, Tb_Totalizadores, Tb_Finalizadoras) of both databases, so that their rows join
// by text and the fiscal files write them as they stand:
// - counters (Z as the reduction or turn number CRZ, COO_INI, COO_Fin, CRO, CCF_INI, CCF_Fim):
//   digits only, zero-filled to the six of the official layouts ("000042"); a larger number
//   (an NFC-e note number) keeps all its digits;
// - Tb_60A.ST_IF: a rate as four digits with two implied decimals ("1800" for 18,00 %), every
//   other totalizer code ("F", "I", "N", "CANC", "DESC", "IS", ...) without blanks.

#include <QString>
#include <optional>

namespace lumivo::FormaFiscal {

inline constexpr int LarguraContador = 6;

QString contador(qint64 numero);
// A counter read as text (blanks around allowed, any leading zeros); nothing when it is no number.
std::optional<QString> contador(const QString& texto);

// A totalizer's code or rate as ST_IF stores it: "18,00", "18.00", "T18,00", "1800" all give
// "1800"; a code is trimmed.
QString situacao(const QString& stIf);

} // namespace lumivo::FormaFiscal
