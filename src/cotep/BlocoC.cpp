#include "cotep/BlocoC.h"

#include "cotep/EscritaEfd.h"

namespace lumivo::Cotep {

namespace {
const ArquivoFiscal::LayoutDelimitado kC001{"C001", {{"IND_MOV", ArquivoFiscal::TipoCampo::Contador}}};
const ArquivoFiscal::LayoutDelimitado kC990{"C990", {{"QTD_LIN_C", ArquivoFiscal::TipoCampo::Contador}}};
} // namespace

bool escreveBlocoC(Contexto&, EscritaEfd& efd, const QDate&, const QDate&) {
    return efd.escrever(kC001, {qint64{1}}) && efd.escrever(kC990, {efd.linhasDoBloco('C') + 1});
}

} // namespace lumivo::Cotep
