// Printer counters, dates and identification readings, left in the shared state. In NFC-e mode
// there is no printer: the answers come from the local Tb_ECF, Tb_Z and Tb_ConVendas, the
// computer's clock, or fixed values.

#include "base/FormaFiscal.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/ProtocoloNCR.h"

namespace lumivo {

using driver::bema;
using driver::chamar;
using driver::consulta;
using driver::daruma;
using driver::dataDePares;
using driver::eh;
using driver::formato;
using driver::horaDePares;
using driver::informacaoDaruma;
using driver::meio;
using driver::numero;
using driver::textoData;
using driver::textoHora;

namespace {

// Field k (1-based) of an NCR reply, when the "\" that ends it came.
std::optional<QString> campoNCR(const QString& resposta, int k) {
    // The reply "0012\000345\" has two closed fields: k = 2 gives "000345" and k = 3 nothing.
    // Counting the separators keeps a field that was cut off on the line from passing as a whole
    // one.
    if (resposta == QLatin1String("Erro") || resposta.count(QLatin1Char('\\')) < k)
        return std::nullopt;
    return resposta.section(QLatin1Char('\\'), k - 1, k - 1);
}

// A counter of the Yanco parameter block (1-based position, four digits); nothing when the
// block did not come whole.
std::optional<QString> contadorYanco(Contexto& ctx, int inicio) {
    const QString b = Comandos_Impressora::LeParametrosECF(ctx);
    const QString v = meio(b, inicio, 4);
    // The counter at 760 needs a block of at least 763 characters. Without the size test a cut
    // block could leave "12" of "1234", which still reads as a number.
    if (b.size() < inicio + 3 || !numero(v))
        return std::nullopt;
    return v;
}

// Sends one NCR command and picks field k of its reply. A missing port, "Erro" and a reply that is
// too short all end as nothing, so callers handle a single kind of failure.
std::optional<QString> respostaNCR(Contexto& ctx, const char* comando, int k) {
    if (!ctx.MSComm1)
        return std::nullopt;
    return campoNCR(Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QLatin1String(comando), 10, 1, true), k);
}

// A text getter of the Bematech library: buffer of `largura` blanks, result into RetornoECF,
// the first `usar` characters.
template <typename F>
QString textoBema(Contexto& ctx, F* BibliotecaBematech::*funcao, int largura, int usar) {
    // The result is stored but not judged here: after a failed call the text is whatever the
    // buffer holds. Callers must test RetornoECF for 1 or use a reader that refuses blanks, such
    // as contador or dataDePares.
    BufferTexto b(largura);
    ctx.g->RetornoECF = chamar(bema(ctx), funcao, b.dados());
    return b.texto().left(usar);
}

// The Daruma information read on a buffer of its own (RetornoDLL and the index untouched).
QString informacaoPropria(Contexto& ctx, const char* indice, int largura, int& resultado) {
    BufferTexto b(largura);
    // The result goes out through resultado because the two callers keep it in different fields:
    // NumeroSerie in CodigoRetornoECF, DataHoraUltimoDocumento in RetornoECF.
    resultado = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FIMFD_RetornaInformacao, indice, b.dados());
    return b.texto();
}

// The first row's first column of a query on a shared cursor; nothing when the query failed,
// there is no row, or the value is Null.
std::optional<QVariant> primeiroValor(Contexto& ctx, Cursor& c, const QString& sql) {
    // The cursor is shared, so whatever it was open on before is replaced, and SQL_Texto with it.
    // Do not call this while walking the rows of the same cursor.
    if (!consulta(ctx, c, sql) || c.vazio())
        return std::nullopt;
    c.primeiro();
    const QStringList cols = c.campos();
    if (cols.isEmpty())
        return std::nullopt;
    const QVariant v = c.campo(cols.first());
    // Null is kept apart from zero and from empty text, so that callers can apply their own
    // fallback, such as "ERRO" or "0001".
    if (v.isNull())
        return std::nullopt;
    return v;
}

// A counter reply as a number: only a text of digits counts.
bool contador(const QString& texto, double& destino) {
    // On a text that is no number destino keeps its earlier value, so only the answer tells a
    // fresh counter from an old one.
    const auto v = numero(texto);
    if (!v)
        return false;
    destino = *v;
    return true;
}

