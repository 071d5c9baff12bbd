// Printer status and receipt state: the receipt-state query, the readiness check, the drawer
// and paper queries, the Yanco status command and the five status readers.

#include "base/CupomEmAndamento.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"

#include <QLocale>

namespace lumivo {

using driver::bema;
using driver::caixaCritica;
using driver::caixaSemIcone;
using driver::chamar;
using driver::consulta;
using driver::daruma;
using driver::eh;

namespace {

// The first text is compared with what the Yanco driver returns, so its spelling matters; the
// second is only shown to the operator.
const QString kNaoRespondeYanco = QStringLiteral("Impressora não responde");
const QString kNaoResponde = QStringLiteral("Impressora Não Responde");
const QChar kBarra = QLatin1Char('\\');

// NCR status command "31": the run of twelve flags, or "Erro". A shorter block, even with a good
// sum, is a broken exchange: its missing flags must not read as "closed" or "no paper".
QString statusNCR(Contexto& ctx) {
    if (!ctx.MSComm1)
        return QStringLiteral("Erro");
    const QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QStringLiteral("31"), 2, 1, true);
    // "Erro" has four characters, so this one test catches a failed exchange as well as a short
    // block.
    if (r.size() < 12)
        return QStringLiteral("Erro");
    return r;
}

// One character of a reply, 1-based; empty past the end.
QString car(const QString& s, int pos) { return s.mid(pos - 1, 1); }
// A flag character as the readers take it: a non-digit reads as 0.
int digito(const QString& c) { return (c.size() == 1 && c[0].isDigit()) ? c[0].digitValue() : 0; }

// The number in the sale screen's subtotal box ("12,50", "1.234,56" or "12.50").
double numeroTela(const QString& texto) {
    bool ok = false;
    // The Brazilian reading goes first because only it understands "1.234,56". "12.50" is not
    // valid grouping there and falls to the second reading, which takes the point as decimal. Text
    // that neither accepts counts as 0.
    double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto.trimmed(), &ok);
    if (!ok)
        v = texto.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

namespace Comandos_Impressora {

// Answers 1 for no open receipt, 2 for an open one and 5 when nothing was learned. The Yanco
// branch puts its reading in StatusCupomECF through LeStatusYanco, and the returned value stays 5.
QVariant StatusCupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QVariant resposta = 5;
    g.FechamentoIniciadoECF = 0;
    if (eh(ctx, "BEMATECH")) {
        short flags = 0;
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_FlagsFiscais, &flags);
        // Only the two lowest flags matter here. A value of 33 leaves 1, an open receipt; 35
        // leaves 3, an open receipt whose closing has begun.
        const int bits = flags & 3;
        resposta = bits == 0 ? 1 : 2;
        if (bits == 3)
            g.FechamentoIniciadoECF = 1;
        g.EstadoCupom = resposta.toInt();
    } else if (eh(ctx, "NCR")) {
        // On a failed exchange the text is "Erro", which has no fifth character, so neither
        // comparison matches and the answer stays 5.
        const QString c = car(statusNCR(ctx), 5);
        if (c == QLatin1String("0")) {
            resposta = 1;
        } else if (c == QLatin1String("1")) {
            resposta = 2;
            g.CupomAberto = true;
        }
        g.EstadoCupom = resposta.toInt();
    } else if (eh(ctx, "YANCO")) {
        (void)Funcoes_Genericas::LeStatusYanco(ctx);
    } else if (eh(ctx, "DARUMA")) {
        BufferTexto b(2);
        if (chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_StatusCupomFiscal, b.dados()) != 0) {
            const QString c = b.texto().left(1);
            // The printer's character is returned as text, not as a number, so callers must
            // convert the variant. When the call returns 0, the answer stays 5 and EstadoCupom
            // keeps its earlier value.
            resposta = c;
            g.EstadoCupom = digito(c);
        }
    } else if (eh(ctx, "NFC-e")) {
        const DriverECF* d = ctx.driverECF;
        // While the sale screen is visible its subtotal decides: "12,50" means open, zero or
        // unreadable text means none. The database is consulted only when the screen is not
        // showing.
        if (d && d->vendaVisivel && d->vendaVisivel()) {
            resposta = numeroTela(d->subTotalVenda ? d->subTotalVenda() : QString()) > 0 ? 2 : 1;
        } else {
            // A local file that cannot be read says nothing about the receipt: no answer.
            // Only a sale in progress counts: issued notes waiting for the copy are not one.
            // Only whether there is one matters: the key alone (served by the index of these
            // rows) spares the driver describing every column of the wide row on every item.
            static const QString emAndamento =
                QStringLiteral("SELECT Cod_Cupom FROM Tb_CUPOM WHERE ") + CupomEmAndamento::condicao(true);
            // This return comes before EstadoCupom is written, so the last known state survives a
            // failed query.
            if (!consulta(ctx, ctx.form2->Ado_NFCe, emAndamento))
                return resposta;
            resposta = ctx.form2->Ado_NFCe.vazio() ? 1 : 2;
        }
        g.EstadoCupom = resposta.toInt();
    }
    return resposta;
}

