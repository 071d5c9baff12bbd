// Stand-in for the Bematech printer library (BEMAFI32): the Bematech_FI_ functions the checkout
// calls, over the virtual printer. Results: 1 executed; 0 no communication; -1 refused in this
// state; -2 bad parameter (or payment form not programmed); -3 tax slot not programmed.
// The reason of the last refusal shows in the status bytes (Bematech_FI_VerificaEstadoImpressoraMFD).

#include "Exportacao.h"
#include "Persistencia.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

using namespace ecfvirtual;

namespace {

// Turns the C calls of the printer library into operations on one simulated fiscal printer, and
// its outcomes into the library's integers and fixed-width text buffers. Queries run through
// consulta, which answers only while the printer is on, and commands through comando, which maps
// the printer's Erro to a result code; both let an injected failure take the place of the real
// work. The functions share the state behind ecf(), so a receipt's calls are meant to come in
// order: open, sell, start closing, pay, finish. Commands report bad arguments through recusar,
// which lets the status functions tell the reason afterwards. Readings and records leave as text
// files or as lines of the printed journal.
const QString kNome = QStringLiteral("BemaFI32");

// The default identity is built once, by a lambda that runs on the first call, and the same object
// is handed to impressora on later calls.
EcfVirtual& ecf() {
    static const Identificacao padrao = [] {
        Identificacao id;
        id.numeroSerie = QStringLiteral("BE091210100011200001");
        id.marca = QStringLiteral("BEMATECH");
        id.modelo = QStringLiteral("MP-4200 TH FI II");
        id.tipo = QStringLiteral("ECF-IF");
        id.firmware = QStringLiteral("010300");
        id.mfAdicional = QStringLiteral(" ");
        return id;
    }();
    // The printer cuts each item's value to the cent (quantity times price), as the checkout
    // records it; its subtotal is the sum of those values.
    return impressora(kNome, padrao, true);
}

// An Erro without a case of its own falls to -1, "refused in this state", so a new kind of error
// that means a bad argument needs its own line here.
int resultado(Erro e) {
    switch (e) {
    case Erro::Nenhum: return 1;
    case Erro::Desligada: return 0;
    case Erro::ParametroInvalido:
    case Erro::FormaNaoProgramada: return -2;
    case Erro::AliquotaNaoProgramada: return -3;
    default: return -1;
    }
}

bool ligada() { return ecf().status().ligada; }

// A query: 0 when the printer does not answer, 1 after writing the buffers.
template <typename F>
int consulta(const char* funcao, F&& escreve) {
    // The failure is looked up by the exported name and comes before the power check, so it also
    // replaces the answer of a printer that is off. The string passed by a caller must match the
    // name exactly.
    if (const auto f = ecf().falhaInjetada(QLatin1String(funcao)))
        return *f;
    // Tested before escreve runs, so the caller's buffers stay untouched when there is no
    // communication.
    if (!ligada())
        return 0;
    // A false from escreve becomes -2 directly. No recusar is called on this path, unlike in the
    // commands, so a query does not record a refusal here.
    return escreve() ? 1 : -2;
}

// Runs a command and maps its Erro through resultado. There is no power check here: the executed
// operation has to return Erro::Desligada itself for the caller to get 0.
template <typename F>
int comando(const char* funcao, F&& executa) {
    if (const auto f = ecf().falhaInjetada(QLatin1String(funcao)))
        return *f;
    return resultado(executa());
}

// Day, month and two-digit year: 5 March 2026 gives 050326. An invalid date gives six zeros, which
// keeps the field at its width.
QString data6(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000"); }
// The 24-hour clock without separators: 23:05:09 gives 230509, and an invalid time six zeros.
QString hora6(const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("hhmmss")) : QStringLiteral("000000"); }

// Dates of the fiscal-memory reading: dd/mm/yyyy, dd/mm/yy, ddmmyyyy or ddmmyy.
QDate lerData(const QString& s) {
    // With the slashes gone, the four accepted forms come down to six or eight digits.
    QString t = s.trimmed();
    t.remove(QLatin1Char('/'));
    // A two-digit year is taken as 20xx: 05/03/26 becomes 050326 and then 05032026. A date without
    // leading zeros fails: 5/3/2026 leaves 532026, is widened to 53202026, and there is no day 53.
    if (t.size() == 6)
        t.insert(4, QStringLiteral("20"));
    // Any other length gives an invalid QDate, which callers test with isValid or pass on to the
    // printer.
    return t.size() == 8 ? QDate::fromString(t, QStringLiteral("ddMMyyyy")) : QDate();
}

// The folder the library leaves its files in: Sistema/Path of BemaFI32.ini (or BemaFI64.ini)
// in the Windows system folder, "C:\" when neither says.
QString pastaSaida() {
    // Stays in force when no settings file exists or when the one found has an empty Path.
    QString path = QStringLiteral("C:\\");
    for (const char* nome : {"BemaFI32.ini", "BemaFI64.ini"}) {
        // The settings file is looked for again on each call, so the folder is not held between
        // readings.
        const QString arq = caminhoWindows(QStringLiteral("C:\\Windows\\System32\\") + QLatin1String(nome));
        if (QFileInfo::exists(arq)) {
            const Ini ini = Ini::ler(arq);
            const QString p = ini.valor(QStringLiteral("Sistema"), QStringLiteral("Path"));
            if (!p.trimmed().isEmpty())
                path = p;
            // The first file that exists ends the search, even if it names no Path; BemaFI64.ini
            // is read only when BemaFI32.ini is absent.
            break;
        }
    }
    // The configured folder is a Windows path too, so it goes through the same translation as the
    // settings file's own path.
    return caminhoWindows(path);
}

// Builds the first status byte as a sum of bits. No paper (128) and little paper (64) exclude each
// other, and an open document adds 2, so little paper during a receipt gives 66.
short st1(const Status& s) {
    int v = 0;
    if (s.semPapel)
        v |= 128;
    else if (s.poucoPapel)
        v |= 64;
    if (s.documentoAberto != Documento::Nenhum)
        v |= 2;
    return short(v);
}

// Codes the last error as a single bit, so several conditions do not add up here as they do in
// st1. Errors without a case give 1. Both callers return zeros for a printer that is off before
// they get here.
short st2(const Status& s) {
    switch (s.ultimoErro) {
    case Erro::Nenhum: return 0;
    case Erro::ParametroInvalido:
    case Erro::FormaNaoProgramada: return 128;
    case Erro::MemoriaFiscalLotada: return 64;
    case Erro::AliquotaNaoProgramada: return 16;
    case Erro::CapacidadeLotada: return 8;
    case Erro::CancelamentoNaoPermitido: return 4;
    default: return 1;
    }
}

} // namespace

// ---- configuration of the stand-in (not part of the maker's set) ----

LUMIVO_EXPORTA int Lumivo_DefineRaizWindows(const char* raiz) {
    // Answers 1 without asking the printer, so neither its power nor an injected failure changes
    // the result.
    definirRaizWindows(texto(raiz));
    return 1;
}

// ---- status ----