// ddmmyyyy of a Daruma reply (characters 1-2, 3-4, 5-8) as "dd/mm/yyyy" text, as the reply has it.
QString dataDaruma(const QString& r) { return meio(r, 1, 2) + u'/' + meio(r, 3, 2) + u'/' + meio(r, 5, 4); }
// inicio is 1-based: "25122023143005" with 9 gives "14:30:05". Nothing is checked, so blanks stay
// blanks between the colons.
QString horaDaruma(const QString& r, int inicio) {
    return meio(r, inicio, 2) + u':' + meio(r, inicio + 2, 2) + u':' + meio(r, inicio + 4, 2);
}

} // namespace

namespace Comandos_Impressora {

// Leaves the same text in NumeroLojaECF and in the answer. "ERRO" and blanks are no numbers, so
// formato lets them through unchanged and a failed reading stays visible after the padding.
QString NumeroLoja(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QString valor;
    if (eh(ctx, "BEMATECH")) {
        valor = textoBema(ctx, &BibliotecaBematech::Bematech_FI_NumeroLoja, 5, 4);
    } else if (eh(ctx, "DARUMA")) {
        BibliotecaDaruma* d = daruma(ctx);
        // RetornoECF ends with the result of this state check. The result of the reading below is
        // only compared with 0 and then dropped.
        g.RetornoECF = chamar(d, &BibliotecaDaruma::Daruma_FI_VerificaEstadoImpressora, &g.StatusACK, &g.StatusST1,
                              &g.StatusST2);
        BufferTexto b(4);
        valor = chamar(d, &BibliotecaDaruma::Daruma_FI_NumeroLoja, b.dados()) == 0 ? QStringLiteral("ERRO") : b.texto();
    } else if (eh(ctx, "NFC-e")) {
        const auto v = primeiroValor(ctx, ctx.form2->Ado_Parametros, QStringLiteral("SELECT LJ FROM Tb_ECF"));
        valor = v ? v->toString() : QStringLiteral("ERRO");
    }
    valor = formato(valor, 4);
    g.NumeroLojaECF = valor;
    return valor;
}

// Fills NumeroCaixaECF, which is separate from NumeroCaixa, the till already known to the program.
// Only the Yanco and NCR value is padded to four digits; the others stay as the reply or the table
// gives them, so a CX of 3 is stored as "3".
QString NumeroCaixa(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QString valor;
    if (eh(ctx, "BEMATECH")) {
        valor = textoBema(ctx, &BibliotecaBematech::Bematech_FI_NumeroCaixa, 5, 4);
    } else if (eh(ctx, "DARUMA")) {
        BufferTexto b(4);
        valor = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_NumeroCaixa, b.dados()) == 0 ? QStringLiteral("ERRO")
                                                                                              : b.texto();
    } else if (eh(ctx, "NFC-e")) {
        const auto v = primeiroValor(ctx, ctx.form2->Ado_Parametros, QStringLiteral("SELECT CX FROM Tb_ECF"));
        valor = v ? v->toString() : QStringLiteral("ERRO");
    } else if (eh(ctx, "YANCO") || eh(ctx, "NCR")) {
        // The till their parameter reading took at the start-up, in the four digits the other
        // printers give.
        valor = formato(g.NumeroCaixa, 4);
    }
    g.NumeroCaixaECF = valor;
    return valor;
}

// Bematech's reply contributes only its second character, and the "$" is added here: " R " becomes
// "R$". Nothing but the result code goes to the shared state.
QString SimboloMoeda(Contexto& ctx) {
    if (eh(ctx, "BEMATECH"))
        return textoBema(ctx, &BibliotecaBematech::Bematech_FI_SimboloMoeda, 3, 3).mid(1, 1) + u'$';
    if (eh(ctx, "DARUMA")) {
        BufferTexto b(2);
        return chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_SimboloMoeda, b.dados()) == 0 ? QStringLiteral("ERRO")
                                                                                             : b.texto();
    }
    if (eh(ctx, "NFC-e"))
        return QStringLiteral("R$");
    return {};
}

QString NumeroSerie(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QString serie;
    if (eh(ctx, "BEMATECH")) {
        serie = textoBema(ctx, &BibliotecaBematech::Bematech_FI_NumeroSerieMFD, 21, 20).trimmed();
    } else if (eh(ctx, "DARUMA")) {
        int r = 0;
        // DataHoraGravacaoSWBasico asks for the same index "78" and takes its 21st character as
        // MFAdicional. Here all 21 are kept and only blanks at the ends are dropped, so a letter
        // in that place stays part of the serial.
        serie = informacaoPropria(ctx, "78", 21, r).trimmed();
        g.CodigoRetornoECF = static_cast<qint16>(r);
    } else if (eh(ctx, "NFC-e")) {
        // A serial already held wins over the table, so a change of Serie_IF is not seen until
        // NumeroSerieECF is empty again.
        if (!g.NumeroSerieECF.trimmed().isEmpty())
            return g.NumeroSerieECF;
        Cursor& c = ctx.form2->Ado_Totais;
        if (!consulta(ctx, c, QStringLiteral("Select * FROM Tb_ECF")))
            return g.NumeroSerieECF;
        if (c.vazio()) {
            // Without a row in Tb_ECF the serial is made up of "LU", the CNPJ and the till in four
            // digits, so till 3 ends it in "0003".
            serie = QStringLiteral("LU") + g.EmitenteCNPJ + formato(g.NumeroCaixa, 4);
        } else {
            c.primeiro();
            serie = c.texto(QStringLiteral("Serie_IF")).trimmed();
        }
    }
    g.NumeroSerieECF = serie;
    return serie;
}