// The result is also left in StatusVerificaImpressora. Failures are spelled "ERRO" for Bematech
// and Daruma but "Erro" for NCR and Yanco, so a caller does best to test for "OK". A technology
// without a branch here, such as NFC-e, answers "OK".
QString VerificaImpressora(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.StatusVerificaImpressora = QStringLiteral("OK");
    if (eh(ctx, "BEMATECH")) {
        BibliotecaBematech* b = bema(ctx);
        g.RetornoECF = chamar(b, &BibliotecaBematech::Bematech_FI_VerificaImpressoraLigada);
        if (g.RetornoECF.toInt() != 1)
            g.StatusVerificaImpressora = QStringLiteral("ERRO");
        // This runs even when the first check failed. RetornoECF then holds the second result, but
        // the "ERRO" already set stays, since nothing below puts "OK" back.
        g.RetornoECF = chamar(b, &BibliotecaBematech::Bematech_FI_VerificaEstadoImpressoraMFD, &g.StatusACK,
                              &g.StatusST1, &g.StatusST2, &g.StatusST3);
        // 128 is the top bit of the first status byte, which StatusBematechTexto words as the end
        // of paper.
        if (g.StatusST1 >= 128)
            g.StatusVerificaImpressora = QStringLiteral("ERRO");
    } else if (eh(ctx, "NCR")) {
        // The tenth flag is the paper: "1" passes, while "0" or a failed exchange gives "Erro".
        // Any other character is handed back as it came.
        const QString c = car(statusNCR(ctx), 10);
        if (c.isEmpty() || c == QLatin1String("0"))
            g.StatusVerificaImpressora = QStringLiteral("Erro");
        else if (c != QLatin1String("1"))
            g.StatusVerificaImpressora = c;
    } else if (eh(ctx, "YANCO")) {
        // Only a status reply counts as ready: every failure text of the exchange is "Erro".
        const QString r = LeStatus(ctx);
        if (r == kNaoRespondeYanco || !r.contains(kBarra))
            g.StatusVerificaImpressora = QStringLiteral("Erro");
    } else if (eh(ctx, "DARUMA")) {
        BibliotecaDaruma* d = daruma(ctx);
        // The status bytes are requested only from a printer that answered, so the test on
        // StatusST1 is not reached after a failed first call.
        if (chamar(d, &BibliotecaDaruma::Daruma_FI_VerificaImpressoraLigada) != 1) {
            g.StatusVerificaImpressora = QStringLiteral("ERRO");
        } else {
            (void)chamar(d, &BibliotecaDaruma::Daruma_FI_VerificaEstadoImpressora, &g.StatusACK, &g.StatusST1,
                         &g.StatusST2);
            if (g.StatusST1 >= 128)
                g.StatusVerificaImpressora = QStringLiteral("ERRO");
        }
    }
    return g.StatusVerificaImpressora;
}

