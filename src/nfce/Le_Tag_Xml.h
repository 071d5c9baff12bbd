#pragma once
// Reading the authority's answers: every NFC-e service takes its values with this one routine.

#include <QString>

namespace lumivo::Funcoes_NFCe {

// The text between the last bare start tag of that name ("<cStat>", never "<cStat x=...>") and
// its last end tag; the empty text when the tag is absent. In an authorisation answer the note's own protocol group comes last, so
// its cStat and xMotivo are the ones read.
QString Le_Tag_Xml(const QString& tag, const QString& xml);

} // namespace lumivo::Funcoes_NFCe