QString ClicheProprietario(Contexto& ctx) {
    if (eh(ctx, "BEMATECH"))
        return textoBema(ctx, &BibliotecaBematech::Bematech_FI_ClicheProprietario, 187, 186);
    if (eh(ctx, "DARUMA")) {
        BufferTexto b(400);
        return chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_ClicheProprietario, b.dados()) == 0
                   ? QStringLiteral("ERRO")
                   : b.texto();
    }
    if (eh(ctx, "NFC-e")) {
        Cursor& c = ctx.form2->Ado_Parametros;
        // A failed query and an empty table give the same text, which differs from the "ERRO" of
        // the Daruma branch; a caller that tests for failure must know both.
        if (!consulta(ctx, c, QStringLiteral("Select * FROM Tb_ConVendas")) || c.vazio())
            return QStringLiteral("ERRO de Inicialização");
        c.primeiro();
        const QStringList cols = c.campos();
        QStringList partes;
        // Takes the second to the fifth column by position, so the column order of Tb_ConVendas
        // matters. A missing column adds an empty part, which keeps the number of joined parts at
        // four.
        for (int i = 1; i <= 4; ++i)
            partes << (i < cols.size() ? c.texto(cols[i]) : QString());
        return partes.join(u' ');
    }
    return QStringLiteral("Erro");
}

// DataECF and HoraECF are written only after a good reading; on failure they keep their earlier
// values. The answer then is "Erro" on Bematech, "ERRO" on Daruma and empty for a technology
// without a branch. relogioImpressora depends on this, and ReducaoZPendente uses the DataECF left
// here.
QString DataHoraImpressora(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        BufferTexto d(7), h(7);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_DataHoraImpressora, d.dados(), h.dados());
        const auto data = dataDePares(d.texto());
        const auto hora = horaDePares(h.texto());
        // A reply that is no date (a printer that did not answer leaves blanks) is a failure.
        if (!data || !hora)
            return QStringLiteral("Erro");
        g.DataECF = textoData(*data);
        g.HoraECF = textoHora(*hora);
        // The answer is cut from the raw reply, so it differs from the stored fields: "251223" is
        // answered as "25/12/23" but stored as "25/12/2023", and a second of 60 is answered as 60
        // but stored as 59.
        const QString dt = d.texto(), ht = h.texto();
        return dt.mid(0, 2) + u'/' + dt.mid(2, 2) + u'/' + dt.mid(4, 2) + u' ' + ht.mid(0, 2) + u':' + ht.mid(2, 2) +
               u':' + ht.mid(4, 2);
    }
    if (eh(ctx, "DARUMA")) {
        (void)informacaoDaruma(ctx, QStringLiteral("66"), 14);
        // Fourteen digits, ddMMyyyy and then hhmmss. The call's result need not be looked at,
        // since a reply left blank fails both conversions below.
        const QString r = g.RetornoDLL;
        const QDate data = QDate::fromString(r.left(8), QStringLiteral("ddMMyyyy"));
        const QTime hora = QTime::fromString(r.mid(8, 6), QStringLiteral("hhmmss"));
        if (!data.isValid() || !hora.isValid())
            return QStringLiteral("ERRO");
        g.DataECF = textoData(data);
        g.HoraECF = textoHora(hora);
        return g.DataECF + u' ' + g.HoraECF;
    }
    if (eh(ctx, "NFC-e")) {
        // The clock is read once for both fields; two readings around midnight could join the old
        // date to the new time.
        const QDateTime agora = ctx.relogio->agora();
        g.DataECF = textoData(agora.date());
        g.HoraECF = textoHora(agora.time());
        return g.DataECF + u' ' + g.HoraECF;
    }
    return {};
}

