// Printer brand, model, firmware and payment-form readings; programming of the Bematech payment
// forms and of the Daruma receipt lines.

#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"

#include <cmath>

namespace lumivo {

using driver::bema;
using driver::chamar;
using driver::consulta;
using driver::daruma;
using driver::eh;
using driver::informacaoDaruma;
using driver::meio;
using driver::numero;

namespace Comandos_Impressora {

namespace {
struct MarcaModelo {
    QString marca, modelo;
};
// Leaves the library's result in g.RetornoECF as a side effect. The texts are returned whatever
// that result is, so both callers test RetornoECF afterwards to learn whether the reading worked.
MarcaModelo marcaModeloBematech(Contexto& ctx) {
    BufferTexto marca(16), modelo(21), tipo(8);
    ctx.g->RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_MarcaModeloTipoImpressoraMFD, marca.dados(),
                               modelo.dados(), tipo.dados());
    return {marca.texto().left(15).trimmed(), modelo.texto().left(20).trimmed()};
}
} // namespace

bool MarcaModeloTipo(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        const MarcaModelo mm = marcaModeloBematech(ctx);
        g.MarcaECFInformada = mm.marca;
        g.ModeloECFInformado = mm.modelo;
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "DARUMA")) {
        // Both Daruma readings are picked up from g.RetornoDLL, so the brand must be copied out
        // before the second call. Clearing it in between keeps the brand from being taken for the
        // model.
        const int r1 = informacaoDaruma(ctx, QStringLiteral("80"), 20);
        g.MarcaECFInformada = g.RetornoDLL.trimmed();
        g.RetornoDLL.clear();
        const int r2 = informacaoDaruma(ctx, QStringLiteral("81"), 20);
        g.ModeloECFInformado = g.RetornoDLL.trimmed();
        // Only the second code is kept in g.RetornoECF. A failure of the first reading shows in
        // the return value alone.
        g.RetornoECF = r2;
        return r1 == 1 && r2 == 1;
    }
    if (eh(ctx, "NFC-e")) {
        Cursor& c = ctx.form2->BD;
        // False when the query fails or when the table has no row, and then g.ModeloECFInformado
        // keeps what it had.
        const bool lido = consulta(ctx, c, QStringLiteral("SELECT * FROM Tb_ECF")) && !c.vazio();
        if (lido) {
            c.primeiro();
            g.ModeloECFInformado = c.texto(QStringLiteral("Marca")).trimmed();
        }
        ctx.msg->aviso(QStringLiteral("Pega Marca NFC-e\r\nEstá pegando a Marca do ECF no Banco de Dados\r\n"
                                      "Não Implementado!"),
                       g.TituloSistema, Icone::Informacao);
        return lido;
    }
    return false;
}

bool ModeloImpressora(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        // The call also sets g.RetornoECF, which the next line tests, so the order of these two
        // lines matters.
        g.RetornoModeloECF = marcaModeloBematech(ctx).modelo;
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "DARUMA")) {
        // The result here is the model itself, not a success flag: 4 and 5 are the codes
        // recognised. With another value the function returns false and g.RetornoModeloECF is left
        // as it was.
        g.CodigoRetornoECF = static_cast<qint16>(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaModeloECF));
        if (g.CodigoRetornoECF == 4) {
            g.RetornoModeloECF = QStringLiteral("FS600");
            return true;
        }
        if (g.CodigoRetornoECF == 5) {
            g.RetornoModeloECF = QStringLiteral("FS700");
            g.ModeloECFInformado = g.RetornoModeloECF;
            return true;
        }
        return false;
    }
    if (eh(ctx, "NFC-e")) {
        g.RetornoModeloECF = QStringLiteral("NFC-e");
        g.ModeloECFInformado = g.RetornoModeloECF;
        return true;
    }
    return false;
}

