// Sintegra record 61 over a month of model-2 invoices: 100,000 invoices with 1,000,000 items
// (ten each, at the usual rates and exempt, one invoice in fifty cancelled) in the local file; the
// figure is the whole step, day rows computed into the staging table, lines written and the
// staging emptied. Target: under 5 s.
#include "sintegra/Registro61.h"

#include <QDate>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

constexpr int kNotas = 100'000;
constexpr int kItensPorNota = 10;

void notasDoMes(const QString& pasta) {
    QSqlDatabase db = Banco::conexao(FonteDados::local(pasta));
    Transacao t(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, "
                             "Status, ID_Prod, UN) VALUES (:nf, :d, :c, 'PRODUTO', 1, :v, :v, :st, :s, :p, 'UN')"));
    const int taxas[] = {0, 3, 7, 12, 17, 25, 19, 17, 12, 0};
    const QDate inicio(2024, 3, 1);
    for (int n = 0; n < kNotas; ++n) {
        const QDate dia = inicio.addDays(n * 31 / kNotas);
        for (int i = 0; i < kItensPorNota; ++i) {
            q.bindValue(QStringLiteral(":nf"), n + 1);
            q.bindValue(QStringLiteral(":d"), dia);
            q.bindValue(QStringLiteral(":c"), 1000 + i);
            q.bindValue(QStringLiteral(":v"), QStringLiteral("%1.%2").arg(1 + (n + i) % 200).arg((n * 7 + i) % 100, 2, 10, QLatin1Char('0')));
            q.bindValue(QStringLiteral(":st"), taxas[i]);
            q.bindValue(QStringLiteral(":s"), n % 50 == 0 ? 1 : 0);
            q.bindValue(QStringLiteral(":p"), i + 1);
            if (!q.exec())
                qFatal("item não gravado");
        }
    }
    if (!t.commit())
        qFatal("itens não gravados");
}

void Registro61DeUmMes(benchmark::State& state) {
    bench::TerminalLocal t;
    notasDoMes(t.dir.path());
    qint64 linhas = 0;
    for (auto _ : state) {
        ArquivoFiscal::EscritorArquivoFiscal arq(t.dir.filePath(QStringLiteral("032024.TXT")),
                                                 ArquivoFiscal::Codificacao::Ascii);
        QString msg;
        if (!arq.abrir() || !Sintegra::GeraRegistro61(t.ctx, arq, QDate(2024, 3, 1), QDate(2024, 3, 31), linhas, msg) ||
            !arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma)) {
            state.SkipWithError(qPrintable(msg.isEmpty() ? arq.erro() : msg));
            break;
        }
    }
    state.counters["linhas_61"] = static_cast<double>(linhas);
    state.counters["alvo_tempo"] = 5000; // ms for the month
}
BENCHMARK(Registro61DeUmMes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaBenchmarks(argc, argv); }