// Reads the number of the last document into NumeroCOO without using one up. Bematech and Daruma
// overwrite the field even when the answer is false, while NCR, Yanco and NFC-e leave it alone on
// failure, so the answer has to be tested before the field is used.
bool NumeroCupom(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        g.NumeroCOO = textoBema(ctx, &BibliotecaBematech::Bematech_FI_NumeroCupom, 7, 6);
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "NCR")) {
        if (!ctx.MSComm1)
            return false;
        const QString r = Funcoes_Genericas::EnviaComandoSerial(ctx, *ctx.MSComm1, QStringLiteral("30"), 2, 1, true);
        // "Erro" is the exchange's failure, not a counter.
        if (r == QLatin1String("Erro") || r.size() < 7)
            return false;
        // The first character is skipped and the next six are the counter, hence the minimum of
        // seven above.
        g.NumeroCOO = r.mid(1, 6);
        return true;
    }
    if (eh(ctx, "YANCO")) {
        // The order of operation of the parameter block is the last document's COO.
        const auto coo = contadorYanco(ctx, 760);
        if (!coo)
            return false;
        // Four digits on the printer, the six of the stored form in the rows.
        g.NumeroCOO = FormaFiscal::contador(*coo).value_or(*coo);
        return true;
    }
    if (eh(ctx, "DARUMA")) {
        // The library fills two numbers, and only the second is kept.
        BufferTexto primeiro(6), ultimo(6);
        const int r = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_COO, primeiro.dados(), ultimo.dados());
        g.CodigoRetornoECF = static_cast<qint16>(r);
        g.NumeroCOO = ultimo.texto();
        return r == 1;
    }
    if (eh(ctx, "NFC-e")) {
        const auto v = primeiroValor(ctx, ctx.form2->Ado_Parametros, QStringLiteral("SELECT nCOO FROM Tb_ECF"));
        if (!v)
            return false;
        // The value is kept twice, as a number and as text of at least four digits: 57 gives 57
        // and "0057". This is a lookup only; ContadorCupomFiscal is what moves nCOO on.
        g.NumeroCOONFCe = v->toDouble();
        g.NumeroCOO = formato(v->toString(), 4);
        return true;
    }
    return false;
}

// On a printer this is a reading that can be repeated. In NFC-e mode it takes a number: each
// success moves nCOO on by one, so a second call for the same document uses up a second number.
// Yanco has no branch here and gets false.
bool ContadorCupomFiscal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH"))
        return contador(textoBema(ctx, &BibliotecaBematech::Bematech_FI_ContadorCupomFiscalMFD, 7, 6), g.ContadorCCF);
    if (eh(ctx, "DARUMA")) {
        g.RetornoECF = informacaoDaruma(ctx, QStringLiteral("30"), 6);
        // The text decides, not the library's result: a reply left blank is no number, so
        // ContadorCCF stays as it was and the answer is false.
        return contador(g.RetornoDLL, g.ContadorCCF);
    }
    if (eh(ctx, "NCR")) {
        // Reading "38": restarts-of-day, COO, CCF, GNF, CRO.
        const auto ccf = respostaNCR(ctx, "38", 3);
        return ccf && contador(*ccf, g.ContadorCCF);
    }
    if (eh(ctx, "NFC-e")) {
        Cursor& c = ctx.form2->Ado_Parametros;
        g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_ECF");
        if (!c.abrirTabela(QStringLiteral("Tb_ECF")) || c.vazio())
            return false;
        c.primeiro();
        // nCOO holds the next number to give out. With 57 the document gets 57 and the file 58;
        // with zero or Null the document gets 1 and the file 2.
        double ccf = c.campo(QStringLiteral("nCOO")).toDouble();
        if (ccf == 0)
            ccf = 1;
        c.definir(QStringLiteral("nCOO"), static_cast<qint64>(ccf) + 1);
        // The number is taken only once it is used up in the file: never hand out one twice.
        if (!c.gravar())
            return false;
        g.ContadorCCF = ccf;
        return true;
    }
    return false;
}