LUMIVO_EXPORTA int Bematech_FI_VerificaImpressoraLigada() {
    // Does by hand what consulta does for the other queries, since there is no buffer to fill and
    // so no -2 to return.
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Bematech_FI_VerificaImpressoraLigada")))
        return *f;
    return ligada() ? 1 : 0;
}

LUMIVO_EXPORTA int Bematech_FI_VerificaEstadoImpressoraMFD(short* ack, short* s1, short* s2, short* s3) {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Bematech_FI_VerificaEstadoImpressoraMFD")))
        return *f;
    // All four pointers are needed; with one missing nothing is written through the others.
    if (!ack || !s1 || !s2 || !s3)
        return -2;
    const Status s = ecf().status();
    // With the printer off the bytes are zeroed rather than left as they were, so a caller cannot
    // mistake old values for a fresh status.
    if (!s.ligada) {
        *ack = *s1 = *s2 = *s3 = 0;
        return 0;
    }
    *ack = 6;
    *s1 = st1(s);
    *s2 = st2(s);
    *s3 = short(s.ultimoErro);
    // The 1 says that the status was read, not that the last command succeeded; a refusal shows in
    // s2 and s3. Bematech_FI_RetornoImpressora answers -1 in that case.
    return 1;
}

// Packs the fiscal state into one number, taking all bits from a single copy of the status so that
// they agree with each other. A receipt being paid during summer time gives 1 + 2 + 4 = 7.
LUMIVO_EXPORTA int Bematech_FI_FlagsFiscais(short* flags) {
    return consulta("Bematech_FI_FlagsFiscais", [&] {
        if (!flags)
            return false;
        const Status s = ecf().status();
        int v = 0;
        if (s.cupom != EstadoCupom::Fechado)
            v |= 1;
        // Bit 2 marks a receipt whose closing has begun. It comes together with bit 1, because
        // both of these states also differ from Fechado.
        if (s.cupom == EstadoCupom::Totalizado || s.cupom == EstadoCupom::Pagando)
            v |= 2;
        if (s.horarioVerao)
            v |= 4;
        if (s.diaFechado)
            v |= 8;
        // Bit 128 comes up only when no reduction is left; Bematech_FI_ReducoesRestantesMFD gives
        // the count before that point.
        if (s.reducoesRestantes == 0)
            v |= 128;
        *flags = short(v);
        return true;
    });
}

// The value is the reverse of what the field name suggests: 0 means that the drawer is open and 1
// that it is not.
LUMIVO_EXPORTA int Bematech_FI_VerificaEstadoGaveta(short* estado) {
    return consulta("Bematech_FI_VerificaEstadoGaveta", [&] {
        if (!estado)
            return false;
        *estado = ecf().status().gavetaAberta ? 0 : 1;
        return true;
    });
}

// The mode is the constant "1"; it does not depend on the printer's state beyond being switched
// on.
LUMIVO_EXPORTA int Bematech_FI_VerificaModoOperacao(char* modo) {
    return consulta("Bematech_FI_VerificaModoOperacao", [&] { return escrever(modo, QStringLiteral("1"), 1); });
}

// ---- identification and counters ----

