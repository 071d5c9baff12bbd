// Non-fiscal printing on the fiscal printer (linked receipts and management reports), and the
// printer's small mechanical commands: drawer, paper feed, paper cut, operator name. NFC-e mode
// has no fiscal printer: the printing operations only show a notice.

#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/EnvioSerial.h"
#include "device/ProtocoloNCR.h"

namespace lumivo {

using driver::bema;
using driver::caixaSemIcone;
using driver::chamar;
using driver::daruma;
using driver::eh;
using driver::ncr;
using driver::ncrComStatus;
using driver::statusConsole;
using driver::yanco;

namespace {

// The success text of the serial commands. FechaComprovanteNaoFiscalVinculado and FechouNaoFiscal
// also compare StatusVerificaImpressora with it.
const QString kOK = QStringLiteral("OK");

void naoImplementado(Contexto& ctx, const char* operacao) {
    ctx.msg->aviso(QString::fromUtf8(operacao) + QStringLiteral("\r\nNão Implementado!"), ctx.g->TituloSistema);
}

// The three helpers below call hooks that may be unset: without a driverECF, or without the hook
// itself, the call does nothing.
void habilitaConsole(Contexto& ctx, bool sim) {
    if (ctx.driverECF && ctx.driverECF->habilitaConsole)
        ctx.driverECF->habilitaConsole(sim);
}

void travaMenus(Contexto& ctx, bool sim) {
    if (ctx.driverECF && ctx.driverECF->travaMenusConsole)
        ctx.driverECF->travaMenusConsole(sim);
}

void blockInput(Contexto& ctx, bool sim) {
    if (ctx.driverECF && ctx.driverECF->BlockInput)
        ctx.driverECF->BlockInput(sim);
}

// The payment form a linked receipt names, by the card manager's last answer.
QString formaVinculado(const EstadoGlobal& g) {
    // Gives CARTAO for "CRT" and CHEQUE for "CHQ". Any other answer gives an empty form, which the
    // callers still hand to the printer library.
    const QString c = g.ComandoRespostaTEF.toString();
    if (c == QLatin1String("CRT"))
        return QStringLiteral("CARTAO");
    if (c == QLatin1String("CHQ"))
        return QStringLiteral("CHEQUE");
    return {};
}

} // namespace

namespace Comandos_Impressora {

// Only the Bematech result is kept, in RetornoECF; the other branches drop theirs. The Bematech
// and Daruma branches leave EntradaBloqueada set, and LiberaConsoleImpressao is what clears it.
void AbreComprovanteNaoFiscalVinculado(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        habilitaConsole(ctx, false);
        g.EntradaBloqueada = true;
        // The bytes need a name of their own: the library receives a bare pointer into them, so
        // they must live until the call returns.
        const QByteArray forma = formaVinculado(g).toLatin1();
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_AbreComprovanteNaoFiscalVinculadoMFD,
                              forma.constData(), "", "", "", "", "");
    } else if (eh(ctx, "NCR")) {
        (void)ncr(ctx, QStringLiteral("04X0"), 2, 1, false);
    } else if (eh(ctx, "YANCO")) {
        (void)yanco(ctx, QStringLiteral("131"), 10, 1, false);
    } else if (eh(ctx, "DARUMA")) {
        g.EntradaBloqueada = true;
        const QString f = formaVinculado(g);
        // A known form is filled with blanks to 16 characters, so "CARTAO" gets ten after it. An
        // empty form stays empty instead of becoming 16 blanks.
        const QByteArray forma = (f.isEmpty() ? f : f.leftJustified(16, QLatin1Char(' '))).toLatin1();
        (void)chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_AbreComprovanteNaoFiscalVinculado, forma.constData(), "",
                     "");
    } else if (eh(ctx, "NFC-e")) {
        naoImplementado(ctx, "Abre não Fiscal Vinculado NFC-e");
    }
}

// Prints the text waiting in LinhaImpressao, which the caller must set before each call. The NCR
// branch empties it afterwards, Bematech leaves it as it was, and Yanco and Daruma leave it with
// the blanks they added.
void UsaComprovanteNaoFiscalVinculado(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        const QByteArray linha = g.LinhaImpressao.toLatin1();
        g.RetornoECF =
            chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_UsaComprovanteNaoFiscalVinculado, linha.constData());
    } else if (eh(ctx, "NCR")) {
        statusConsole(ctx, QStringLiteral("Aguarde... Imprimindo Comprovante"));
        (void)ncr(ctx, QStringLiteral("08") + g.LinhaImpressao, 2, 1, false);
        g.LinhaImpressao.clear();
        statusConsole(ctx, kOK);
    } else if (eh(ctx, "YANCO")) {
        // The blanks are added to the line whatever its length; nothing is cut here. With the
        // letter "B" the command sent is "2B0" followed by the line and its 46 blanks.
        g.LinhaImpressao += QString(46, QLatin1Char(' '));
        (void)yanco(ctx, u'2' + g.LetraComandoYanco + u'0' + g.LinhaImpressao, 10, 1, false);
    } else if (eh(ctx, "DARUMA")) {
        g.LinhaImpressao += QString(48, QLatin1Char(' '));
        const QByteArray linha = g.LinhaImpressao.toLatin1();
        (void)chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_UsaComprovanteNaoFiscalVinculado, linha.constData());
    } else if (eh(ctx, "NFC-e")) {
        naoImplementado(ctx, "Texto não fiscal Vinculado NFC-e");
    }
}