QString NumeroReducoes(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // Four blanks stand for "no reading". They are set before any branch runs, so a failed query
    // or a technology without a branch cannot answer with the counter of an earlier call.
    g.ContadorReducoes = QStringLiteral("    ");
    if (eh(ctx, "BEMATECH")) {
        const QString v = formato(textoBema(ctx, &BibliotecaBematech::Bematech_FI_NumeroReducoes, 5, 4), 4);
        g.NumeroReducao = v;
        g.ContadorReducoes = v;
    } else if (eh(ctx, "DARUMA")) {
        g.RetornoECF = informacaoDaruma(ctx, QStringLiteral("24"), 4);
        g.NumeroReducao = g.RetornoDLL;
        g.ContadorReducoes = g.RetornoDLL;
    } else if (eh(ctx, "YANCO") || eh(ctx, "NCR")) {
        // Yanco gives the counter at position 755 of its parameter block, NCR as the first field
        // of reading "39". After a failure the two fields differ: NumeroReducao is empty,
        // ContadorReducoes keeps its four blanks.
        const auto crz = eh(ctx, "YANCO") ? contadorYanco(ctx, 755) : respostaNCR(ctx, "39", 1);
        // No reading leaves no counter, never the one of an earlier reading.
        g.NumeroReducao = crz.value_or(QString());
        if (crz)
            g.ContadorReducoes = *crz;
    } else if (eh(ctx, "NFC-e")) {
        Cursor& z = ctx.form2->BD_Geral;
        // A failed query returns the blanks and leaves NumeroReducao untouched. It must not fall
        // through to the CRZ below, which is meant for a table that was read and has no rows.
        if (!consulta(ctx, z, QStringLiteral("SELECT Z FROM Tb_Z")))
            return g.ContadorReducoes;
        if (!z.vazio()) {
            // Z is text: the highest number, not the highest text ("12" above "7").
            std::optional<qint64> maior;
            for (z.primeiro(); !z.eof(); z.proximo()) {
                const auto v = numero(z.texto(QStringLiteral("Z")));
                if (v && (!maior || *v > *maior))
                    maior = static_cast<qint64>(*v);
            }
            // Rows that hold no number are skipped: "7", "12" and "x" give "0012". When no row has
            // a number, the blanks stay.
            if (maior) {
                g.NumeroReducao = QString::number(*maior).rightJustified(4, QLatin1Char('0'));
                g.ContadorReducoes = g.NumeroReducao;
            }
        } else {
            // With no reduction recorded yet, the counter comes from CRZ in Tb_ECF, or is "0001"
            // when that is missing too. The query runs on a second cursor, so BD_Geral stays on
            // Tb_Z.
            const auto crz = primeiroValor(ctx, ctx.form2->BD_Geral1, QStringLiteral("SELECT CRZ FROM Tb_ECF"));
            g.NumeroReducao = crz ? formato(crz->toString(), 4) : QStringLiteral("0001");
            g.ContadorReducoes = g.NumeroReducao;
        }
    }
    return g.ContadorReducoes;
}

bool GrandeTotal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        // The total stays text all the way, padded to 18 digits. This branch overwrites
        // GrandeTotalECF before the result is tested, whereas Daruma's stores it only after result
        // 1.
        g.GrandeTotalECF = formato(textoBema(ctx, &BibliotecaBematech::Bematech_FI_GrandeTotal, 19, 18), 18);
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "DARUMA")) {
        BufferTexto b(18);
        g.CodigoRetornoECF = static_cast<qint16>(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_GrandeTotal, b.dados()));
        if (g.CodigoRetornoECF != 1)
            return false;
        g.GrandeTotalECF = formato(b.texto(), 18);
        return true;
    }
    if (eh(ctx, "NFC-e")) {
        g.GrandeTotalECF = QStringLiteral("000000000000000000");
        return true;
    }
    return false;
}

// Bematech and Daruma write VendaBrutaDiaria before their result is judged. ReducaoZPendente
// ignores the answer and goes by the text, where blanks are no number and so count as no sales.
bool VendaBruta(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        g.VendaBrutaDiaria = textoBema(ctx, &BibliotecaBematech::Bematech_FI_VendaBruta, 19, 18);
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "DARUMA")) {
        BufferTexto b(18);
        g.CodigoRetornoECF = static_cast<qint16>(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_VendaBruta, b.dados()));
        g.VendaBrutaDiaria = b.texto();
        return g.CodigoRetornoECF == 1;
    }
    if (eh(ctx, "NFC-e")) {
        // With sales of zero, ReducaoZPendente never answers true in NFC-e mode.
        g.VendaBrutaDiaria = QStringLiteral("0");
        return true;
    }
    return false;
}

// Yanco and NCR leave ContadorReinicios alone when the reading fails, while Daruma overwrites it
// first, so the answer must be tested. Bematech has no branch and gets false.
bool RetornaCRO(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "YANCO") || eh(ctx, "NCR")) {
        // Yanco keeps this counter at position 750, just before the one NumeroReducoes reads at
        // 755; NCR gives it as the fifth field of reading "38", whose third is the CCF.
        const auto cro = eh(ctx, "YANCO") ? contadorYanco(ctx, 750) : respostaNCR(ctx, "38", 5);
        if (!cro)
            return false;
        g.ContadorReinicios = *cro;
        return true;
    }
    if (eh(ctx, "DARUMA")) {
        BufferTexto b(4);
        g.CodigoRetornoECF = static_cast<qint16>(chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_RetornaCRO, b.dados()));
        g.ContadorReinicios = b.texto();
        return g.CodigoRetornoECF == 1;
    }
    if (eh(ctx, "NFC-e")) {
        g.ContadorReinicios = QStringLiteral("01");
        return true;
    }
    return false;
}