LUMIVO_EXPORTA int Bematech_FI_NumeroLoja(char* b) {
    // The number is zero-filled to the field's width, so store 12 is written as 0012. The width
    // given to digitos and the one given to escrever must stay equal here and in the counters
    // below.
    return consulta("Bematech_FI_NumeroLoja", [&] { return escrever(b, digitos(ecf().identificacao().loja, 4), 4); });
}
LUMIVO_EXPORTA int Bematech_FI_NumeroCaixa(char* b) {
    return consulta("Bematech_FI_NumeroCaixa", [&] { return escrever(b, digitos(ecf().identificacao().caixa, 4), 4); });
}
// Cut to three characters and then padded on the left, so R$ arrives as a blank followed by R$.
LUMIVO_EXPORTA int Bematech_FI_SimboloMoeda(char* b) {
    return consulta("Bematech_FI_SimboloMoeda",
                    [&] { return escrever(b, ecf().identificacao().simboloMoeda.left(3).rightJustified(3), 3); });
}
LUMIVO_EXPORTA int Bematech_FI_NumeroSerieMFD(char* b) {
    return consulta("Bematech_FI_NumeroSerieMFD", [&] { return escrever(b, ecf().identificacao().numeroSerie, 20); });
}
LUMIVO_EXPORTA int Bematech_FI_NumeroSerieMemoriaMFD(char* b) {
    return consulta("Bematech_FI_NumeroSerieMemoriaMFD",
                    [&] { return escrever(b, ecf().identificacao().numeroSerieMF, 20); });
}
// Joins the header lines, padding or cutting each to 48 characters so that a line starts at a
// multiple of 48. The field of 186 has room for three full lines and 42 characters of a fourth.
LUMIVO_EXPORTA int Bematech_FI_ClicheProprietario(char* b) {
    return consulta("Bematech_FI_ClicheProprietario", [&] {
        QString c;
        for (const QString& l : ecf().identificacao().cliche)
            c += l.leftJustified(48, QLatin1Char(' '), true);
        return escrever(b, c, 186);
    });
}
LUMIVO_EXPORTA int Bematech_FI_DataHoraImpressora(char* data, char* hora) {
    return consulta("Bematech_FI_DataHoraImpressora", [&] {
        // The clock is read once, so date and time belong to the same instant even around
        // midnight.
        const QDateTime t = ecf().agora();
        return escrever(data, data6(t.date()), 6) && escrever(hora, hora6(t), 6);
    });
}
LUMIVO_EXPORTA int Bematech_FI_NumeroCupom(char* b) {
    return consulta("Bematech_FI_NumeroCupom", [&] { return escrever(b, digitos(ecf().contadores().coo, 6), 6); });
}
LUMIVO_EXPORTA int Bematech_FI_ContadorCupomFiscalMFD(char* b) {
    return consulta("Bematech_FI_ContadorCupomFiscalMFD",
                    [&] { return escrever(b, digitos(ecf().contadores().ccf, 6), 6); });
}
LUMIVO_EXPORTA int Bematech_FI_NumeroReducoes(char* b) {
    return consulta("Bematech_FI_NumeroReducoes", [&] { return escrever(b, digitos(ecf().contadores().crz, 4), 4); });
}
// The amount is in cents without a separator: 1234.56 becomes 123456 with twelve zeros before it.
LUMIVO_EXPORTA int Bematech_FI_GrandeTotal(char* b) {
    return consulta("Bematech_FI_GrandeTotal", [&] { return escrever(b, digitos(ecf().grandeTotal(), 18), 18); });
}
LUMIVO_EXPORTA int Bematech_FI_VendaBruta(char* b) {
    return consulta("Bematech_FI_VendaBruta", [&] { return escrever(b, digitos(ecf().vendaBrutaDia(), 18), 18); });
}
LUMIVO_EXPORTA int Bematech_FI_ContadorComprovantesCreditoMFD(char* b) {
    return consulta("Bematech_FI_ContadorComprovantesCreditoMFD",
                    [&] { return escrever(b, digitos(ecf().contadores().cdc, 4), 4); });
}
LUMIVO_EXPORTA int Bematech_FI_ContadorRelatoriosGerenciaisMFD(char* b) {
    return consulta("Bematech_FI_ContadorRelatoriosGerenciaisMFD",
                    [&] { return escrever(b, digitos(ecf().contadores().grg, 6), 6); });
}
LUMIVO_EXPORTA int Bematech_FI_NumeroOperacoesNaoFiscais(char* b) {
    return consulta("Bematech_FI_NumeroOperacoesNaoFiscais",
                    [&] { return escrever(b, digitos(ecf().contadores().gnf, 6), 6); });
}
// Gives the moment at which the last Z was issued. Before the first Z both fields are zeros and
// the result is still 1, so a caller has to recognise 000000.
LUMIVO_EXPORTA int Bematech_FI_DataHoraReducao(char* data, char* hora) {
    return consulta("Bematech_FI_DataHoraReducao", [&] {
        const auto z = ecf().ultimaReducao();
        return escrever(data, z ? data6(z->dataHora.date()) : QStringLiteral("000000"), 6) &&
               escrever(hora, z ? hora6(z->dataHora) : QStringLiteral("000000"), 6);
    });
}
// Gives the sales day that the Z closed, not the day it was issued, which comes from
// Bematech_FI_DataHoraReducao. The two can differ, for example when the Z is issued after
// midnight.
LUMIVO_EXPORTA int Bematech_FI_DataMovimentoUltimaReducaoMFD(char* b) {
    return consulta("Bematech_FI_DataMovimentoUltimaReducaoMFD", [&] {
        const auto z = ecf().ultimaReducao();
        return escrever(b, z ? data6(z->dataMovimento) : QStringLiteral("000000"), 6);
    });
}
// Date and time share one field of twelve digits, and an invalid moment gives twelve zeros.
LUMIVO_EXPORTA int Bematech_FI_DataHoraUltimoDocumentoMFD(char* b) {
    return consulta("Bematech_FI_DataHoraUltimoDocumentoMFD", [&] {
        const QDateTime t = ecf().dataHoraUltimoDocumento();
        return escrever(b, data6(t.date()) + hora6(t), 12);
    });
}
LUMIVO_EXPORTA int Bematech_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional(char* usuario, char* sb, char* mf) {
    return consulta("Bematech_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional", [&] {
        const Identificacao& id = ecf().identificacao();
        // This format yields 19 characters for fields of 20. Qt turns an invalid date into an
        // empty text.
        const QString formato = QStringLiteral("dd/MM/yyyy hh:mm:ss");
        return escrever(usuario, id.gravacaoUsuario.toString(formato), 20) &&
               escrever(sb, id.gravacaoSoftwareBasico.toString(formato), 20) && escrever(mf, id.mfAdicional, 1);
    });
}
LUMIVO_EXPORTA int Bematech_FI_NumeroSubstituicoesProprietario(char* b) {
    return consulta("Bematech_FI_NumeroSubstituicoesProprietario",
                    [&] { return escrever(b, digitos(ecf().identificacao().numeroUsuario, 4), 4); });
}
// The three writes are chained with &&, so one that fails leaves the following buffers unwritten
// and the answer becomes -2.
LUMIVO_EXPORTA int Bematech_FI_MarcaModeloTipoImpressoraMFD(char* marca, char* modelo, char* tipo) {
    return consulta("Bematech_FI_MarcaModeloTipoImpressoraMFD", [&] {
        const Identificacao& id = ecf().identificacao();
        return escrever(marca, id.marca, 15) && escrever(modelo, id.modelo, 20) && escrever(tipo, id.tipo, 7);
    });
}
LUMIVO_EXPORTA int Bematech_FI_VersaoFirmwareMFD(char* b) {
    return consulta("Bematech_FI_VersaoFirmwareMFD", [&] { return escrever(b, ecf().identificacao().firmware, 6); });
}
LUMIVO_EXPORTA int Bematech_FI_ReducoesRestantesMFD(char* b) {
    return consulta("Bematech_FI_ReducoesRestantesMFD",
                    [&] { return escrever(b, digitos(ecf().reducoesRestantes(), 4), 4); });
}
// Six zeros when no movement day is open, the same condition that Bematech_FI_InicioFimGTsMFD
// tests with isValid.
LUMIVO_EXPORTA int Bematech_FI_DataMovimento(char* b) {
    return consulta("Bematech_FI_DataMovimento", [&] { return escrever(b, data6(ecf().dataMovimento()), 6); });
}
LUMIVO_EXPORTA int Bematech_FI_SubTotal(char* b) {
    return consulta("Bematech_FI_SubTotal", [&] { return escrever(b, digitos(ecf().subtotal(), 14), 14); });
}
// The grand totals of the movement day: the open one, or between a Z and the next day's first
// document the day that Z closed, which the capture after the Z reads.
LUMIVO_EXPORTA int Bematech_FI_InicioFimGTsMFD(char* inicial, char* final_) {
    return consulta("Bematech_FI_InicioFimGTsMFD", [&] {
        const auto z = ecf().ultimaReducao();
        // Both halves are needed: before the first Z there is no reduction to read from, and a
        // valid movement date means that a newer day is already open, whose own totals count.
        const bool fechado = z && !ecf().dataMovimento().isValid();
        return escrever(inicial, digitos(fechado ? z->grandeTotalInicial : ecf().grandeTotalInicioDia(), 18), 18) &&
               escrever(final_, digitos(fechado ? z->grandeTotalFinal : ecf().grandeTotal(), 18), 18);
    });
}

// Sixteen rates of four digits (hundredths of a percent), comma-separated.
LUMIVO_EXPORTA int Bematech_FI_RetornoAliquotas(char* b) {
    // 79 characters are sixteen rates of four digits plus the fifteen commas between them.
    return consulta("Bematech_FI_RetornoAliquotas", [&] { return escrever(b, textoAliquotas(ecf()), 79); });
}
// The ISS slots as two-digit numbers, each followed by a comma; blanks when there is none.
LUMIVO_EXPORTA int Bematech_FI_VerificaIndiceAliquotasIss(char* b) {
    // 48 characters are sixteen slots of two digits and a comma.
    return consulta("Bematech_FI_VerificaIndiceAliquotasIss", [&] { return escrever(b, textoIndicesIss(ecf()), 48); });
}
// Twenty records of 46 characters: name (16), day total in cents (14), last receipt (14),
// linked flag (1), comma.
LUMIVO_EXPORTA int Bematech_FI_VerificaFormasPagamentoMFD(char* b) {
    return consulta("Bematech_FI_VerificaFormasPagamentoMFD", [&] {
        QString s;
        const auto& f = ecf().formas();
        // The loop runs to twenty whatever the number of forms programmed, and fills the rest from
        // a default FormaPagamento. The answer so keeps its length of 20 x 46 = 920, and a caller
        // can find record i at 46 x i.
        for (int i = 0; i < 20; ++i) {
            const FormaPagamento fp = i < f.size() ? f[i] : FormaPagamento{};
            s += fp.nome.leftJustified(16, QLatin1Char(' '), true) + digitos(fp.acumuladoDia, 14) +
                 digitos(fp.ultimoCupom, 14) + (fp.vinculado ? QLatin1Char('1') : QLatin1Char('0')) +
                 QLatin1Char(',');
        }
        return escrever(b, s, 920);
    });
}