bool VersaoFirmware(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // The status window is optional, so the reading also works in a context that has none.
    if (ctx.status)
        ctx.status->mostrar(QStringLiteral("Aguarde... Iniciando Sistema"));
    if (eh(ctx, "BEMATECH")) {
        BufferTexto b(7);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VersaoFirmwareMFD, b.dados());
        // Stored before the result is checked, so after a false return g.VersaoSB is not the
        // previous version but whatever the buffer held.
        g.VersaoSB = b.texto().left(6);
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "DARUMA")) {
        g.CodigoRetornoECF = static_cast<qint16>(informacaoDaruma(ctx, QStringLiteral("83"), 6));
        g.VersaoSB = g.RetornoDLL;
        return g.CodigoRetornoECF == 1;
    }
    if (eh(ctx, "NFC-e")) {
        g.VersaoSB = QStringLiteral("010000");
        return true;
    }
    return false;
}

bool NumeroSerieMemoriaFiscal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QString serie;
    // Stays true for NFC-e, which makes no device call and takes the serial number already held in
    // g.NumeroSerieECF.
    bool ok = true;
    if (eh(ctx, "BEMATECH")) {
        BufferTexto b(21);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_NumeroSerieMemoriaMFD, b.dados());
        serie = b.texto();
        ok = g.RetornoECF.toInt() == 1;
    } else if (eh(ctx, "DARUMA")) {
        g.CodigoRetornoECF = static_cast<qint16>(informacaoDaruma(ctx, QStringLiteral("163"), 20));
        serie = g.RetornoDLL;
        ok = g.CodigoRetornoECF == 1;
    } else if (eh(ctx, "NFC-e")) {
        serie = g.NumeroSerieECF;
    } else {
        return false;
    }
    // Keeps the field exactly 20 characters wide: a 15-character serial gains five spaces on the
    // right, and the final true cuts a longer one down to 20. It is stored even when ok is false,
    // while an unknown brand has already returned without touching it.
    g.NumeroSerieMFD = serie.trimmed().leftJustified(20, QLatin1Char(' '), true);
    return ok;
}

bool VerificaFormasPagamento(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // An amount of blanks (a slot not programmed) reads as 0.
    auto valor = [](const QString& digitos, double divisor) {
        // The digits carry no decimal point, so the divisor puts it in: "00000000012345" with 100
        // gives 123.45. Rounding to two places removes leftovers of the binary division.
        const auto v = numero(digitos);
        return v ? std::round(*v / divisor * 100.0) / 100.0 : 0.0;
    };
    if (eh(ctx, "BEMATECH")) {
        BufferTexto b(3016);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaFormasPagamentoMFD, b.dados());
        if (g.RetornoECF.toInt() != 1)
            return false;
        const QString r = b.texto();
        for (int i = 1; i <= 20; ++i) {
            // Records are 45 characters long but start 46 apart, which skips one character between
            // them: slot 1 starts at offset 0, slot 2 at 46 and slot 20 at 874.
            const QString registro = r.mid(46 * (i - 1), 45);
            const auto n = static_cast<size_t>(i - 1);
            g.FormasPagamentoECF[n] = registro.left(16).trimmed();
            // Positions given to meio count from 1, so 17 is the character right after the 16 of
            // the name.
            g.ValoresFormasPagamentoECF[n] = valor(meio(registro, 17, 14), 100);
            const QString flag = meio(registro, 45, 1);
            // The last character of the record is the linked-receipt flag. A missing or non-digit
            // character counts as 0, so a short reply does not break the loop.
            g.VinculadoFormasPagamentoECF[n] = (flag.size() == 1 && flag[0].isDigit()) ? flag[0].digitValue() : 0;
        }
        return true;
    }
    if (eh(ctx, "DARUMA")) {
        g.RetornoECF = informacaoDaruma(ctx, QStringLiteral("169"), 573);
        if (g.RetornoECF.toInt() != 1)
            return false;
        const QString r = g.RetornoDLL;
        for (int i = 1; i <= 20; ++i) {
            const auto n = static_cast<size_t>(i - 1);
            // Names and amounts lie in two separate blocks: 20 names of 15 characters fill
            // positions 1 to 300, then the amounts follow from 301, 13 characters each. Slot 2
            // therefore has its name at 16 and its amount at 314.
            g.FormasPagamentoECF[n] = meio(r, 1 + 15 * (i - 1), 15).trimmed();
            g.ValoresFormasPagamentoECF[n] = valor(meio(r, 301 + 13 * (i - 1), 13), 100);
            // Daruma's reading has no linked-receipt flag: none may be left from another printer.
            g.VinculadoFormasPagamentoECF[n] = 0;
        }
        return true;
    }
    if (eh(ctx, "NFC-e")) {
        static const char* const nomes[] = {"Dinheiro",       "CHEQUE",        "REC DIVERSOS", "OUTROS",
                                            "CARTÃO CRÉDITO", "CARTAO DÉBITO", "PIX"};
        for (size_t i = 0; i < 7; ++i) {
            // The names hold accented letters, so they must be decoded as UTF-8 and not as
            // Latin-1.
            g.FormasPagamentoECF[i] = QString::fromUtf8(nomes[i]);
            g.ValoresFormasPagamentoECF[i] = 0;
        }
        return true;
    }
    return false;
}