namespace {
// The three document counters share one shape.
template <typename F>
bool contadorDocumento(Contexto& ctx, F* BibliotecaBematech::*funcao, int largura, const char* indice, double& destino) {
    // largura is the number of digits in the reply. Bematech gets a buffer one wider and the extra
    // place is cut off, Daruma gets the bare width: for 6 digits, 7 and 6. destino changes only
    // when the text is a number, except in NFC-e mode, where it is set to 0.
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH"))
        return contador(textoBema(ctx, funcao, largura + 1, largura), destino);
    if (eh(ctx, "DARUMA")) {
        g.RetornoECF = informacaoDaruma(ctx, QLatin1String(indice), largura);
        return contador(g.RetornoDLL, destino);
    }
    if (eh(ctx, "NFC-e")) {
        destino = 0;
        return true;
    }
    return false;
}
} // namespace

bool ContadorComprovantesCredito(Contexto& ctx) {
    // The last argument refers to the field in the shared state, so the helper writes ContadorCDC
    // directly. This counter has four digits, the two below have six.
    return contadorDocumento(ctx, &BibliotecaBematech::Bematech_FI_ContadorComprovantesCreditoMFD, 4, "45",
                             ctx.g->ContadorCDC);
}

bool ContadorRelatoriosGerenciais(Contexto& ctx) {
    return contadorDocumento(ctx, &BibliotecaBematech::Bematech_FI_ContadorRelatoriosGerenciaisMFD, 6, "33",
                             ctx.g->ContadorGRG);
}

bool NumeroOperacoesNaoFiscais(Contexto& ctx) {
    return contadorDocumento(ctx, &BibliotecaBematech::Bematech_FI_NumeroOperacoesNaoFiscais, 6, "28",
                             ctx.g->ContadorGNF);
}

bool DataHoraReducao(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        BufferTexto d(7), h(7);
        // Both replies must parse before either field is written, so the date and the time stored
        // always come from the same reading.
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_DataHoraReducao, d.dados(), h.dados());
        const auto data = dataDePares(d.texto());
        const auto hora = horaDePares(h.texto());
        if (!data || !hora)
            return false;
        g.DataUltimaReducao = textoData(*data);
        g.HoraUltimaReducao = textoHora(*hora);
        return true;
    }
    if (eh(ctx, "DARUMA")) {
        BufferTexto d(6), h(6);
        g.CodigoRetornoECF = static_cast<qint16>(
            chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_DataHoraReducao, d.dados(), h.dados()));
        const QString dt = d.texto();
        // The time decides whether the reading is good: a blank reply fails here, before any field
        // is written. The date is then put together from its characters, "251223" giving
        // "25/12/2023".
        const auto hora = horaDePares(h.texto());
        if (!hora)
            return false;
        // The year is completed with "20", whatever its two digits.
        g.DataUltimaReducao = meio(dt, 1, 2) + u'/' + meio(dt, 3, 2) + QStringLiteral("/20") + meio(dt, 5, 2);
        g.HoraUltimaReducao = textoHora(*hora);
        return true;
    }
    if (eh(ctx, "NFC-e")) {
        const QDateTime agora = ctx.relogio->agora();
        g.DataUltimaReducao = textoData(agora.date());
        g.HoraUltimaReducao = textoHora(agora.time());
        ctx.msg->aviso(QStringLiteral("Pega Data Z NFC-e\r\nEstá pegando a Data e Hora do Sistema\r\nNão Implementado!"),
                       g.TituloSistema, Icone::Informacao);
        return true;
    }
    return false;
}

