/*
 * Fills the hooks of TeclasVenda with real work, so the key logic can open modal dialogs, ask for
 * authorisation, start a console timer and print. The callables keep the context by reference and
 * the parent window as a raw pointer, so both must outlive them. The fiscal driver gets a print
 * hook of its own, which desligarTeclasVenda clears.
 */
#include "sale/ui/TeclasVendaQt.h"

#include "base/Contexto.h"
#include "base/Relogio.h"
#include "base/ui/ImprimeRelatorio.h"
#include "console/Console.h"
#include "console/Login.h"
#include "console/ui/Frm_Login.h"
#include "device/DriverECF.h"
#include "sale/CupomAdicional.h"
#include "sale/TeclasVenda.h"
#include "sale/ui/frmAjuda.h"
#include "sale/ui/frmFechaCupom.h"
#include "sale/ui/frmFinalizadora.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace lumivo {

void ligarTeclasVenda(TeclasVenda& teclas, Contexto& ctx, QWidget* pai) {
    // exec() blocks, so the key logic goes on only after the window has closed and reads the
    // outcome from the logic object it passed in.
    teclas.janelas.frmFinalizadora = [pai](FinalizadoraLogica& l) {
        frmFinalizadora janela(l, pai);
        janela.exec();
    };
    teclas.janelas.frmFechaCupom = [pai](FechaCupomLogica& l) {
        frmFechaCupom janela(l, pai);
        janela.exec();
    };
    teclas.janelas.Frm_Login = [&ctx, pai](const QString& direito) {
        (void)Funcoes_Genericas::PedeAutorizacao(ctx, direito, [&ctx, pai] { Frm_Login::mostrar(ctx, [] {}, pai); });
    };
    teclas.rotinas.ImprimeCupomAdicional = [&ctx] { Funcoes_Genericas::ImprimeCupomAdicional(ctx); };
    teclas.rotinas.Tmp_Baixa_Estoque = [&ctx] {
        // Looked up on each call, so a console attached after the wiring is still found.
        if (ctx.console)
            ctx.console->Tmp_Baixa_Estoque.start();
    };
    // Tested once, at wiring time: the driver must already be in the context to receive the hook.
    if (ctx.driverECF)
        ctx.driverECF->ImprimeCupomAdicional = [&ctx] { Funcoes_Genericas::ImprimeCupomAdicional(ctx); };
}

void desligarTeclasVenda(Contexto& ctx) {
    if (ctx.driverECF)
        ctx.driverECF->ImprimeCupomAdicional = nullptr;
}

void mostrarFrmAjuda(Contexto& ctx, QWidget* pai) {
    frmAjuda janela(ctx, pai);
    janela.exec();
}

namespace Funcoes_Genericas {

void ImprimeCupomAdicional(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    const DriverECF* d = ctx.driverECF;
    // Without a driver, or with its subtotal hook unset, the receipt data is built with an empty
    // subtotal.
    const QString subtotal = d && d->subTotalVenda ? d->subTotalVenda() : QString();
    const auto dados = MontaCupomAdicional(ctx, g.CodigoCupom, subtotal,
                                           ctx.relogio ? ctx.relogio->agora() : QDateTime::currentDateTime());
    if (!dados)
        return;
    QString impressora = g.ImpressoraNaoFiscal.trimmed();
    // The name was trimmed first, so one made only of spaces also selects the default printer.
    if (impressora.isEmpty())
        impressora = QPrinterInfo::defaultPrinterName();
    (void)ImprimeRelatorio(
        ctx, impressora,
        [&dados](QPrinter& p) {
            PaginaRoloNaoFiscal(p);
            (void)DesenhaCupomAdicional(p, *dados);
        },
        ModoImprimir);
}

} // namespace Funcoes_Genericas
} // namespace lumivo