// ---- receipt ----

LUMIVO_EXPORTA int Bematech_FI_AbreCupomMFD(const char* cpf, const char* nome, const char* endereco) {
    return comando("Bematech_FI_AbreCupomMFD", [&] { return ecf().abrirCupom(texto(cpf), texto(nome), texto(endereco)); });
}

LUMIVO_EXPORTA int Bematech_FI_VendeItemDepartamento(const char* codigo, const char* descricao,
                                                      const char* aliquota, const char* valorUnitario,
                                                      const char* quantidade, const char* acrescimo,
                                                      const char* desconto, const char* departamento,
                                                      const char* unidade) {
    return comando("Bematech_FI_VendeItemDepartamento", [&] {
        // Price and quantity are read with three decimals, the discount below with two. An
        // unreadable text gives an empty value, which the joint test further down refuses.
        const auto preco = lerDecimal(texto(valorUnitario), 3);
        const auto qtd = lerDecimal(texto(quantidade), 3);
        // An empty text counts as zero, so a caller may leave the surcharge or discount out; text
        // that is present but unreadable is refused.
        const auto acr = lerValor(texto(acrescimo).isEmpty() ? QStringLiteral("0") : texto(acrescimo), 2);
        const auto desc = lerValor(texto(desconto).isEmpty() ? QStringLiteral("0") : texto(desconto), 2);
        bool depOk = false;
        // A failed conversion leaves depOk false. The departments accepted are 1 to 20, so 21 is
        // refused with -2.
        const int dep = texto(departamento).trimmed().toInt(&depOk);
        // No item surcharge on this printer: the checkout always sends 0.
        if (!preco || !qtd || !acr || !desc || *acr != 0 || !depOk || dep < 1 || dep > 20) {
            // Refused before venderItem runs, so a bad argument sells nothing, and through
            // recusar, so the reason reaches the status bytes.
            return ecf().recusar(Erro::ParametroInvalido);
        }
        // The order changes here: venderItem takes the quantity before the price, while the
        // exported function receives the price first. Both are plain numbers, so the compiler
        // would not notice a swap.
        return ecf().venderItem(texto(codigo), texto(descricao), texto(aliquota), *qtd, *preco, *desc, texto(unidade));
    });
}

LUMIVO_EXPORTA int Bematech_FI_CancelaItemAnterior() {
    return comando("Bematech_FI_CancelaItemAnterior", [&] { return ecf().cancelarItemAnterior(); });
}

LUMIVO_EXPORTA int Bematech_FI_CancelaItemGenerico(const char* numero) {
    return comando("Bematech_FI_CancelaItemGenerico", [&] {
        const QString n = texto(numero).trimmed();
        bool ok = false;
        const int i = n.toInt(&ok);
        // The length limit applies to the text as well as the number: "0012" is refused although
        // its value is 12. Whether the item exists in the receipt is left to cancelarItem.
        if (!ok || n.size() > 3)
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().cancelarItem(i);
    });
}

LUMIVO_EXPORTA int Bematech_FI_CancelaCupom() {
    return comando("Bematech_FI_CancelaCupom", [&] { return ecf().cancelarCupom(); });
}

LUMIVO_EXPORTA int Bematech_FI_IniciaFechamentoCupomMFD(const char* acrescimoDesconto, const char* tipo,
                                                         const char* valorAcrescimo, const char* valorDesconto) {
    return comando("Bematech_FI_IniciaFechamentoCupomMFD", [&] {
        // Made upper case, so "a" and "d" are accepted too.
        const QString letra = texto(acrescimoDesconto).trimmed().toUpper();
        const QString t = texto(tipo).trimmed();
        AjusteSubtotal a;
        // A letter other than A is treated as a discount for the moment; the test below lets only
        // A and D through.
        a.acrescimo = letra == QLatin1String("A");
        a.percentual = t == QLatin1String("%");
        // Only the amount on the chosen side is read. With D the surcharge text is ignored, even
        // if it holds something unreadable.
        const auto v = lerValor(a.acrescimo ? texto(valorAcrescimo) : texto(valorDesconto), 2);
        const bool larguraOk = (a.acrescimo ? texto(valorAcrescimo) : texto(valorDesconto)).trimmed().size() <= 14;
        if ((letra != QLatin1String("A") && letra != QLatin1String("D")) ||
            (t != QLatin1String("$") && t != QLatin1String("%")) || !v || !larguraOk) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        // Read from the optional only after the test above has ruled out an empty one.
        a.valor = *v;
        return ecf().iniciarFechamento(a);
    });
}

LUMIVO_EXPORTA int Bematech_FI_EfetuaFormaPagamento(const char* forma, const char* valor) {
    return comando("Bematech_FI_EfetuaFormaPagamento", [&] {
        const auto v = lerValor(texto(valor), 2);
        // Sixteen characters is also the width of the name in the records of
        // Bematech_FI_VerificaFormasPagamentoMFD, so an accepted name is not cut there.
        if (!v || texto(forma).trimmed().size() > 16) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return ecf().efetuarPagamento(texto(forma), *v);
    });
}

LUMIVO_EXPORTA int Bematech_FI_TerminaFechamentoCupom(const char* mensagem) {
    return comando("Bematech_FI_TerminaFechamentoCupom", [&] { return ecf().terminarFechamento(texto(mensagem)); });
}

// ---- day ----

LUMIVO_EXPORTA int Bematech_FI_LeituraX() {
    return comando("Bematech_FI_LeituraX", [&] { return ecf().leituraX(); });
}

LUMIVO_EXPORTA int Bematech_FI_ReducaoZ(const char* data, const char* hora) {
    return comando("Bematech_FI_ReducaoZ", [&] {
        const QString d = texto(data).trimmed();
        // The time must carry its colons, as in 23:00:00, while the date may come with or without
        // slashes. Blank texts pass, and reducaoZ receives neither value.
        const QString h = texto(hora).trimmed();
        // A date and time given with the Z only set the clock on a real printer; here they
        // must at least be valid.
        if ((!d.isEmpty() && !lerData(d).isValid()) ||
            (!h.isEmpty() && !QTime::fromString(h, QStringLiteral("hh:mm:ss")).isValid())) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return ecf().reducaoZ();
    });
}

// The reading is delivered in Retorno.txt of the output folder.
LUMIVO_EXPORTA int Bematech_FI_LeituraMemoriaFiscalSerialData(const char* inicial, const char* final_) {
    return comando("Bematech_FI_LeituraMemoriaFiscalSerialData", [&] {
        // The dates are not checked here: an invalid one goes on to leituraMemoriaFiscal, whose
        // Erro decides the result.
        const QDate de = lerData(texto(inicial));
        const QDate ate = lerData(texto(final_));
        QString t;
        const Erro e = ecf().leituraMemoriaFiscal(de, ate, &t);
        if (e != Erro::Nenhum)
            return e;
        // The file is written only after the reading succeeded, so a refused period does not touch
        // Retorno.txt. A failed write ends as -1.
        if (!gravarArquivoWindows(QDir(pastaSaida()).filePath(QStringLiteral("Retorno.txt")),
                                  t.split(QLatin1Char('\n'))))
            return Erro::EstadoInvalido;
        return Erro::Nenhum;
    });
}