bool DataMovimentoUltimaReducao(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        const QString b = textoBema(ctx, &BibliotecaBematech::Bematech_FI_DataMovimentoUltimaReducaoMFD, 7, 6);
        // Six zeros are taken as today's date. The test must come before dataDePares, which would
        // refuse them because there is no day or month 0.
        if (b == QLatin1String("000000")) {
            g.DataMovimentoECF = textoData(ctx.relogio->hoje());
            return true;
        }
        const auto data = dataDePares(b);
        if (!data)
            return false;
        g.DataMovimentoECF = textoData(*data);
        return true;
    }
    if (eh(ctx, "DARUMA")) {
        g.IndiceInformacaoDaruma = QStringLiteral("140");
        // The blanks are the room for the reply: RetornaInformacaoDaruma copies RetornoDLL into
        // the buffer it hands to the library, so both the index and this width must be set before
        // the call.
        g.RetornoDLL = QString(1164, QLatin1Char(' '));
        Funcoes_Genericas::RetornaInformacaoDaruma(ctx);
        // Only the first eight characters of the long reply are used. They are stored before the
        // result is tested, so after a false answer DataMovimentoECF holds no usable date.
        g.DataMovimentoECF = dataDaruma(g.RetornoDLL);
        g.RetornoDLL.clear();
        return g.CodigoRetornoECF == 1;
    }
    if (eh(ctx, "NFC-e")) {
        g.DataMovimentoECF = textoData(ctx.relogio->hoje());
        return true;
    }
    return false;
}

bool DataHoraUltimoDocumento(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // Filled by the branches but not stored by them: the common ending writes it only when
    // RetornoECF is 1, so a new branch has to set both.
    QString data;
    if (eh(ctx, "BEMATECH")) {
        const QString b = textoBema(ctx, &BibliotecaBematech::Bematech_FI_DataHoraUltimoDocumentoMFD, 13, 12);
        // The library's own result decides (a dead printer is not a good reading).
        const auto d = dataDePares(b);
        if (g.RetornoECF.toInt() == 1 && d)
            data = textoData(*d);
        else
            g.RetornoECF = 0;
    } else if (eh(ctx, "DARUMA")) {
        int r = 0;
        const QString b = informacaoPropria(ctx, "72", 14, r);
        // Written by hand because informacaoPropria leaves the shared index alone.
        g.IndiceInformacaoDaruma = QStringLiteral("72");
        g.RetornoECF = r;
        data = dataDaruma(b);
    } else if (eh(ctx, "NFC-e")) {
        g.RetornoECF = 1;
        data = textoData(ctx.relogio->hoje());
    } else {
        data = g.DataUltimoDocumento;
    }
    if (g.RetornoECF.toInt() == 1) {
        g.DataUltimoDocumento = data;
        return !data.isEmpty();
    }
    // Ten characters, as wide as a dd/MM/yyyy date. The earlier date is lost on purpose of the
    // failure mark, so a failed reading cannot pass for it.
    g.DataUltimoDocumento = QStringLiteral("ERRO").leftJustified(10, QLatin1Char(' '));
    return false;
}

bool DataHoraGravacaoSWBasico(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (ctx.status)
        ctx.status->mostrar(QStringLiteral("Aguarde... Iniciando Sistema"));
    if (eh(ctx, "BEMATECH")) {
        // The library fills three buffers in one call. The first is needed only to make that call;
        // the other two go to the shared state, whatever the result.
        BufferTexto usuario(20), sb(20), mf(1);
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional,
                              usuario.dados(), sb.dados(), mf.dados());
        g.DataHoraGravacaoSB = sb.texto();
        g.MFAdicional = mf.texto();
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "DARUMA")) {
        g.CodigoRetornoECF = static_cast<qint16>(informacaoDaruma(ctx, QStringLiteral("85"), 14));
        // Saved at once, because the second reading overwrites CodigoRetornoECF and the answer
        // needs both results to be 1.
        const bool ok = g.CodigoRetornoECF == 1;
        // Must run before index "78" is read, which replaces RetornoDLL. "25122015143005" gives
        // "25/12/2015 14:30:05".
        g.DataHoraGravacaoSB = dataDaruma(g.RetornoDLL) + u' ' + horaDaruma(g.RetornoDLL, 9);
        g.CodigoRetornoECF = static_cast<qint16>(informacaoDaruma(ctx, QStringLiteral("78"), 21));
        const QString letra = meio(g.RetornoDLL, 21, 1);
        // A blank or a reply shorter than 21 characters gives one blank, never an empty text; only
        // NFC-e mode leaves MFAdicional empty.
        g.MFAdicional = letra.trimmed().isEmpty() ? QStringLiteral(" ") : letra;
        return ok && g.CodigoRetornoECF == 1;
    }
    if (eh(ctx, "NFC-e")) {
        g.DataHoraGravacaoSB = QStringLiteral("01/01/2016 16:00:00");
        g.MFAdicional.clear();
        return true;
    }
    return false;
}

