// Blocks 0 and H of the COTEP period file over the staged products of a period, stand-alone:
// the product set read from Tb_75 and PRODUTOS, 0190, 0200 and 0990, and the inventory lines.
// Argument: staged products. Figures: products per second, to compare 10,000 with 100,000 (the
// work grows linearly with the set). Target: under 2 s for 100,000 products.
#include "cotep/BlocosCotep.h"
#include "cotep/EscritaEfd.h"

#include "base/ConectaBancos.h"
#include "sintegra/Tb75.h"
#include "sintegra/VendasPeriodo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "SuporteBench.h"

using namespace lumivo;

namespace {

// `n` products over five units, every one staged; a tenth of them without stock.
void produtosCotep(QSqlDatabase db, int n) {
    Transacao t(db);
    const QString com = QStringLiteral("WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < %1) ").arg(n);
    bench::executaSql(db, com + QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, ST, UN, DEP, PRECO, QD, "
                                          "Tipo_Prod, Cod_NCM) SELECT 7890000000000 + i, 'PRODUTO DE TESTE', "
                                          "'PRODUTO DE TESTE', '01', CASE i % 5 WHEN 0 THEN 'UN' WHEN 1 THEN 'KG' WHEN 2 "
                                          "THEN 'CX' WHEN 3 THEN 'LT' ELSE 'PCTO' END, 1, 4.99, CASE WHEN i % 10 = 0 THEN "
                                          "0 ELSE 2.5 END, 'MERCADORIA PARA REVENDA', '04069090' FROM p"));
    bench::executaSql(db, com + QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) SELECT 7890000000000 + i, CASE WHEN i % 3 = 0 "
                                          "THEN 'F' ELSE '1800' END FROM p"));
    if (!t.commit())
        qFatal("produtos não gravados");
}

void CotepBlocos0eH(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    bench::TerminalLocal t;
    const QSqlDatabase db = Banco::conexao(FonteDados::local(t.dir.path()));
    produtosCotep(db, n);
    Cotep::EmpresaCotep emp;
    emp.razaoSocial = QStringLiteral("PADARIA SAO JOAO LTDA");
    emp.cnpj = QStringLiteral("11222333000181");
    emp.codigoMunicipio = QStringLiteral("3550308");
    Cotep::Contador contador;
    contador.nome = QStringLiteral("JOSE");
    const QDate inicio(2026, 12, 1), fim(2026, 12, 31);
    const QString caminho = t.dir.filePath(QStringLiteral("COTEP.TXT"));
    for (auto _ : state) {
        ArquivoFiscal::EscritorArquivoFiscal arq(caminho, ArquivoFiscal::Codificacao::Latin1);
        Cotep::EscritaEfd efd(arq);
        QString erro;
        Cotep::ProdutosCotep produtos(PAF::FonteTb75(t.ctx), PAF::FonteProdutosPeriodo(t.ctx));
        Cotep::ResumoProdutos resumo;
        if (!arq.abrir() || !Cotep::escreveAbertura(efd, emp, contador, inicio, fim) ||
            !Cotep::escreve0150(t.ctx, efd, inicio, fim, erro) || !produtos.carregar(erro) ||
            !produtos.resumir(resumo, erro) || !Cotep::escreve0190e0200(t.g, efd, produtos, resumo, erro) ||
            !Cotep::escreve0400e0990(t.ctx, efd, inicio, fim, erro) || !Cotep::escreveBlocoH(efd, resumo, fim) ||
            !arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma)) {
            state.SkipWithError(qPrintable(erro.isEmpty() ? efd.erro() : erro));
            break;
        }
        if (efd.linhasDoTipo("0200") != n)
            state.SkipWithError("0200 incompleto");
        // The rest of the file, its closing and signature are not these blocks' time.
        state.PauseTiming();
        arq.descartar();
        state.ResumeTiming();
    }
    state.counters["produtos_por_s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
    if (n == 100'000)
        state.counters["alvo_tempo"] = 2000; // ms for 100,000 staged products
}
BENCHMARK(CotepBlocos0eH)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return bench::rodaBenchmarks(argc, argv); }
