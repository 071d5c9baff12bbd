// Sintegra records 74 and 75 over 100,000 products and records 50 and 54 over a month of 10,000
// purchase invoices with 100,000 items (ten each at three rates, one in twenty with freight), in the
// local file. Each figure is the whole writer on an open file through the frame (records 10, 11
// and 90 included); each size is also run at half to show the time grows linearly. Target: under
// 5 s each at full size.
#include "sintegra/ArquivoSintegra.h"
#include "sintegra/Registro50_54.h"
#include "sintegra/Registro74_75.h"

#include <QDate>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

// Fills a throw-away local file with products or purchase invoices, then times the whole Sintegra
// generation over one fixed month. Each benchmark creates its own terminal, loads its data once
// outside the timed loop, picks the options and writers it wants and hands them to roda, which
// runs the generation and reports the line count of one record type. These two dates serve both as
// the origin of the invoice dates and as the requested period, so the 31 in notas must match their
// span.
const QDate kInicio(2024, 3, 1), kFim(2024, 3, 31);

// Inserts n products with codes 1 to n in a single transaction, which spares SQLite a disk sync
// per row. A failed insert or commit aborts the program, so a partly filled file is never
// measured.
void produtos(const QString& pasta, int n) {
    QSqlDatabase db = Banco::conexao(FonteDados::local(pasta));
    Transacao t(db);
    QSqlQuery q(db);
    // The :d placeholder appears twice, so one bind fills both the description and the
    // abbreviation.
    q.prepare(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, PRECO, QD, UN, ST, DEP, Cod_NCM) "
                             "VALUES (:c, :d, :d, :p, :q, 'UN', :st, 1, '22021000')"));
    const char* sts[] = {"01", "02", "14", "15"};
    for (int i = 1; i <= n; ++i) {
        q.bindValue(QStringLiteral(":c"), i);
        q.bindValue(QStringLiteral(":d"), QStringLiteral("PRODUTO DE INVENTARIO %1").arg(i));
        q.bindValue(QStringLiteral(":p"), QStringLiteral("%1.%2").arg(1 + i % 300).arg(i % 100, 2, 10, QLatin1Char('0')));
        // Stock runs from -5 to 44 before the decimals, so one product in ten is negative: i = 3
        // gives "-2.003" and i = 55 gives "0.055".
        q.bindValue(QStringLiteral(":q"), QStringLiteral("%1.%2").arg(i % 50 - 5).arg(i % 1000, 3, 10, QLatin1Char('0')));
        q.bindValue(QStringLiteral(":st"), QString::fromLatin1(sts[i % 4]));
        if (!q.exec())
            qFatal("produto não gravado");
    }
    if (!t.commit())
        qFatal("produtos não gravados");
}

// Writes n invoice headers, each followed by its items, in one transaction. Items repeat their
// header's number, CNPJ and date, which tie the two tables together.
void notas(const QString& pasta, int n, int itensPorNota) {
    QSqlDatabase db = Banco::conexao(FonteDados::local(pasta));
    Transacao t(db);
    QSqlQuery c(db), i(db);
    c.prepare(QStringLiteral("INSERT INTO Tb_Entrada (NF, CNPJ, IE, Data, UF, CFOP, Emitente, Status, Tipo, IF, Frete) "
                             "VALUES (:nf, :cnpj, '123456789110', :d, 'SP', '1102', 'TERCEIROS', 'NORMAL', 'ENTRADA', "
                             "'1.00', :frete)"));
    i.prepare(QStringLiteral("INSERT INTO Tb_EntradaXItem (NF, CNPJ, Data, N_Item, Codigo, Descricao, QD, Valor_Total, "
                             "ST_Compra, B_Calc_ICMS, Valor_ICMS, Valor_IPI, VL_Desconto, CFOP) VALUES (:nf, :cnpj, :d, "
                             ":n, :c, 'ITEM', '2.500', :v, :st, :v, '1.00', '0.00', '0.00', '1102')"));
    const char* taxas[] = {"7.00", "12.00", "17.00"};
    for (int k = 0; k < n; ++k) {
        // Cycles through 37 suppliers, zero-padded to 14 digits: k = 0 and k = 37 both give
        // "04252011000110". The invoice number k + 1 alone is already distinct.
        const QString cnpj = QStringLiteral("%1").arg(4252011000110LL + k % 37, 14, 10, QLatin1Char('0'));
        // Integer division spreads the invoices evenly in date order: with n = 10,000, k = 322 is
        // still March 1, k = 323 is March 2 and k = 9,999 is March 31.
        const QDate dia = kInicio.addDays(k * 31 / n);
        c.bindValue(QStringLiteral(":nf"), k + 1);
        c.bindValue(QStringLiteral(":cnpj"), cnpj);
        c.bindValue(QStringLiteral(":d"), dia);
        c.bindValue(QStringLiteral(":frete"), k % 20 == 0 ? QStringLiteral("15.50") : QStringLiteral("0.00"));
        if (!c.exec())
            qFatal("nota não gravada");
        for (int j = 0; j < itensPorNota; ++j) {
            i.bindValue(QStringLiteral(":nf"), k + 1);
            i.bindValue(QStringLiteral(":cnpj"), cnpj);
            i.bindValue(QStringLiteral(":d"), dia);
            i.bindValue(QStringLiteral(":n"), j + 1);
            // Codes walk through 1 to 5000 and wrap, so with ten items an invoice the sequence
            // repeats every 500 invoices.
            i.bindValue(QStringLiteral(":c"), 1 + (k * itensPorNota + j) % 5000);
            // The value is also bound as the ICMS base; k = 7, j = 9 gives "28.07".
            i.bindValue(QStringLiteral(":v"), QStringLiteral("%1.%2").arg(1 + j * 3).arg(k % 100, 2, 10, QLatin1Char('0')));
            // Ten items split four, three and three over the rates, so every invoice mixes all of
            // them.
            i.bindValue(QStringLiteral(":st"), QString::fromLatin1(taxas[j % 3]));
            if (!i.exec())
                qFatal("item não gravado");
        }
    }
    if (!t.commit())
        qFatal("notas não gravadas");
}