bool NumeroSubstituicoesProprietario(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (ctx.status)
        ctx.status->mostrar(QStringLiteral("Aguarde... Iniciando Sistema\r\nLendo Parametros do ECF"));
    if (eh(ctx, "BEMATECH")) {
        // NumeroUsuarioECF is replaced even when the reading fails, here and in the Daruma branch,
        // so callers go by the answer.
        g.NumeroUsuarioECF = textoBema(ctx, &BibliotecaBematech::Bematech_FI_NumeroSubstituicoesProprietario, 4, 4);
        return g.RetornoECF.toInt() == 1;
    }
    if (eh(ctx, "DARUMA")) {
        g.CodigoRetornoECF = static_cast<qint16>(informacaoDaruma(ctx, QStringLiteral("94"), 2));
        g.NumeroUsuarioECF = g.RetornoDLL;
        return g.CodigoRetornoECF == 1;
    }
    if (eh(ctx, "NFC-e")) {
        g.NumeroUsuarioECF = QStringLiteral("1");
        return true;
    }
    return false;
}

bool DataMovimento(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    QString b;
    if (eh(ctx, "BEMATECH")) {
        b = textoBema(ctx, &BibliotecaBematech::Bematech_FI_DataMovimento, 7, 6);
    } else if (eh(ctx, "DARUMA")) {
        // A blank reply is asked for once more, and the second one is taken as it is. If it is
        // blank too, dataDePares refuses it below and the answer is false. RetornoECF keeps the
        // result of the last try.
        for (int vez = 0; vez < 2 && b.trimmed().isEmpty(); ++vez) {
            BufferTexto d(6);
            g.RetornoECF = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_DataMovimento, d.dados());
            b = d.texto();
        }
    } else if (eh(ctx, "NFC-e")) {
        g.DataMovimentoImpressora = ctx.relogio->hoje();
        g.DataMovimentoECF = textoData(g.DataMovimentoImpressora);
        return true;
    } else {
        return false;
    }
    QDate data;
    // Six zeros count as today, as in DataMovimentoUltimaReducao. With the printer's clock on the
    // same day, ReducaoZPendente then finds no older movement.
    if (b.left(6) == QLatin1String("000000")) {
        data = ctx.relogio->hoje();
    } else {
        const auto d = dataDePares(b);
        if (!d)
            return false;
        data = *d;
    }
    // Reached only with a date, so a failed reading leaves the earlier DataMovimentoImpressora in
    // place.
    g.DataMovimentoImpressora = data;
    // Bematech sets only the date value; its DataMovimentoECF text keeps what another reading,
    // such as DataMovimentoUltimaReducao, put there.
    if (eh(ctx, "DARUMA"))
        g.DataMovimentoECF = textoData(data);
    return true;
}

} // namespace Comandos_Impressora

namespace Funcoes_Genericas {

// Takes its input from the shared state and answers there too: IndiceInformacaoDaruma says what to
// read, RetornoDLL is both the room for the reply and the reply, and CodigoRetornoECF gets the
// result.
void RetornaInformacaoDaruma(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QByteArray indice = g.IndiceInformacaoDaruma.toLatin1();
    // The buffer is exactly as long as RetornoDLL on entry, so the caller must first fill that
    // with at least as many blanks as the reply has characters.
    QByteArray buffer = g.RetornoDLL.toLatin1();
    const int r = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FIMFD_RetornaInformacao, indice.constData(),
                         buffer.data());
    // The text ends at the first null byte, or at the buffer's size when the library wrote none,
    // so nothing past the buffer is read.
    g.RetornoDLL = QString::fromLatin1(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    g.CodigoRetornoECF = static_cast<qint16>(r);
}

// True when the printer's date differs from the date of its movement and that movement has sales.
// DataECF is not refreshed here, so DataHoraImpressora has to run first. With DataECF 02/05/2024,
// a movement of 01/05/2024 and sales "000000000000012500" the answer is true; with all zeros it is
// false.
bool ReducaoZPendente(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!Comandos_Impressora::DataMovimento(ctx))
        return false;
    (void)Comandos_Impressora::VendaBruta(ctx);
    // A DataECF that does not parse gives an invalid date, which equals no movement date, so the
    // sales alone decide then.
    const QDate dataECF = QDate::fromString(g.DataECF, QStringLiteral("dd/MM/yyyy"));
    const auto venda = driver::numero(g.VendaBrutaDiaria);
    // The sales must be a number above zero; blanks from a failed VendaBruta make the answer false
    // even when the dates differ.
    return dataECF != g.DataMovimentoImpressora && venda && *venda > 0;
}

} // namespace Funcoes_Genericas
} // namespace lumivo