namespace {

// A Sintegra record of Convênio ICMS 57/95: 126 characters, blanks to the end.
QString registro126(const QString& campos) { return campos.leftJustified(126, QLatin1Char(' '), true); }

// The records 60M and 60A of a reduction: its day, then one 60A per ICMS rate in force, the
// ICMS kinds (F, I, N), cancellations, discounts and the ISS total when the printer has ISS rates.
QStringList registrosTipo60(const EcfVirtual& e, const ReducaoZ& z, int cooInicial) {
    const QString data = z.dataMovimento.toString(QStringLiteral("yyyyMMdd"));
    const QString serie = e.identificacao().numeroSerie.leftJustified(20, QLatin1Char(' '), true);
    QStringList r;
    // The fields add up to 89 characters (3 + 8 + 20 + 3 + 2 + 6 + 6 + 6 + 3 + 16 + 16), and
    // registro126 adds 37 blanks. A change in one width moves the fields after it.
    r << registro126(QStringLiteral("60M") + data + serie + digitos(e.identificacao().caixa, 3) + QStringLiteral("2D") +
                     digitos(cooInicial, 6) + digitos(z.coo, 6) + digitos(z.crz, 6) + digitos(z.cro, 3) +
                     digitos(z.vendaBruta, 16) + digitos(z.grandeTotalFinal, 16));
    // Adds one 60A line to the list: 3 + 8 + 20 + 4 + 12 = 47 characters of data, the rest blank.
    // The situation fills four places, so F is followed by three blanks.
    auto a = [&](const QString& situacao, qint64 valor) {
        r << registro126(QStringLiteral("60A") + data + serie + situacao.leftJustified(4, QLatin1Char(' '), true) +
                         digitos(valor, 12));
    };
    qint64 iss = 0;
    bool temIss = false;
    // Rates and totals are parallel lists matched by slot, and the loop stops at the shorter one.
    for (int i = 0; i < z.aliquotas.size() && i < z.totais.aliquotas.size(); ++i) {
        const Aliquota& al = z.aliquotas[i];
        // A slot with rate zero produces no record, whatever its total.
        if (al.centesimos == 0)
            continue;
        // ISS slots are added into one sum for a single record at the end, while an ICMS slot gets
        // its own, named by its rate: 18% is 1800 hundredths and gives "1800".
        if (al.iss) {
            temIss = true;
            iss += z.totais.aliquotas[i];
        } else {
            a(digitos(al.centesimos, 4), z.totais.aliquotas[i]);
        }
    }
    // These five are written even when the amount is zero, so their number does not vary from one
    // reduction to another.
    a(QStringLiteral("F"), z.totais.substituicao);
    a(QStringLiteral("I"), z.totais.isencao);
    a(QStringLiteral("N"), z.totais.naoIncidencia);
    a(QStringLiteral("CANC"), z.totais.cancelamentos);
    a(QStringLiteral("DESC"), z.totais.descontos);
    // Decided by the presence of an ISS rate, not by the sum, so a printer with ISS rates and no
    // service sold still writes a record of zeros.
    if (temIss)
        a(QStringLiteral("ISS"), iss);
    return r;
}

} // namespace

// The last reduction at the positions the capture reads (1-based, zero-filled digits, amounts in
// cents): CRO 4, COO 14, grand total 316, the 16 rate slots from 335 (14 apart), ICMS exempt
// 560, not taxed 575, substitution 590, ISS exempt 605, not taxed 620, substitution 635, ICMS
// discounts 650, ISS discounts 665, ICMS surcharges 680, ISS surcharges 695, ICMS cancellations
// 710, ISS cancellations 725, non-fiscal operations 1133 (floats) and 1148 (the others).
LUMIVO_EXPORTA int Bematech_FI_DadosUltimaReducaoMFD(char* b) {
    return consulta("Bematech_FI_DadosUltimaReducaoMFD", [&] {
        const auto z = ecf().ultimaReducao();
        // The answer starts as 1278 zeros, and the positions not set below stay that way. Before
        // the first reduction the whole text is zeros and the result is still 1.
        QString s(1278, QLatin1Char('0'));
        // Positions are 1-based as in the table above, hence the minus one. Replacing as many
        // characters as are put in keeps the length, and with it the position of the later fields.
        auto poe = [&](int inicio, qint64 valor, int largura) { s.replace(inicio - 1, largura, digitos(valor, largura)); };
        if (z) {
            const TotaisDia& t = z->totais;
            poe(4, z->cro, 4);
            // The CRZ takes positions 8 to 13, directly between the CRO (4 to 7) and the COO (from
            // 14).
            poe(8, z->crz, 6);
            poe(14, z->coo, 6);
            poe(316, z->grandeTotalFinal, 18);
            // The sixteenth slot starts at 335 + 14 x 15 = 545 and ends at 558, just short of the
            // exempt total at 560. Slots without a total keep their zeros.
            for (int i = 0; i < 16 && i < t.aliquotas.size(); ++i)
                poe(335 + 14 * i, t.aliquotas[i], 14);
            // From here to 725 the fields lie 15 apart but are 14 wide, so one filler zero stands
            // between neighbours.
            poe(560, t.isencao, 14);
            poe(575, t.naoIncidencia, 14);
            poe(590, t.substituicao, 14);
            poe(605, t.isencaoIss, 14);
            poe(620, t.naoIncidenciaIss, 14);
            poe(635, t.substituicaoIss, 14);
            poe(650, t.descontos, 14);
            poe(665, t.descontosIss, 14);
            poe(680, t.acrescimos, 14);
            poe(695, t.acrescimosIss, 14);
            poe(710, t.cancelamentos, 14);
            poe(725, t.cancelamentosIss, 14);
            poe(1133, t.suprimento, 14);
            poe(1148, t.naoFiscal, 14);
        }
        return escrever(b, s, 1278);
    });
}

// The Sintegra records of the last reduction, in Retorno.txt of the output folder.
LUMIVO_EXPORTA int Bematech_FI_RegistrosTipo60() {
    return comando("Bematech_FI_RegistrosTipo60", [&] {
        const QList<ReducaoZ>& zs = ecf().reducoes();
        if (zs.isEmpty())
            return ecf().recusar(Erro::EstadoInvalido);
        // The day's first document is the one after the previous Z: if that Z had COO 120, the
        // period starts at 121. With a single reduction it starts at 1.
        const int cooInicial = zs.size() > 1 ? zs[zs.size() - 2].coo + 1 : 1;
        if (!gravarArquivoWindows(QDir(pastaSaida()).filePath(QStringLiteral("Retorno.txt")),
                                  registrosTipo60(ecf(), zs.last(), cooInicial)))
            return Erro::EstadoInvalido;
        return Erro::Nenhum;
    });
}