// The returned text is empty on every path, so the outcome has to be asked of FechouNaoFiscal
// afterwards. The printer is checked first, and when the status is not "OK" no close is sent.
QString FechaComprovanteNaoFiscalVinculado(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    (void)VerificaImpressora(ctx);
    if (g.StatusVerificaImpressora != kOK) {
        // Input is given back before the box appears, so that the operator can answer it.
        blockInput(ctx, false);
        caixaSemIcone(ctx, QStringLiteral("Erro de comunicação com ECF!\r\n"
                                          "Não foi possivel Fechar o comprovante não fiscal vinculado!"));
        return {};
    }
    (void)DataHoraImpressora(ctx);
    if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_FechaComprovanteNaoFiscalVinculado);
    } else if (eh(ctx, "NCR")) {
        (void)ncr(ctx, QStringLiteral("190"), 2, 1, false);
    } else if (eh(ctx, "YANCO")) {
        // The close depends on the current Yanco letter: "B" sends 1600, "A" sends 2C and shows
        // the reply on the console. With another letter nothing is sent.
        if (g.LetraComandoYanco == QLatin1String("B"))
            (void)yanco(ctx, QStringLiteral("1600"), 10, 1, false);
        else if (g.LetraComandoYanco == QLatin1String("A"))
            statusConsole(ctx, yanco(ctx, QStringLiteral("2C"), 20, 1, false));
    } else if (eh(ctx, "DARUMA")) {
        // Daruma results go to CodigoRetornoECF and Bematech results to RetornoECF;
        // FechouNaoFiscal reads the one that belongs to the technology.
        g.CodigoRetornoECF =
            static_cast<qint16>(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_FechaComprovanteNaoFiscalVinculado));
    } else if (eh(ctx, "NFC-e")) {
        naoImplementado(ctx, "Fecha não fiscal Vinculado NFC-e");
    }
    return {};
}

// Opens the report and leaves the console locked on return, whatever the printer answered. The
// caller must end the job with LiberaConsoleImpressao, which undoes the three locks set here.
void AbreRelatorioGerencial(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // Without a printer nothing prints, so nothing would give the console back: it stays free.
    if (eh(ctx, "NFC-e")) {
        naoImplementado(ctx, "Relat_Gerencial NFC-e");
        return;
    }
    g.EntradaBloqueada = true;
    travaMenus(ctx, true);
    habilitaConsole(ctx, false);
    if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_AbreRelatorioGerencialMFD, "01");
    } else if (eh(ctx, "NCR")) {
        // RetornoRelatorioGerencial becomes 1 only after an "OK" to the open command. On another
        // reply it keeps its earlier value, and the status is not read.
        if (ncr(ctx, QStringLiteral("701"), 10, 1, false) == kOK) {
            int espera = 20;
            if (ctx.MSComm1)
                (void)Funcoes_Genericas::StatusComandoSerial(ctx, *ctx.MSComm1, espera);
            g.RetornoRelatorioGerencial = 1;
        }
    } else if (eh(ctx, "YANCO")) {
        (void)yanco(ctx, QStringLiteral("240"), 20, 1, true);
    } else if (eh(ctx, "DARUMA")) {
        (void)chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_AbreRelatorioGerencial);
    }
}

// Opens a report chosen by index on Bematech or by title on Daruma; each ignores the other
// argument. The remaining technologies use the overload above, and the answer is then true except
// in NFC-e mode, without looking at the printer's reply.
bool AbreRelatorioGerencial(Contexto& ctx, const QString& indiceBematech, const QString& tituloDaruma) {
    EstadoGlobal& g = *ctx.g;
    if (!eh(ctx, "BEMATECH") && !eh(ctx, "DARUMA")) {
        AbreRelatorioGerencial(ctx);
        return !eh(ctx, "NFC-e");
    }
    g.EntradaBloqueada = true;
    travaMenus(ctx, true);
    habilitaConsole(ctx, false);
    if (eh(ctx, "BEMATECH")) {
        const QByteArray indice = indiceBematech.toLatin1();
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_AbreRelatorioGerencialMFD, indice.constData());
        // Only the library result 1 counts as an opened report, here and in the Daruma branch. The
        // locks stay on even when the answer is false.
        return g.RetornoECF.toInt() == 1;
    }
    const QByteArray titulo = tituloDaruma.toLatin1();
    g.CodigoRetornoECF =
        static_cast<qint16>(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FIMFD_AbreRelatorioGerencial, titulo.constData()));
    return g.CodigoRetornoECF == 1;
}