// Sends the filled entries of g.FormasPagamento to a Bematech printer one by one. A refused entry
// does not stop the loop; it only turns the result to false. Other brands program nothing and get
// true.
bool ProgramaFormaPagamento(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    bool todasAceitas = true;
    if (eh(ctx, "BEMATECH")) {
        const bool tefPadrao = g.UsaTefPadrao.toString().trimmed() == QLatin1String("1");
        QString vinculado = QStringLiteral("0");
        for (size_t slot = 0; slot <= 10; ++slot) {
            // Comes before the empty test so that slot 3 is programmed as a linked card form even
            // if it was blank, replacing a name already there.
            if (tefPadrao && slot == 3) {
                g.FormasPagamento[3] = QStringLiteral("CARTAO         ");
                vinculado = QStringLiteral("1");
            }
            if (g.FormasPagamento[slot].isEmpty())
                continue;
            // Named variables keep the bytes alive while the library reads them through constData.
            // Trimming sends "CARTAO" without its padding.
            const QByteArray nome = g.FormasPagamento[slot].trimmed().toLatin1();
            const QByteArray flag = vinculado.toLatin1();
            g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_ProgramaFormaPagamentoMFD,
                                  nome.constData(), flag.constData());
            // g.RetornoECF is overwritten by each slot and ends with the last one's code, so an
            // earlier refusal has to be remembered here.
            if (g.RetornoECF.toInt() != 1)
                todasAceitas = false;
            // The linked flag holds for one slot only. Without this reset, the slots after 3 would
            // be programmed as linked too.
            vinculado = QStringLiteral("0");
        }
    }
    // No box afterwards: the name of the last slot shown after programming was a leftover.
    g.ProgramacaoSilenciosa = 0;
    return todasAceitas;
}

// Uses the Daruma library without testing the brand. The result of the second line replaces that
// of the first in g.CodigoRetornoECF.
void ConfiguraMensagensPAF(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    BibliotecaDaruma* d = daruma(ctx);
    const QByteArray linha1 = (QStringLiteral("MD-5: ") + g.MD5Programa).toLatin1();
    g.CodigoRetornoECF = static_cast<qint16>(chamar(d, &BibliotecaDaruma::Daruma_Registry_AplMensagem1, linha1.constData()));
    g.CodigoRetornoECF =
        static_cast<qint16>(chamar(d, &BibliotecaDaruma::Daruma_Registry_AplMensagem2, "ILVO PAF-ECF"));
}

} // namespace Comandos_Impressora
} // namespace lumivo