// Takes no on or off argument; a caller can read the resulting state in bit 4 of
// Bematech_FI_FlagsFiscais.
LUMIVO_EXPORTA int Bematech_FI_ProgramaHorarioVerao() {
    return comando("Bematech_FI_ProgramaHorarioVerao", [&] { return ecf().alternarHorarioVerao(); });
}

LUMIVO_EXPORTA int Bematech_FI_Suprimento(const char* valor, const char* forma) {
    return comando("Bematech_FI_Suprimento", [&] {
        const auto v = lerDecimal(texto(valor), 2);
        // An unreadable amount is refused before the printer is asked to do anything.
        if (!v) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return ecf().suprimento(*v, texto(forma));
    });
}

LUMIVO_EXPORTA int Bematech_FI_Sangria(const char* valor) {
    return comando("Bematech_FI_Sangria", [&] {
        const auto v = lerDecimal(texto(valor), 2);
        if (!v) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return ecf().sangria(*v);
    });
}

// ---- non-fiscal ----

LUMIVO_EXPORTA int Bematech_FI_AbreComprovanteNaoFiscalVinculadoMFD(const char* forma, const char* valor,
                                                                     const char* numeroCupom, const char*,
                                                                     const char*, const char*) {
    return comando("Bematech_FI_AbreComprovanteNaoFiscalVinculadoMFD", [&] {
        const QString v = texto(valor).trimmed();
        // A blank value counts as zero instead of as a bad argument. The explicit optional gives
        // both branches of the conditional the same type.
        const auto centavos = v.isEmpty() ? std::optional<qint64>(0) : lerValor(v, 2);
        const QString coo = texto(numeroCupom).trimmed();
        // The receipt number may be left blank. When given, it must equal the COO of the printer's
        // receipt, compared as a number, so 000123 matches 123.
        bool cooOk = coo.isEmpty();
        if (!cooOk)
            cooOk = coo.toInt() == ecf().cupom().coo;
        if (!centavos || !cooOk) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return ecf().abrirVinculado(texto(forma), *centavos);
    });
}

LUMIVO_EXPORTA int Bematech_FI_UsaComprovanteNaoFiscalVinculado(const char* linha) {
    return comando("Bematech_FI_UsaComprovanteNaoFiscalVinculado",
                   [&] { return ecf().imprimirLinhaNaoFiscal(texto(linha)); });
}

LUMIVO_EXPORTA int Bematech_FI_FechaComprovanteNaoFiscalVinculado() {
    return comando("Bematech_FI_FechaComprovanteNaoFiscalVinculado", [&] { return ecf().fecharNaoFiscal(); });
}

LUMIVO_EXPORTA int Bematech_FI_AbreRelatorioGerencialMFD(const char* indice) {
    return comando("Bematech_FI_AbreRelatorioGerencialMFD", [&] {
        const QString i = texto(indice).trimmed();
        bool ok = false;
        const int n = i.toInt(&ok);
        // An index that is not a number or is longer than two characters is passed on as 0, which
        // leaves the decision to abrirRelatorioGerencial.
        return ecf().abrirRelatorioGerencial(ok && i.size() <= 2 ? n : 0);
    });
}

// ---- mechanics and programming ----

LUMIVO_EXPORTA int Bematech_FI_AcionaGaveta() {
    return comando("Bematech_FI_AcionaGaveta", [&] { return ecf().acionarGaveta(); });
}

LUMIVO_EXPORTA int Bematech_FI_AcionaGuilhotinaMFD(int modo) {
    return comando("Bematech_FI_AcionaGuilhotinaMFD", [&] {
        // The mode is checked but not passed on; both accepted values lead to the same cut.
        if (modo != 0 && modo != 1) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return ecf().acionarGuilhotina();
    });
}