// Call it right after FechaComprovanteNaoFiscalVinculado, before another command replaces the
// stored results. For Yanco and NCR the close reply is not kept, so a good printer check is all
// that the answer rests on.
bool FechouNaoFiscal(const Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    // The close is not sent at all when the printer did not answer the check before it.
    if (g.StatusVerificaImpressora != kOK)
        return false;
    if (eh(ctx, "BEMATECH"))
        return g.RetornoECF.toInt() == 1;
    if (eh(ctx, "DARUMA"))
        return g.CodigoRetornoECF == 1;
    return !eh(ctx, "NFC-e");
}

// Card-receipt lines on an NCR printer. The line given is what prints, right-aligned in 40
// columns from payment code 05 on; a longer line (two 48-column lines joined) goes as it is.
void ImprimeLinhaTEF(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!eh(ctx, "NCR"))
        return;
    // The codes are compared as text, which follows their numeric order only while they have two
    // digits: "04" leaves the line alone, "05" and "12" align it. A 30-character line gets ten
    // blanks in front, and the aligned text stays in LinhaImpressao.
    if (g.CodigoFinalizadora >= QLatin1String("05"))
        g.LinhaImpressao = g.LinhaImpressao.rightJustified(40, QLatin1Char(' '));
    (void)ncr(ctx, QStringLiteral("08") + g.LinhaImpressao, 2, 1, false);
}

// The answer differs by technology: the reply text for Yanco and NCR, "OK" or an empty text for
// Bematech, and the library's number written as text for Daruma. NFC-e mode answers "OK" without
// doing anything, and an unknown technology gives an empty text.
QString AbreGaveta(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "YANCO"))
        return yanco(ctx, QStringLiteral("26"), 10, 1, false);
    if (eh(ctx, "NCR"))
        return ncrComStatus(ctx, QStringLiteral("21"), 2, 1, 3);
    if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_AcionaGaveta);
        return g.RetornoECF.toInt() == 1 ? kOK : QString(QLatin1String(""));
    }
    if (eh(ctx, "DARUMA"))
        return QString::number(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_AcionaGaveta));
    if (eh(ctx, "NFC-e"))
        return kOK;
    return {};
}

// The line count is appended in decimal without padding, so 5 lines make "215" for Yanco and "065"
// for NCR. The other technologies answer "OK" with no paper moved.
QString AvancaPapel(Contexto& ctx, int linhas) {
    if (eh(ctx, "YANCO"))
        return yanco(ctx, QStringLiteral("21") + QString::number(linhas), 4, 1, false);
    if (eh(ctx, "NCR"))
        return ncrComStatus(ctx, QStringLiteral("06") + QString::number(linhas), 2, 1, 3);
    return kOK;
}

// Yanco takes the operator's name and NCR the code; the other technologies send nothing and answer
// "OK".
QString IdentificaOperador(Contexto& ctx, const QString& nomeOperador, const QString& codigoOperador) {
    if (eh(ctx, "YANCO"))
        return yanco(ctx, QStringLiteral("11") + nomeOperador.leftJustified(13, QLatin1Char(' '), true), 10, 1, false);
    if (eh(ctx, "NCR"))
        return ncrComStatus(ctx, QStringLiteral("07") + codigoOperador, 2, 1, 5);
    return kOK;
}

// Cuts on Bematech only and does nothing elsewhere. The result replaces RetornoECF, so read the
// outcome of an earlier command before calling this.
void AcionaGuilhotina(Contexto& ctx) {
    if (eh(ctx, "BEMATECH"))
        ctx.g->RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_AcionaGuilhotinaMFD, 1);
}

} // namespace Comandos_Impressora

namespace Funcoes_Genericas {

// Undoes the locks set by the opening routines above. Each step sets a fixed state instead of
// counting, so one call is enough after several opens and a repeated call changes nothing.
void LiberaConsoleImpressao(Contexto& ctx) {
    ctx.g->EntradaBloqueada = false;
    travaMenus(ctx, false);
    habilitaConsole(ctx, true);
    blockInput(ctx, false);
}

} // namespace Funcoes_Genericas
} // namespace lumivo
