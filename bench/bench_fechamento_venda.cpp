// The close of a receipt as the cashier feels it: 20 items already sold on the Bematech
// stand-in, then two payment keys (part in cash, the rest), the close on the printer with the
// copy of the sale to the server, the drawer, the change window and the clean screen, all driven
// through the sale keys. Needs the PostgreSQL server of scripts/test.sh; each run uses a
// throw-away database.
#include "CaminhosCompilacao.h"
#include "TerminalServidorBench.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalops/OperacoesFiscais.h"
#include "fiscalops/RotinasVenda.h"
#include "sale/FechaCupom.h"
#include "sale/Finalizadora.h"
#include "sale/TeclasVenda.h"
#include "sale/VendaItem.h"
#include "salerecord/Sincroniza_Rede.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace lumivo;

namespace {

using bench::roda;

// Types the amount into the payment dialog as a cashier does and presses Enter.
void digita(FinalizadoraLogica& f, const QString& teclas) {
    f.txtValor_KeyUp(); // the payment key comes up in the dialog
    // While the dialog reports its amount as selected, the typed character replaces the whole
    // text; otherwise it is appended, as in a real text box. The change goes in before the key-up,
    // so txtValor_KeyUp works on the new text.
    for (QChar c : teclas) {
        f.txtValor_Mudou(f.valorSelecionado() ? QString(c) : f.txtValor() + c);
        f.txtValor_KeyUp();
    }
    (void)f.Form_KeyDown(CodigosTecla::Enter);
}

// Fixture for a whole run. The constructor prepares the printer library, the register's identity,
// the products and the sale keys, with code answering the windows those keys open; the benchmark
// then calls vende20Itens, sets pagamento and presses the payment key. The lambdas hold this, so a
// Caixa must not be copied or moved once built.
struct Caixa : bench::TerminalServidor {
    Caixa() : TerminalServidor(QStringLiteral("lumivo_bench_fecho_")) {
        const QString lib = QStringLiteral("libBemaFI32.so");
        if (!QFile::copy(QDir(QStringLiteral(LUMIVO_PLATFORM_DIR)).filePath(lib), dir.filePath(lib)))
            qFatal("biblioteca Bematech não encontrada");
        QFile ini(dir.filePath(QStringLiteral("BemaFI32-ecf.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("BemaFI32-ecf.ini");
        // Serial, model, additional letter and user number are repeated in g further down, so
        // change both places together. The file is closed before BibliotecaBematech is built,
        // which puts its text on disk rather than in Qt's buffer by then.
        ini.write("[Identificacao]\nNumeroSerie=SERIE0000000000001\nModelo=MP-4000 TH FI\nMFAdicional=A\n"
                  "NumeroUsuario=3\n[FormasPagamento]\nForma1=Dinheiro\nForma2=Cheque\n");
        ini.close();
        bema = std::make_unique<BibliotecaBematech>(dir.path(), dir.filePath(QStringLiteral("C")));
        driver.bematech = bema.get();

        ctx.driverECF = &driver;
        for (Cursor* c : {&form2.Ado_Parametros, &form2.BD, &form2.Ado_Totais, &form2.Ado_NFCe})
            c->apontar(FonteDados::local(dir.path()));
        g.IPServidor = QStringLiteral("127.0.0.1");
        g.TituloSistema = QStringLiteral("Lumivo");
        g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
        g.ModeloECF = QStringLiteral("MP-4000 TH FI");
        g.MFAdicional = QStringLiteral("A");
        g.NumeroUsuarioECF = QStringLiteral("3");
        g.UnidadeProduto = QStringLiteral("UN");
        g.SimboloMoeda = QStringLiteral("R$");
        g.FormasPagamento[0] = QStringLiteral("Dinheiro");
        g.TeclaF1 = 112;
        g.TeclaF8 = 119;
        for (int i = 0; i < 16; ++i) {
            g.TipoAliquota[static_cast<size_t>(i)] = QStringLiteral("T");
            g.ValorAliquota[static_cast<size_t>(i)] = QStringLiteral("18,00");
        }
        (void)Comandos_Impressora::DataHoraImpressora(ctx);
        QSqlDatabase db = local();
        for (int n = 1; n <= 20; ++n)
            roda(db, QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ST, UN, DEP, IAT, IPPT, PRECO) VALUES "
                                    "(%1, 'PRODUTO %1', '01', 'UN', 1, 'A', 'T', 1.5)")
                         .arg(n));

        // Only the copy to the server is replaced among the standard routines, so that it uses the
        // fixture's sonda. The FechaCupom lambda below takes fecho by value because this local
        // ends with the constructor.
        RotinasVenda fecho = RotinasVenda::padrao();
        fecho.Sincroniza_Rede = [this](Contexto& c) { Sintegra::Sincroniza_Rede(c, sonda); };
        teclas.rotinas.FechaCupom = [fecho](Contexto& c) { return Comandos_Impressora::FechaCupom(c, false, fecho); };
        // pagamento is read when the dialog comes up, not here, so it must be set before each
        // payment key.
        teclas.janelas.frmFinalizadora = [this](FinalizadoraLogica& f) { digita(f, pagamento); };
        teclas.janelas.frmFechaCupom = [](FechaCupomLogica& f) {
            f.Form_Activate();
            f.Form_KeyPress(QStringLiteral("\r"));
        };
        tela.IniciaCupomTela();
    }
    // Each item is 2,000 x 1,50 = 3,00, so the receipt comes to 60,00. VendeItem is called
    // directly, and the count in g is raised here only after its OK.
    void vende20Itens() {
        for (int n = 1; n <= 20; ++n) {
            if (Comandos_Impressora::VendeItem(ctx, QString::number(n), QStringLiteral("PRODUTO %1").arg(n),
                                               QStringLiteral("2,000"), QStringLiteral("1,50"), QStringLiteral("3,00"),
                                               QStringLiteral("01"), QStringLiteral("0")) != QLatin1String("OK"))
                qFatal("item %d recusado", n);
            ++g.QuantidadeItens;
        }
    }
    void tecla(int codigo) { teclas.Form_KeyDown(codigo, 0); }

    DriverECF driver;
    // Owns the library that driver.bematech points to. Being declared after driver, it is also
    // destroyed before it.
    std::unique_ptr<BibliotecaBematech> bema;
    VendaItem tela{ctx};
    TeclasVenda teclas{ctx, tela};
    QString pagamento;
};

// Selling the 20 items is kept out of the time; the two key presses are what is measured. Each
// press runs the payment dialog to its end through digita, and the second also closes the receipt,
// since it covers the total.
void BM_FechamentoDe20ItensComDoisPagamentos(benchmark::State& state) {
    Caixa c;
    int fechados = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.vende20Itens();
        state.ResumeTiming();
        c.pagamento = QStringLiteral("2000"); // 20,00 of the 60,00
        c.tecla(c.g.TeclaF1);
        // 20,00 + 50,00 = 70,00 against 60,00 leaves 10,00 of change, so the change window is part
        // of the measured path.
        c.pagamento = QStringLiteral("5000"); // the rest, with change
        c.tecla(c.g.TeclaF1);
        state.PauseTiming();
        // A count back at zero is taken as the sign that the receipt closed and the screen was
        // cleaned; vende20Itens had left it at 20.
        if (c.g.QuantidadeItens == 0)
            ++fechados;
        state.ResumeTiming();
    }
    // The times count only if no message box appeared, every iteration closed its receipt and the
    // server holds exactly as many receipts as were closed, so a lost or doubled copy spoils the
    // run.
    if (c.msg.caixas != 0 || fechados != static_cast<int>(state.iterations()) ||
        c.servidorCupons() != fechados)
        state.SkipWithError("a receipt did not close and reach the server once");
}
BENCHMARK(BM_FechamentoDe20ItensComDoisPagamentos)->Unit(benchmark::kMillisecond)->MinTime(bench::tempoMinimo(2.0));

} // namespace

int main(int argc, char** argv) { return lumivo::bench::rodaComServidorDeTeste(argc, argv); }
