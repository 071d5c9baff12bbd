#pragma once
// Z capture from the printer's return file (C:\Retorno.txt), for the printers without a detail
// memory to read the reduction from: the Sintegra records 60M and 60A of the last reduction that
// the Bematech library writes there.

#include <QString>

namespace lumivo {

struct Contexto;

namespace Sintegra {

// Closes the device's pending Tb_Z row of the printer's last reduction from the 60M record
// (COO_Fin, CRO, VB, GT, Data_Mov = the record's date, Movimento 0) when the record's date is the
// row's Data_Z, and adds one Tb_60A row per 60A record of that reduction, all in one transaction.
// A copy of the file stays in Log\<serial><ddmmyyyy>.txt; the file is removed once read.
// Empty when the row was closed (or the device has no row for the reduction), else what left it
// pending: no file, a record that does not read, a date that is not the row's, a database error.
QString Grava_Reducao_Z_Retorno(Contexto& ctx);

} // namespace Sintegra

} // namespace lumivo
