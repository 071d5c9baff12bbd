#pragma once
// The Sintegra file of a month (Convênio ICMS 57/95): the run, records 10, 11 and 90, and the
// list of record writers (RegistrosSintegra.h) it runs between them.
//
// The file is `MMYYYY.TXT` in the program folder, ASCII (accents folded), 126 characters and CR
// LF a line, not signed. It is written under a temporary name and renamed over the final name
// only when every record was written: a failure leaves no new file and an earlier file of the
// month as it was.
//
// The run keeps its own copy of the company fields, brought to width in the file only: the
// shared company record is never changed by a run.
//
// Record 90 (public layout): "90", CNPJ, IE, then from position 31 a (type, count) pair of 2 + 8
// digits for every record type present but 10, 11 and 90, ascending, and last the pair "99" with
// every line of the file (10, 11 and each 90 line included); nine pairs a line, a further 90
// line only when they do not fit; position 126 the number of 90 lines.

#include "sintegra/RegistrosSintegra.h"

#include <QString>
#include <memory>
#include <vector>

namespace lumivo {

struct EstadoGlobal;

namespace Sintegra {

// The company as records 10 and 11 read it.
struct EmpresaSintegra {
    QString cnpj, ie, razaoSocial, cidade, uf, fax;
    QString endereco, numero, complemento, bairro, cep, responsavel, fone;
    static EmpresaSintegra de(const EstadoGlobal& g);
    // Why records 10 and 90 cannot be written (a CNPJ without digits), in the words to show;
    // empty when they can.
    QString recusa() const;
};

// "032024.TXT" for any day of March 2024.
QString nomeArquivoSintegra(const QDate& inicio);

// The pair fields (positions 31-125) of the record-90 lines for these counters.
std::vector<QString> totaisRegistro90(const ContadoresSintegra& contadores);

// The record writers built so far, in any order (the run sorts them by type).
std::vector<std::unique_ptr<RegistrosSintegra>> escritoresSintegra();

struct ResultadoSintegra {
    bool gerado = false;
    QString caminho; // the final path
    QString erro;    // why no file was written, in the words to show
    ContadoresSintegra contadores;
};

// Writes the month's file from `origem`. Shows only what the writers themselves show (record
// 60's empty-period notice); the caller shows the success or the failure.
ResultadoSintegra geraArquivoSintegra(Contexto& ctx, const PeriodoSintegra& periodo, const OpcoesSintegra& opcoes,
                                      const ArquivoFiscal::OrigemPeriodo& origem,
                                      std::vector<std::unique_ptr<RegistrosSintegra>>& escritores,
                                      const std::function<void(const QString&)>& progresso = {});

} // namespace Sintegra
} // namespace lumivo