// The answer 3 means that no state could be read. For NCR the printer's flag is turned round: "1"
// gives 0 and any other digit gives 1, the same sense LeStatusNCR uses.
qint16 VerificaEstadoGaveta(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    qint16 resposta = 3;
    if (eh(ctx, "YANCO")) {
        QString r = LeStatus(ctx);
        if (r == kNaoRespondeYanco) {
            caixaSemIcone(ctx, r);
        } else {
            // With one character in each of the first three fields, the fourth character left is
            // the drawer field: "0\1\0\1\" becomes "0101" and gives 1. A failure text such as
            // "Problemas de Comunicação" has a letter there, so the answer stays 3.
            r.remove(kBarra);
            const QString c = car(r, 4);
            if (c.size() == 1 && c[0].isDigit())
                resposta = static_cast<qint16>(c[0].digitValue());
        }
    } else if (eh(ctx, "NCR")) {
        const QString r = statusNCR(ctx);
        if (r == QLatin1String("Erro")) {
            caixaSemIcone(ctx, kNaoResponde);
        } else {
            const QString c = car(r, 3);
            if (c == QLatin1String("1"))
                resposta = 0;
            else if (c.size() == 1 && c[0].isDigit())
                resposta = 1;
        }
    } else if (eh(ctx, "BEMATECH")) {
        short estado = 0;
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaEstadoGaveta, &estado);
        // The variable is used only after a successful call; otherwise the operator is told and 3
        // is returned.
        if (g.RetornoECF.toInt() == 1)
            resposta = estado;
        else
            caixaSemIcone(ctx, kNaoResponde);
    } else if (eh(ctx, "DARUMA")) {
        short estado = 0;
        (void)chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaEstadoGaveta, &estado);
        resposta = estado;
    } else if (eh(ctx, "NFC-e")) {
        resposta = 1;
    }
    return resposta;
}

// Answers 0 for paper present, 1 for none, 2 for little and 3 when the state is unknown, as for
// Yanco and NCR. An empty optional is the Daruma failure, already shown to the operator.
std::optional<int> VerificaEstadoPapel(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_VerificaEstadoImpressoraMFD, &g.StatusACK,
                              &g.StatusST1, &g.StatusST2, &g.StatusST3);
        // Status bytes of a call that failed are those of an earlier reading: no answer.
        if (g.RetornoECF.toInt() != 1)
            return 3;
        // The higher bit is tested first because a byte with both bits set also passes the test
        // for 64. A byte of 66 gives 2, while 194 gives 1.
        if (g.StatusST1 >= 128)
            return 1;
        return g.StatusST1 >= 64 ? 2 : 0;
    }
    if (eh(ctx, "DARUMA")) {
        // Local variables keep this query from touching the status bytes in the global state,
        // unlike the Bematech branch.
        short ack = 0, st1 = 0, st2 = 0;
        if (chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VerificaEstadoImpressora, &ack, &st1, &st2) == 0) {
            caixaCritica(ctx, QStringLiteral("Erro Status do Papel"));
            return std::nullopt;
        }
        return st1 >= 144 ? 1 : 0;
    }
    if (eh(ctx, "NFC-e"))
        return 0;
    return 3;
}

// For other technologies this is a plain "OK" with no exchange. For Yanco it is the raw reply,
// fields separated by "\", or a failure text, so callers look for a "\" to tell them apart.
QString LeStatus(Contexto& ctx) {
    if (!eh(ctx, "YANCO"))
        return QStringLiteral("OK");
    if (!ctx.MSComm1)
        return kNaoRespondeYanco;
    // Each call uses up a sequence number. Command "25" has no reply code, so the data part starts
    // directly with the first status field.
    const QByteArray pacote = Funcoes_Genericas::MontaPacoteYanco(*ctx.g, QStringLiteral("25"));
    return Funcoes_Genericas::EnviaComandoYanco(*ctx.g, *ctx.MSComm1, pacote, 20, 1, true);
}

} // namespace Comandos_Impressora

