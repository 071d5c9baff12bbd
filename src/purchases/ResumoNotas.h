#pragma once
// The invoice summary query (Frm_NF) without its widgets: the invoices of one type registered in
// a period, every status listed and the NORMAL ones totalled; for "ENTRADA" also what went out in
// the period (the net day sums of the sales and the items of NORMAL outgoing invoices, each item
// matched to its own header by number and supplier) and the balance. The invoices are read a page
// at a time by day and row key. Nothing is written.

#include "base/ListaPaginada.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumivo {

struct Contexto;

class ResumoNotas {
public:
    explicit ResumoNotas(Contexto& ctx, int porPagina = 50);

    QString legenda() const { return QStringLiteral(" Notas Fiscal de Entrada"); }
    enum class Controle { Nenhum, DataInicial, Tipo };

    QString dataInicial, dataFinal; // typed digits, ddmmyyyy
    QString tipo;                   // the chosen type; empty when none
    static QStringList tipos();

    // The grid: NF, CNPJ, DATA, ICMS, IPI, VALOR NF, STATUS as shown.
    static QStringList colunas();
    // The rows read so far: the first page after a search, one more page at each maisNotas().
    QList<QStringList> notas;
    bool haMaisNotas() const { return m_notas.canFetchMore({}); }
    // The grid reached its last row: the next page, when there is one.
    void maisNotas();
    QString totalEntrada, totalSaidas, saldo;
    // The balance's colour as the system stores colours (0x00BBGGRR): dark blue from zero up,
    // dark red below; black (0) before the first query.
    int corSaldo = 0;
    Controle foco = Controle::Nenhum;

    // "&Pesquisar".
    void Cmd_Ok_Click();

    static constexpr int AzulEscuro = 0x800000;
    static constexpr int VermelhoEscuro = 0x80;

private:
    Contexto& m_ctx;
    ListaPaginada m_notas;
    qint64 m_saldo = 0; // cents, kept between queries as the colour follows it
};

} // namespace lumivo