// Takes ownership of the writers and passes the same objects to every iteration. Only the
// generation is timed, as data and origin are ready before the loop.
void roda(benchmark::State& state, bench::TerminalLocal& t, const Sintegra::OpcoesSintegra& o,
          std::vector<std::unique_ptr<Sintegra::RegistrosSintegra>> escritores, int tipo) {
    // The company's records 10 and 11 come from the emitter's registration.
    t.g.EmitenteCNPJ = QStringLiteral("11222333000181");
    t.g.EmitenteIE = QStringLiteral("123456789");
    const auto origem = ArquivoFiscal::origemPeriodo(std::nullopt, FonteDados::local(t.dir.path()), false);
    qint64 linhas = 0;
    for (auto _ : state) {
        const auto r = Sintegra::geraArquivoSintegra(t.ctx, {kInicio, kFim}, o, *origem.origem, escritores);
        if (!r.gerado) {
            state.SkipWithError(qPrintable(r.erro));
            break;
        }
        // Keeps the count of the latest successful run; it stays 0 if the first one fails.
        linhas = r.contadores.de(tipo);
    }
    state.counters["linhas"] = static_cast<double>(linhas);
    state.counters["alvo_tempo"] = 5000; // ms at full size
}

void Registros74e75(benchmark::State& state) {
    bench::TerminalLocal t;
    // Only slots 0 and 1 are given a rate here, while the products carry four different ST codes.
    for (const auto& [slot, taxa] : {std::pair{0, "18,00"}, std::pair{1, "12,00"}})
        t.g.ValorAliquota[slot] = QString::fromLatin1(taxa);
    t.g.EmitenteUF = QStringLiteral("SP");
    produtos(t.dir.path(), static_cast<int>(state.range(0)));
    Sintegra::OpcoesSintegra o;
    o.registro74 = true;
    std::vector<std::unique_ptr<Sintegra::RegistrosSintegra>> e;
    e.push_back(std::make_unique<Sintegra::Registro74>());
    // The vector holds unique_ptr elements and cannot be copied, so it must be moved in.
    roda(state, t, o, std::move(e), 74);
}

void Registros50e54(benchmark::State& state) {
    bench::TerminalLocal t;
    notas(t.dir.path(), static_cast<int>(state.range(0)), 10);
    Sintegra::OpcoesSintegra o;
    o.registro54 = true;
    std::vector<std::unique_ptr<Sintegra::RegistrosSintegra>> e;
    e.push_back(std::make_unique<Sintegra::Registro50>());
    e.push_back(std::make_unique<Sintegra::Registro54>());
    // Both writers run and are timed, but the reported line count covers type 54 alone.
    roda(state, t, o, std::move(e), 54);
}

// Three fixed iterations share one filled file, and wall-clock time is reported so that waiting on
// the disk counts.
BENCHMARK(Registros74e75)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Registros50e54)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaBenchmarks(argc, argv); }