namespace Funcoes_Genericas {

namespace {
// An absent paper state becomes an empty text, which stays distinct from "0", paper present.
QString textoPapel(const std::optional<int>& p) { return p ? QString::number(*p) : QString(); }

// Shared ending of the Bematech, Daruma and NFC-e readers. For Bematech each query overwrites
// RetornoECF, so afterwards it holds the result of the receipt query, not that of the reader's own
// calls.
void gavetaPapelCupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.StatusGaveta = QString::number(Comandos_Impressora::VerificaEstadoGaveta(ctx));
    g.StatusPapel = textoPapel(Comandos_Impressora::VerificaEstadoPapel(ctx));
    g.StatusCupomECF = Comandos_Impressora::StatusCupom(ctx).toString();
}
} // namespace

// The fields are stored only after both checks pass, so a failed reading leaves the previous
// status whole.
bool LeStatusYanco(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString r = Comandos_Impressora::LeStatus(ctx);
    // A valid frame with an empty data part also lands here and is shown as no answer.
    if (r == kNaoRespondeYanco || !r.contains(kBarra)) {
        // A failure text of the exchange in place of the status reply.
        caixaSemIcone(ctx, r.isEmpty() ? kNaoRespondeYanco : r);
        return false;
    }
    // The closing "\" makes split add an empty piece at the end, so twelve complete fields give
    // thirteen pieces.
    const QStringList campos = r.split(kBarra);
    // Twelve fields, each ended by "\": a shorter reply was cut short and is not taken.
    if (campos.size() < 13) {
        caixaSemIcone(ctx, QStringLiteral("Problemas de Comunicação"));
        return false;
    }
    g.StatusMemoriaFiscal = campos[0];
    g.StatusModoECF = campos[1];
    g.StatusImpressora = campos[2];
    g.StatusGaveta = campos[3];
    g.StatusPapel = campos[4];
    g.StatusCupomECF = campos[5];
    // Pieces 6 and 7 are not stored, hence the jump in the index.
    g.StatusReservado = campos[8];
    g.EspacoLivreMF = campos[9];
    g.HoraStatusECF = campos[10];
    g.DataStatusECF = campos[11];
    return true;
}

bool LeStatusNCR(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString r = statusNCR(ctx);
    if (r == QLatin1String("Erro")) {
        caixaSemIcone(ctx, kNaoResponde);
        return false;
    }
    const QString s = r.left(12);
    g.StatusMemoriaFiscal = car(s, 3);
    g.StatusModoECF = car(s, 4);
    // The flags are turned into the codes the other readers store, which often reverses them: a
    // "0" here becomes "1".
    g.StatusImpressora = digito(car(s, 1)) == 0 ? QStringLiteral("1") : QStringLiteral("0");
    g.StatusGaveta = digito(car(s, 3)) == 0 ? QStringLiteral("1") : QStringLiteral("0");
    // A paper flag of "0" becomes "1", the value VerificaEstadoPapel uses for no paper.
    g.StatusPapel = digito(car(s, 10)) == 0 ? QStringLiteral("1") : QStringLiteral("0");
    // Here 0 becomes "1" and other digits become "2", in line with the answers of StatusCupom.
    g.StatusCupomECF = digito(car(s, 5)) == 0 ? QStringLiteral("1") : QStringLiteral("2");
    return true;
}

bool LeStatusBematech(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    BibliotecaBematech* b = bema(ctx);
    g.RetornoECF = chamar(b, &BibliotecaBematech::Bematech_FI_VerificaImpressoraLigada);
    BufferTexto modo(1);
    // The mode is asked only of a printer that answered. Both calls leave their result in
    // RetornoECF, so the single test below covers either failure.
    if (g.RetornoECF.toInt() == 1)
        g.RetornoECF = chamar(b, &BibliotecaBematech::Bematech_FI_VerificaModoOperacao, modo.dados());
    if (g.RetornoECF.toInt() != 1) {
        caixaSemIcone(ctx, kNaoResponde);
        return false;
    }
    g.StatusMemoriaFiscal = QStringLiteral("0");
    // Only mode "0" gives "5" here; any other text, even an empty one, gives "0". The Daruma
    // reader leans the other way, and only mode "1" gives "0" there.
    g.StatusImpressora = modo.texto() == QLatin1String("0") ? QStringLiteral("5") : QStringLiteral("0");
    gavetaPapelCupom(ctx);
    return true;
}

