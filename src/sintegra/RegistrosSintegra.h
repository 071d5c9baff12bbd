#pragma once
// The one seam between the Sintegra run (ArquivoSintegra.h) and the writers of its record types.
//
// A run opens the file and writes records 10 and 11, then hands each writer, in the layout's
// ascending order of record types (50, 54, 60, 61, 74, 75), one ExecucaoSintegra: the open file
// writer, the period, the options the dialog's boxes gave this run, the record counters and the
// databases of the period's rows. A writer writes whole lines through the file writer (which
// checks every line against its layout), adds each line to the counter of its record type and
// answers success or its message. The run then writes record 90 from the counters.
//
// A writer's failure stops the run: its message is shown, the file is given up (no new file,
// an earlier file of the month as it was) and no success box follows.
//
// Adding a record type: a class deriving from RegistrosSintegra, and one line in
// escritoresSintegra() (ArquivoSintegra.cpp). The run sorts the writers by tipo(), so the file
// keeps the layout's order whatever the list's.

#include "fiscalmenu/ArquivoFiscal.h"
#include "fiscalmenu/LeituraPeriodo.h"

#include <QDate>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace lumivo {

struct Contexto;

namespace Sintegra {

struct PeriodoSintegra {
    QDate DataInicial; // first day of the month
    QDate DataFinal;   // last day of the month
};

// What one run asks for, read from the dialog's boxes as they stand when "&Gerar" is pressed;
// nothing carries over from an earlier run.
struct OpcoesSintegra {
    bool registro54 = false;  // Check10 "Tipo 54 (Item) Se Notificado"
    bool registro60D = true;  // Check7 "60 R (Resumo Mensal)": the 60D lines
    bool registro60R = true;  // Check7 too: the month's 60R lines
    bool registro60I = false; // Check6 "60 I (Item) Se Notificado"
    bool registro61 = false;  // Check11 "Tipo 61 (NF Consumidor)": 61 and 61R
    bool registro74 = false;  // Check1 "Tipo 74 (Inventário)", which writes its own 75 lines
    // Record 75 of the codes used in 54, 60D, 60I, 60R and 61R, when 74 does not write them.
    bool registro75() const {
        return !registro74 && (registro60I || registro60D || registro60R || registro54 || registro61);
    }
};

// Lines written per record type (60 counts 60M, 60A, 60D, 60I and 60R alike, 61 counts 61R).
// Record 90 lists every type present, in ascending order.
class ContadoresSintegra {
public:
    void mais(int tipo, qint64 linhas = 1) { m_porTipo[tipo] += linhas; }
    qint64 de(int tipo) const {
        const auto it = m_porTipo.find(tipo);
        return it == m_porTipo.end() ? 0 : it->second;
    }
    // Types with at least one line, ascending.
    std::map<int, qint64> presentes() const {
        std::map<int, qint64> r;
        for (const auto& [tipo, n] : m_porTipo)
            if (n > 0)
                r.emplace(tipo, n);
        return r;
    }

private:
    std::map<int, qint64> m_porTipo;
};

struct ResultadoRegistros {
    bool ok = true;
    QString mensagem; // the failure, in the words to show

    static ResultadoRegistros sucesso() { return {}; }
    static ResultadoRegistros falha(QString m) { return {false, std::move(m)}; }
};

// A product code's first item (by day, then item number) among the items of the period's closed
// days, and its stored tax code: what record 75 lists for a code that only items name.
struct PrimeiroItem {
    qint64 dia = 0;  // Julian day
    qint64 item = 0; // Id_Item
    QString st;      // Tb_ItemXCupom.ST as stored
};

// What a writer gets from the run.
struct ExecucaoSintegra {
    Contexto& ctx;                                  // messages, settings (rates), the company
    ArquivoFiscal::EscritorArquivoFiscal& arquivo;  // open, Ascii, records 10 and 11 written
    const PeriodoSintegra& periodo;
    const OpcoesSintegra& opcoes;
    ContadoresSintegra& contadores;
    const ArquivoFiscal::OrigemPeriodo& origem;     // server merged with the local rows (LeituraPeriodo.h)
    std::function<void(const QString&)> progresso;  // the dialog's progress label; may be empty
    // Left by record 60 when its 60I lines read exactly the items record 75 would read for its
    // codes (every closed day and every item on one side, the other side without a closed day):
    // record 75 then reads them from here, not from the database a second time.
    struct ItensDoLado {
        bool servidor = false;                  // the side that holds every closed day
        std::map<qint64, PrimeiroItem> itens;   // by product code
    };
    std::optional<ItensDoLado> primeirosItens{};

    void mostraProgresso(const QString& texto) const {
        if (progresso)
            progresso(texto);
    }
};

class RegistrosSintegra {
public:
    virtual ~RegistrosSintegra() = default;
    // The record type, which places the writer in the file: 50, 54, 60, 61, 74, 75.
    virtual int tipo() const = 0;
    // Whether this run asks for the type (record 60 always; 54, 61, 74 and 75 by their boxes).
    virtual bool pedido(const OpcoesSintegra& opcoes) const = 0;
    virtual ResultadoRegistros escrever(ExecucaoSintegra& execucao) = 0;
};

} // namespace Sintegra
} // namespace lumivo