LUMIVO_EXPORTA int Bematech_FI_ProgramaFormaPagamentoMFD(const char* forma, const char* vinculado) {
    return comando("Bematech_FI_ProgramaFormaPagamentoMFD", [&] {
        const QString v = texto(vinculado).trimmed();
        // Only the exact texts 0 and 1 pass; the flag comes back as the last digit of the form's
        // record in Bematech_FI_VerificaFormasPagamentoMFD.
        if (v != QLatin1String("0") && v != QLatin1String("1")) {
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return ecf().programarFormaPagamento(texto(forma), v == QLatin1String("1"));
    });
}

// ---- scale attached to the printer ----

LUMIVO_EXPORTA int Bematech_FI_BaudRateBalanca(int baud) {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Bematech_FI_BaudRateBalanca")))
        return *f;
    // Only the sign of the speed is tested, and the printer's power plays no part in the answer.
    return baud > 0 ? 1 : -2;
}

// Weight in grams as six digits from [Balanca] Peso of the settings; no scale: 0.
LUMIVO_EXPORTA int Bematech_FI_InfoBalanca(const char* porta, int modelo, char* peso, char* precoKilo, char* total) {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Bematech_FI_InfoBalanca")))
        return *f;
    // The port must begin with COM in upper or lower case. This refusal returns -2 without
    // recusar, so it does not go through the printer's error record.
    if (!peso || !precoKilo || !total || modelo < 0 || !texto(porta).trimmed().toUpper().startsWith(QLatin1String("COM")))
        return -2;
    const QString p = ecf().parametro(QStringLiteral("Balanca"), QStringLiteral("Peso")).trimmed();
    bool ok = false;
    const qint64 gramas = p.toLongLong(&ok);
    // A missing, unreadable or negative setting means that no scale answers, and the buffers stay
    // as they were. A Peso of 1250 is delivered as 001250.
    if (!ok || gramas < 0)
        return 0;
    escrever(peso, digitos(gramas, 6), 6);
    // The scale supplies the weight alone; price per kilo and total are filled with zeros so that
    // the caller gets well-formed fields.
    escrever(precoKilo, digitos(0, 6), 6);
    escrever(total, digitos(0, 6), 6);
    return 1;
}

// ---- readings to paper or to a file, and the detail memory (MFD) ----
//
// Each of these functions appends its name and argument texts to BemaFI32-chamadas.txt beside
// the journal (Exportacao.h). Readings sent to a file land in Retorno.txt of the output folder;
// the detail-memory files take the name the program gives, a bare name in the program's folder.

namespace {

// Its users call it ahead of the injected-failure check, so calls that are refused or made to fail
// are recorded as well.
void chamada(const char* funcao, const QStringList& args = {}) { registrarChamada(kNome, funcao, args); }

// A reading may run only with no document open.
Erro livreParaLeitura() {
    const Status s = ecf().status();
    // Returned without recusar, because a printer that is off is a lack of communication (0) and
    // not a refusal (-1).
    if (!s.ligada)
        return Erro::Desligada;
    // Both tests are needed: the first catches a receipt at some stage between opening and
    // closing, the second a document of another kind.
    if (s.cupom != EstadoCupom::Fechado || s.documentoAberto != Documento::Nenhum)
        return ecf().recusar(Erro::EstadoInvalido);
    return Erro::Nenhum;
}

// "c" complete, "s" simplified; the simplified reading keeps one line per reduction.
std::optional<bool> leituraCompleta(const char* tipo) {
    // Upper and lower case are both accepted. The optional keeps "simplified" (false) apart from
    // an unknown type (empty), so callers must test it before reading the value.
    const QString t = texto(tipo).trimmed().toLower();
    if (t == QLatin1String("c"))
        return true;
    if (t == QLatin1String("s"))
        return false;
    return std::nullopt;
}

QStringList linhasLeitura(const QString& texto, bool completa) {
    QStringList l;
    l << (completa ? QStringLiteral("LEITURA DA MEMÓRIA FISCAL COMPLETA") : QStringLiteral("LEITURA DA MEMÓRIA FISCAL SIMPLIFICADA"));
    // The simplified form drops the lines that begin with two blanks and "GT final". This relies
    // on the layout of the text that leituraMemoriaFiscal returns, and a change there would let
    // those lines through.
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (completa || !linha.startsWith(QStringLiteral("  GT final")))
            l << linha;
    return l;
}

// The fiscal-memory reading by dates (porData) or reduction counters, as text.
Erro leituraMF(bool porData, const char* inicial, const char* final_, QString* t) {
    if (porData)
        return ecf().leituraMemoriaFiscal(lerData(texto(inicial)), lerData(texto(final_)), t);
    // Counters are checked here because toInt turns bad text into 0, which would otherwise pass as
    // a real number. Dates need no such test, since lerData marks a bad one as invalid.
    bool ok1 = false, ok2 = false;
    const int de = texto(inicial).trimmed().toInt(&ok1), ate = texto(final_).trimmed().toInt(&ok2);
    if (!ok1 || !ok2)
        return ecf().recusar(Erro::ParametroInvalido);
    return ecf().leituraMemoriaFiscalReducao(de, ate, t);
}

// A printed reading goes to the journal after a rule and the printer's clock.
bool imprimirNaBobina(const QStringList& linhas) {
    QFile f(ecf().arquivoBobina());
    // Append mode keeps the journal's earlier documents. Bematech_FI_DownloadMFD reads this same
    // file, so what is written here becomes part of its input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    f.write((QString(48, QLatin1Char('=')) + QLatin1Char('\n')).toUtf8());
    f.write((ecf().agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QLatin1Char('\n')).toUtf8());
    for (const QString& l : linhas)
        f.write((l + QLatin1Char('\n')).toUtf8());
    return true;
}

bool gravarRetorno(const QStringList& linhas) {
    return gravarArquivoWindows(QDir(pastaSaida()).filePath(QStringLiteral("Retorno.txt")), linhas);
}

// Common body of the four fiscal-memory readings, which are the four combinations of its flags:
// porData chooses dates or reduction counters, arquivo chooses Retorno.txt or the journal.
int leituraMFD(const char* funcao, bool porData, bool arquivo, const char* inicial, const char* final_, const char* tipo) {
    chamada(funcao, {texto(inicial), texto(final_), texto(tipo)});
    return comando(funcao, [&] {
        const auto completa = leituraCompleta(tipo);
        // Checked before the printer's state, so an unknown type during an open receipt gives -2
        // and not -1.
        if (!completa)
            return ecf().recusar(Erro::ParametroInvalido);
        if (const Erro e = livreParaLeitura(); e != Erro::Nenhum)
            return e;
        QString t;
        if (const Erro e = leituraMF(porData, inicial, final_, &t); e != Erro::Nenhum)
            return e;
        const QStringList linhas = linhasLeitura(t, *completa);
        // Both destinations receive the same lines, and a failed write on either side ends as -1.
        if (!(arquivo ? gravarRetorno(linhas) : imprimirNaBobina(linhas)))
            return Erro::EstadoInvalido;
        return Erro::Nenhum;
    });
}

// The status bytes and the outcome of the last command: 1 when it was carried out.
int retornoImpressora(const char* funcao, short* ack, short* s1, short* s2, short* s3) {
    chamada(funcao);
    if (const auto f = ecf().falhaInjetada(QLatin1String(funcao)))
        return *f;
    // s3 is left out of this test because Bematech_FI_RetornoImpressora passes null for it.
    if (!ack || !s1 || !s2)
        return -2;
    const Status s = ecf().status();
    if (!s.ligada) {
        *ack = *s1 = *s2 = 0;
        if (s3)
            *s3 = 0;
        return 0;
    }
    *ack = 6;
    *s1 = st1(s);
    *s2 = st2(s);
    // The third byte is zero here even after an error, unlike in
    // Bematech_FI_VerificaEstadoImpressoraMFD, which puts the error's number there.
    if (s3)
        *s3 = 0;
    // The result describes the command before this call. After a refused sale it is -1 although
    // the status itself was read and the bytes are filled.
    return s.ultimoErro == Erro::Nenhum ? 1 : -1;
}

// The model code of the printer: [Identificacao] CodigoModelo, else the model's letters and digits.
QString codigoModelo() {
    const QString c = ecf().parametro(QStringLiteral("Identificacao"), QStringLiteral("CodigoModelo")).trimmed();
    // A configured code wins and is not filtered or shortened here.
    if (!c.isEmpty())
        return c;
    QString m;
    for (const QChar ch : ecf().identificacao().modelo)
        if (ch.isLetterOrNumber())
            m += ch;
    // The model MP-4200 TH FI II loses its hyphen and blanks, becomes MP4200THFIII and is cut to
    // MP4200THFI, ten characters as in the field of Bematech_FI_ModeloImpressora.
    return m.left(10);
}

} // namespace

// To be called before a detail-memory function that is given a bare file name, since that name is
// then placed in this folder. It answers 1 without asking the printer.
LUMIVO_EXPORTA int Lumivo_DefinePastaPrograma(const char* pasta) {
    definirPastaPrograma(texto(pasta));
    return 1;
}

// The X reading as text, from the day's totals, in Retorno.txt.
LUMIVO_EXPORTA int Bematech_FI_LeituraXSerial() {
    chamada("Bematech_FI_LeituraXSerial");
    return comando("Bematech_FI_LeituraXSerial", [&] {
        // This e lives only inside the if, which is why the printer can take the same name on the
        // next line.
        if (const Erro e = livreParaLeitura(); e != Erro::Nenhum)
            return e;
        // The text is put together from the current totals and counters; leituraX is not called,
        // unlike in Bematech_FI_LeituraX.
        const EcfVirtual& e = ecf();
        const TotaisDia& t = e.totaisDia();
        const Contadores& c = e.contadores();
        QStringList l{QStringLiteral("LEITURA X"), QStringLiteral("Número de série: ") + e.identificacao().numeroSerie,
                      QStringLiteral("Data: ") + e.agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                      QStringLiteral("COO: %1  CCF: %2  CRZ: %3  CRO: %4").arg(digitos(c.coo, 6), digitos(c.ccf, 6), digitos(c.crz, 4), digitos(c.cro, 3)),
                      QStringLiteral("Grande Total: ") + digitos(e.grandeTotal(), 18),
                      QStringLiteral("Venda Bruta Diária: ") + digitos(e.vendaBrutaDia(), 14)};
        // Slots without a rate are left out, but the others keep their slot number. Slot 1 at 18%
        // with 123.45 sold reads "T01 1800: 00000000012345". The call value(i) gives 0 when the
        // totals list is shorter than the rates.
        for (int i = 0; i < e.aliquotas().size(); ++i)
            if (e.aliquotas()[i].centesimos > 0)
                l << QStringLiteral("T%1 %2: %3").arg(digitos(i + 1, 2), digitos(e.aliquotas()[i].centesimos, 4), digitos(t.aliquotas.value(i), 14));
        l << QStringLiteral("Substituição: ") + digitos(t.substituicao, 14) << QStringLiteral("Isento: ") + digitos(t.isencao, 14)
          << QStringLiteral("Não incidência: ") + digitos(t.naoIncidencia, 14)
          << QStringLiteral("Cancelamentos: ") + digitos(t.cancelamentos, 14) << QStringLiteral("Descontos: ") + digitos(t.descontos, 14);
        return gravarRetorno(l) ? Erro::Nenhum : Erro::EstadoInvalido;
    });
}

// The parameters st1 and st2 hide the functions of the same names, so the bytes are worked out in
// retornoImpressora.
LUMIVO_EXPORTA int Bematech_FI_RetornoImpressora(short* ack, short* st1, short* st2) {
    return retornoImpressora("Bematech_FI_RetornoImpressora", ack, st1, st2, nullptr);
}

LUMIVO_EXPORTA int Bematech_FI_RetornoImpressoraMFD(short* ack, short* st1, short* st2, short* st3) {
    // Tested here because retornoImpressora takes a null third byte as "not wanted". This return
    // comes before the call is recorded.
    if (!st3)
        return -2;
    return retornoImpressora("Bematech_FI_RetornoImpressoraMFD", ack, st1, st2, st3);
}

LUMIVO_EXPORTA int Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD(const char* flag) {
    chamada("Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD", {texto(flag)});
    return comando("Bematech_FI_HabilitaDesabilitaRetornoEstendidoMFD", [&] {
        const QString f = texto(flag).trimmed();
        if (f != QLatin1String("0") && f != QLatin1String("1"))
            return ecf().recusar(Erro::ParametroInvalido);
        // The power check is explicit because comando makes none and no printer operation runs
        // here. The flag is not kept, and the third byte stays zero with either value.
        return ligada() ? Erro::Nenhum : Erro::Desligada;
    });
}

LUMIVO_EXPORTA int Bematech_FI_LeituraMemoriaFiscalDataMFD(const char* inicial, const char* final_, const char* tipo) {
    return leituraMFD("Bematech_FI_LeituraMemoriaFiscalDataMFD", true, false, inicial, final_, tipo);
}

// Here the limits are reduction counters, so they must be whole numbers and not dates.
LUMIVO_EXPORTA int Bematech_FI_LeituraMemoriaFiscalReducaoMFD(const char* inicial, const char* final_, const char* tipo) {
    return leituraMFD("Bematech_FI_LeituraMemoriaFiscalReducaoMFD", false, false, inicial, final_, tipo);
}

LUMIVO_EXPORTA int Bematech_FI_LeituraMemoriaFiscalSerialDataMFD(const char* inicial, const char* final_, const char* tipo) {
    return leituraMFD("Bematech_FI_LeituraMemoriaFiscalSerialDataMFD", true, true, inicial, final_, tipo);
}

LUMIVO_EXPORTA int Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD(const char* inicial, const char* final_, const char* tipo) {
    return leituraMFD("Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD", false, true, inicial, final_, tipo);
}

// The model code into a buffer of 10.
LUMIVO_EXPORTA int Bematech_FI_ModeloImpressora(char* modelo) {
    chamada("Bematech_FI_ModeloImpressora");
    return consulta("Bematech_FI_ModeloImpressora", [&] { return escrever(modelo, codigoModelo(), 10); });
}

// The documents of the journal in a range ("1" dates ddmmaaaa, "2" COO) into the named file.
LUMIVO_EXPORTA int Bematech_FI_DownloadMFD(const char* arquivo, const char* tipo, const char* inicial,
                                           const char* final_, const char* usuario) {
    chamada("Bematech_FI_DownloadMFD", {texto(arquivo), texto(tipo), texto(inicial), texto(final_), texto(usuario)});
    return comando("Bematech_FI_DownloadMFD", [&] {
        // Needed because the work below reads the journal file and would succeed with the printer
        // off.
        if (!ligada())
            return Erro::Desligada;
        const QString t = texto(tipo).trimmed();
        const QString destino = caminhoArquivo(texto(arquivo));
        // The user number must be at least 1; text that is not a number reads as 0 and is refused
        // in the same way.
        if ((t != QLatin1String("1") && t != QLatin1String("2")) || destino.isEmpty() || texto(usuario).trimmed().toInt() < 1)
            return ecf().recusar(Erro::ParametroInvalido);
        const auto docs = faixaMFD(documentosBobina(ecf().arquivoBobina()), t == QLatin1String("1"), texto(inicial), texto(final_));
        // An empty result from faixaMFD is treated as a bad range, so no file is written for it.
        if (!docs)
            return ecf().recusar(Erro::ParametroInvalido);
        return gravarArquivoWindows(destino, textoDownloadMFD(ecf(), *docs)) ? Erro::Nenhum : Erro::EstadoInvalido;
    });
}

// The mirror of a downloaded file: range kind "0" the whole download, "1" dates, "2" COO.
LUMIVO_EXPORTA int Bematech_FI_FormatoDadosMFD(const char* origem, const char* destino, const char* formato,
                                               const char* tipo, const char* inicial, const char* final_,
                                               const char* usuario) {
    chamada("Bematech_FI_FormatoDadosMFD", {texto(origem), texto(destino), texto(formato), texto(tipo), texto(inicial),
                                            texto(final_), texto(usuario)});
    return comando("Bematech_FI_FormatoDadosMFD", [&] {
        const QString saida = caminhoArquivo(texto(destino));
        const QString t = texto(tipo).trimmed();
        if (saida.isEmpty() || texto(formato).trimmed() != QLatin1String("0"))
            return ecf().recusar(Erro::ParametroInvalido);
        // Works from a file already downloaded and does not test whether the printer is on. A
        // source that cannot be read counts as a bad parameter.
        auto d = lerDownloadMFD(caminhoArquivo(texto(origem)));
        if (!d)
            return ecf().recusar(Erro::ParametroInvalido);
        if (t == QLatin1String("1") || t == QLatin1String("2")) {
            const auto docs = faixaMFD(d->documentos, t == QLatin1String("1"), texto(inicial), texto(final_));
            if (!docs)
                return ecf().recusar(Erro::ParametroInvalido);
            // Narrows the loaded download in place, so the mirror keeps the other data of the file
            // and covers only the chosen documents.
            d->documentos = *docs;
        } else if (t != QLatin1String("0")) {
            // For kind "0" neither branch applies, the limits are ignored and all documents stay;
            // any other kind ends here before the output is written.
            return ecf().recusar(Erro::ParametroInvalido);
        }
        return gravarArquivoWindows(saida, espelhoMFD(*d)) ? Erro::Nenhum : Erro::EstadoInvalido;
    });
}