bool LeStatusDaruma(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    BibliotecaDaruma* d = daruma(ctx);
    BufferTexto modo(1);
    (void)chamar(d, &BibliotecaDaruma::Daruma_FI_VerificaModoOperacao, modo.dados());
    // RetornoDLL and StatusImpressora are written before the check that the printer is on, so they
    // change even when this function returns false.
    g.RetornoDLL = modo.texto();
    g.StatusImpressora = g.RetornoDLL == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("5");
    if (chamar(d, &BibliotecaDaruma::Daruma_FI_VerificaImpressoraLigada) != 1) {
        if (ctx.status)
            ctx.status->mostrar(QStringLiteral("Problemas Encontrado na Impressora"));
        return false;
    }
    g.StatusMemoriaFiscal = QStringLiteral("0");
    gavetaPapelCupom(ctx);
    return true;
}

// No printer is asked: the drawer and paper queries answer fixed values for NFC-e, and only the
// receipt state is looked up.
bool LeStatusNFCe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.StatusMemoriaFiscal = QStringLiteral("0");
    g.StatusImpressora = QStringLiteral("0");
    gavetaPapelCupom(ctx);
    return true;
}

// Takes the first three characters as one status byte and the last three as another. "066128"
// gives 66 = 64 + 2, "Pouco Papel." and "Cupom Aberto.", then 128, the first text of the second
// table.
QString StatusBematechTexto(const QString& status) {
    // Leading digits of a three-character field, as the system reads a number out of text.
    auto valor = [](const QString& campo) {
        int v = 0;
        for (const QChar c : campo) {
            // Stopping at the first non-digit lets a shorter number keep its value: the field
            // "64," reads as 64. A field that begins with a non-digit reads as 0.
            if (!c.isDigit())
                break;
            v = v * 10 + c.digitValue();
        }
        return v;
    };
    // The order is the meaning: entry 0 belongs to bit 128 and entry 7 to bit 1, so both tables
    // need exactly eight texts in this order.
    static const char* const textosST1[] = {
        "Fim de Papel.", "Pouco Papel.", "Erro no Relógio.", "Impressora em Erro.",
        "Primeiro dado de CMD não foi ESC.", "Comando Inexistente.", "Cupom Aberto.",
        "Número de parâmetros de CMD inválido."};
    static const char* const textosST2[] = {
        "Tipo de parâmetro de CMD inválido", "Memória Fiscal lotada.", "Erro na Memória RAM CMOS Não Volátil.",
        "Alíquota não programada.", "Capac. de alíq. programáveis lotada.", "Cancelamento não permitido.",
        "CGC/IE do proprietário não programados.", "Comando não executado."};
    QString resultado;
    auto decodifica = [&resultado](int v, const char* const* textos) {
        int bit = 128;
        for (int i = 0; i < 8; ++i, bit /= 2) {
            // Subtracting each bit once found leaves the lower bits for the next turns. The loop
            // stops after eight entries, so a field above 255 cannot run past the table.
            if (v >= bit) {
                // The line break goes before each text, so a result with messages starts with one,
                // and two zero bytes give an empty result.
                resultado += QLatin1Char('\n') + QString::fromUtf8(textos[i]);
                v -= bit;
            }
        }
    };
    decodifica(valor(status.left(3)), textosST1);
    decodifica(valor(status.right(3)), textosST2);
    return resultado;
}

} // namespace Funcoes_Genericas
} // namespace lumivo
