// Stand-in for the Daruma printer library (Daruma32): the Daruma_FI_, Daruma_FIMFD_ and
// Daruma_Registry_ functions the checkout calls, over the virtual printer. Results: 1 executed,
// 0 refused or no answer (the reason shows in the status bytes of
// Daruma_FI_VerificaEstadoImpressora). Answer buffers are written to their whole width.

#include "Exportacao.h"
#include "Persistencia.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace ecfvirtual;

namespace {

// The name selects the virtual printer in ecf(), heads the registry file's name and tags the call
// log, so changing it would make the library look for its settings under another file name.
const QString kNome = QStringLiteral("Daruma32");

// Gives the virtual printer behind this library. The same name and the same default identity go to
// impressora on each call, so the functions below hold no printer pointer of their own.
EcfVirtual& ecf() {
    // The lambda runs once, on the first call, and later calls reuse its result. Fields not set
    // here, such as the store and register numbers, keep the defaults of Identificacao.
    static const Identificacao padrao = [] {
        Identificacao id;
        id.numeroSerie = QStringLiteral("DR0912BR000000012345");
        id.marca = QStringLiteral("DARUMA AUTOMACAO");
        id.modelo = QStringLiteral("FS700");
        id.tipo = QStringLiteral("ECF-IF");
        id.firmware = QStringLiteral("010200");
        id.mfAdicional = QStringLiteral(" ");
        id.numeroUsuario = 1;
        return id;
    }();
    return impressora(kNome, padrao);
}

// Asks the status afresh on each call, so a printer switched off between two calls is noticed at
// the next one.
bool ligada() { return ecf().status().ligada; }

// Frame of the functions that only read. An injected result comes first and is returned as it is,
// even with the printer off; then a printer that is off gives 0; only then does the callable run,
// and its false, as on a null buffer, also becomes 0.
template <typename F>
int consulta(const char* funcao, F&& escreve) {
    if (const auto f = ecf().falhaInjetada(QLatin1String(funcao)))
        return *f;
    if (!ligada())
        return 0;
    return escreve() ? 1 : 0;
}

// Frame of the functions that act on the printer; the callable must return an Erro. Being switched
// off is not tested here, unlike in consulta, so it is up to the callable or the printer call
// inside it. Which Erro it was is dropped: the caller sees just 0.
template <typename F>
int comando(const char* funcao, F&& executa) {
    // An injected result skips the callable altogether, so the printer's state stays as it was
    // although the caller may be told of a failure.
    if (const auto f = ecf().falhaInjetada(QLatin1String(funcao)))
        return *f;
    return executa() == Erro::Nenhum ? 1 : 0;
}

// 5 March 2024 gives "050324". An invalid date gives six zeros, so the answer keeps its width.
QString data6(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000"); }
QString dataHora14(const QDateTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("ddMMyyyyhhmmss")) : QString(14, QLatin1Char('0'));
}

// The application lines the library keeps for the receipts (the registry of the original
// platform is a settings file beside the library here).
QString arquivoRegistro() {
    // Worked out on each call from the printer's configured folder, so the registry file follows
    // that folder if it changes.
    return QDir(ecf().configuracao().pasta).filePath(kNome + QStringLiteral("-registro.ini"));
}

// Stores one application line. More than 48 characters, the width of a paper line here, is refused
// before the file is touched, so the earlier text stays in force.
int gravarRegistro(const QString& chave, const QString& valor) {
    if (valor.size() > 48)
        return 0;
    QFile f(arquivoRegistro());
    QStringList linhas;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Closing also when the open failed is harmless, and a missing file just leaves the list
    // empty. The file is closed before it is replaced below.
    f.close();
    if (linhas.isEmpty() || linhas.first().trimmed().compare(QLatin1String("[AplMensagem]"), Qt::CaseInsensitive) != 0)
        linhas.prepend(QStringLiteral("[AplMensagem]"));
    bool trocou = false;
    for (QString& l : linhas)
        if (l.section(QLatin1Char('='), 0, 0).trimmed().compare(chave, Qt::CaseInsensitive) == 0) {
            l = chave + QLatin1Char('=') + valor;
            trocou = true;
        }
    if (!trocou)
        linhas << chave + QLatin1Char('=') + valor;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a write that fails
    // leaves the earlier registry whole and gives 0.
    QSaveFile s(arquivoRegistro());
    if (!s.open(QIODevice::WriteOnly))
        return 0;
    s.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return s.commit() ? 1 : 0;
}

// Joins the stored lines that have text, in the order 1, 2. With only Mensagem2 set the result is
// that single line, with no blank one before it; with neither set it is empty, which
// Daruma_FI_TerminaFechamentoCupom tests for.
QString mensagensAplicacao() {
    const Ini ini = Ini::ler(arquivoRegistro());
    QStringList l;
    for (const char* chave : {"Mensagem1", "Mensagem2"}) {
        const QString v = ini.valor(QStringLiteral("AplMensagem"), QLatin1String(chave));
        if (!v.isEmpty())
            l << v;
    }
    return l.join(QLatin1Char('\n'));
}

// Answers of the information call by index: width and content.
std::optional<std::pair<int, QString>> informacao(const QString& indice) {
    EcfVirtual& e = ecf();
    const Contadores& c = e.contadores();
    const Identificacao& id = e.identificacao();
    // Text that is not a number turns into 0, which has no case below, so it ends in nullopt like
    // an unknown index.
    const int i = indice.trimmed().toInt();
    switch (i) {
    case 24: return std::pair{4, digitos(c.crz, 4)};
    case 28: return std::pair{6, digitos(c.gnf, 6)};
    case 30: return std::pair{6, digitos(c.ccf, 6)};
    case 33: return std::pair{6, digitos(c.grg, 6)};
    case 45: return std::pair{4, digitos(c.cdc, 4)};
    case 66: return std::pair{14, dataHora14(e.agora())};
    case 72: return std::pair{14, dataHora14(e.dataHoraUltimoDocumento())};
    // The serial number is padded or cut to exactly 20 characters so that the additional letter
    // falls on the 21st.
    case 78: return std::pair{21, id.numeroSerie.leftJustified(20, QLatin1Char(' '), true) + id.mfAdicional.left(1)};
    case 80: return std::pair{20, id.marca};
    case 81: return std::pair{20, id.modelo};
    case 83: return std::pair{6, id.firmware};
    case 85: return std::pair{14, dataHora14(id.gravacaoSoftwareBasico)};
    case 94: return std::pair{2, digitos(id.numeroUsuario, 2)};
    case 163: return std::pair{20, id.numeroSerieMF};
    case 140: {
        // Last Z: movement date, then CRZ, COO, CRO, GT and gross sale of that reduction; then
        // its amounts (cents, 14 digits): ISS discounts 59, ICMS cancellations 73, ISS
        // cancellations 87, ICMS surcharges 101, ISS surcharges 115, ISS exempt 464, substitution
        // 478, not taxed 492, non-fiscal operations 521 (floats) and 535 (the others).
        const auto z = e.ultimaReducao();
        // The fields joined here take 8+4+6+4+18+14 = 54 characters, so the first amount, at 59,
        // starts after four zeros of padding. With no reduction yet, only the eight zeros of the
        // date are built.
        QString s = z ? z->dataMovimento.toString(QStringLiteral("ddMMyyyy")) : QString(8, QLatin1Char('0'));
        if (z) {
            s += digitos(z->crz, 4) + digitos(z->coo, 6) + digitos(z->cro, 4) + digitos(z->grandeTotalFinal, 18) +
                 digitos(z->vendaBruta, 14);
            // The padding has to come before the amounts: QString::replace does nothing when its
            // position lies beyond the end. The length 548 is the last character of the last
            // amount, 535 + 14 - 1.
            s = s.leftJustified(548, QLatin1Char('0'));
            // Takes a 1-based start, hence the minus one, and swaps 14 characters for 14, so the
            // amounts placed later keep their positions.
            auto poe = [&](int inicio, qint64 valor) { s.replace(inicio - 1, 14, digitos(valor, 14)); };
            const TotaisDia& t = z->totais;
            poe(59, t.descontosIss);
            poe(73, t.cancelamentos);
            poe(87, t.cancelamentosIss);
            poe(101, t.acrescimos);
            poe(115, t.acrescimosIss);
            poe(464, t.isencaoIss);
            poe(478, t.substituicaoIss);
            poe(492, t.naoIncidenciaIss);
            poe(521, t.suprimento);
            poe(535, t.naoFiscal);
        }
        return std::pair{1164, s};
    }
    case 169: {
        // Twenty names of 15 characters, then twenty day totals of 13 digits (cents).
        QString nomes, valores;
        const auto& f = e.formas();
        // Unused slots still take a blank name and a zero total, which keeps the positions fixed:
        // counting from 0, slot k has its name at 15k and its total at 300 + 13k, so slot 2 is
        // found at 30 and 326.
        for (int k = 0; k < 20; ++k) {
            nomes += (k < f.size() ? f[k].nome : QString()).leftJustified(15, QLatin1Char(' '), true);
            valores += digitos(k < f.size() ? f[k].acumuladoDia : 0, 13);
        }
        return std::pair{573, nomes + valores};
    }
    // An index without an answer becomes result 0 in Daruma_FIMFD_RetornaInformacao, with the
    // caller's buffer left as it was.
    default: return std::nullopt;
    }
}

} // namespace

// ---- configuration of the stand-in (not part of the maker's set) ----

LUMIVO_EXPORTA int Lumivo_DefineRaizWindows(const char* raiz) {
    definirRaizWindows(texto(raiz));
    return 1;
}

// ---- status ----

LUMIVO_EXPORTA int Daruma_FI_VerificaImpressoraLigada() {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_FI_VerificaImpressoraLigada")))
        return *f;
    return ligada() ? 1 : 0;
}

// Translates the printer's state and its last error into the two status bytes. This is where a
// caller finds out why a command gave 0, so it should be asked before another command replaces the
// last error.
LUMIVO_EXPORTA int Daruma_FI_VerificaEstadoImpressora(short* ack, short* st1, short* st2) {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_FI_VerificaEstadoImpressora")))
        return *f;
    // All three pointers are required; if one is null, none of the others is written.
    if (!ack || !st1 || !st2)
        return 0;
    const Status s = ecf().status();
    // A printer that is off clears the three values as well as returning 0, so the caller does not
    // read bytes left from an earlier call.
    if (!s.ligada) {
        *ack = *st1 = *st2 = 0;
        return 0;
    }
    // The first byte adds up independent bits: out of paper with a document open gives 128 + 16 +
    // 2 = 146. Low paper is reported only while there is still paper, so 64 never comes together
    // with 128.
    int v1 = 0;
    if (s.semPapel)
        v1 |= 128 | 16; // no paper leaves the printer in error
    else if (s.poucoPapel)
        v1 |= 64;
    if (s.documentoAberto != Documento::Nenhum)
        v1 |= 2;
    // The second byte carries one bit, for the last error only. Errors without a case of their
    // own, such as EstadoInvalido, share the value 1.
    int v2 = 0;
    switch (s.ultimoErro) {
    case Erro::Nenhum: break;
    case Erro::ParametroInvalido:
    case Erro::FormaNaoProgramada: v2 = 128; break;
    case Erro::MemoriaFiscalLotada: v2 = 64; break;
    case Erro::AliquotaNaoProgramada: v2 = 16; break;
    case Erro::CapacidadeLotada: v2 = 8; break;
    case Erro::CancelamentoNaoPermitido: v2 = 4; break;
    default: v2 = 1; break;
    }
    *ack = 6;
    *st1 = short(v1);
    *st2 = short(v2);
    // The result says that the printer answered, not that all is well: it is 1 even when the bytes
    // report an error.
    return 1;
}

// Only a closed receipt reads "0". A receipt already totalled but not yet finished still reads
// "1", just like one taking items.
LUMIVO_EXPORTA int Daruma_FI_StatusCupomFiscal(char* b) {
    return consulta("Daruma_FI_StatusCupomFiscal", [&] {
        return escrever(b, ecf().status().cupom == EstadoCupom::Fechado ? QStringLiteral("0") : QStringLiteral("1"), 1);
    });
}

// The value is inverted with respect to the status flag: 0 means the drawer is open, 1 that it is
// closed. A null pointer gives 0 through consulta.
LUMIVO_EXPORTA int Daruma_FI_VerificaEstadoGaveta(short* estado) {
    return consulta("Daruma_FI_VerificaEstadoGaveta", [&] {
        if (!estado)
            return false;
        *estado = ecf().status().gavetaAberta ? 0 : 1;
        return true;
    });
}

// The mode is a constant "1" as long as the printer answers; no state is consulted for it.
LUMIVO_EXPORTA int Daruma_FI_VerificaModoOperacao(char* b) {
    return consulta("Daruma_FI_VerificaModoOperacao", [&] { return escrever(b, QStringLiteral("1"), 1); });
}

// 1 with "0" while no day is open (the day may be opened); 2 with "1" when a day is open.
LUMIVO_EXPORTA int Daruma_FI_VerificaDiaAberto(char* b) {
    // Does not go through consulta because success has two results here, 1 and 2, which that frame
    // would fold into 1.
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_FI_VerificaDiaAberto")))
        return *f;
    if (!ligada() || !b)
        return 0;
    const bool aberto = ecf().status().diaAberto;
    escrever(b, aberto ? QStringLiteral("1") : QStringLiteral("0"), 1);
    return aberto ? 2 : 1;
}

// 4 for the FS600, 5 for the FS700 (0 when the printer does not answer).
LUMIVO_EXPORTA int Daruma_FI_VerificaModeloECF() {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_FI_VerificaModeloECF")))
        return *f;
    if (!ligada())
        return 0;
    const QString m = ecf().identificacao().modelo.toUpper();
    // The model is matched by substring, in upper case, so longer names holding FS600 or FS700
    // also count. A printer that answers with another model gives 1; the default identity gives 5.
    return m.contains(QLatin1String("FS600")) ? 4 : m.contains(QLatin1String("FS700")) ? 5 : 1;
}

// ---- identification and counters ----

LUMIVO_EXPORTA int Daruma_FI_NumeroLoja(char* b) {
    return consulta("Daruma_FI_NumeroLoja", [&] { return escrever(b, digitos(ecf().identificacao().loja, 4), 4); });
}
LUMIVO_EXPORTA int Daruma_FI_NumeroCaixa(char* b) {
    return consulta("Daruma_FI_NumeroCaixa", [&] { return escrever(b, digitos(ecf().identificacao().caixa, 4), 4); });
}
LUMIVO_EXPORTA int Daruma_FI_SimboloMoeda(char* b) {
    return consulta("Daruma_FI_SimboloMoeda", [&] { return escrever(b, ecf().identificacao().simboloMoeda, 2); });
}
// Each header line is padded or cut to 48 characters, so line k, counting from 0, starts at 48k
// without separators. The width of 400 has room for eight whole lines, which take 384.
LUMIVO_EXPORTA int Daruma_FI_ClicheProprietario(char* b) {
    return consulta("Daruma_FI_ClicheProprietario", [&] {
        QString c;
        for (const QString& l : ecf().identificacao().cliche)
            c += l.leftJustified(48, QLatin1Char(' '), true);
        return escrever(b, c, 400);
    });
}
// First COO of the day and the last COO.
LUMIVO_EXPORTA int Daruma_FI_COO(char* inicial, char* final_) {
    return consulta("Daruma_FI_COO", [&] {
        const int coo = ecf().contadores().coo;
        const auto z = ecf().ultimaReducao();
        // The day starts at the number after the last reduction: with a reduction at 120 and the
        // counter at 135 the answers are 000121 and 000135. Right after that reduction the counter
        // is still 120, and qMin keeps the first number from passing the last.
        const int primeiro = qMin(coo, (z ? z->coo : 0) + 1);
        return escrever(inicial, digitos(primeiro, 6), 6) && escrever(final_, digitos(coo, 6), 6);
    });
}
LUMIVO_EXPORTA int Daruma_FI_GrandeTotal(char* b) {
    return consulta("Daruma_FI_GrandeTotal", [&] { return escrever(b, digitos(ecf().grandeTotal(), 18), 18); });
}
LUMIVO_EXPORTA int Daruma_FI_VendaBruta(char* b) {
    return consulta("Daruma_FI_VendaBruta", [&] { return escrever(b, digitos(ecf().vendaBrutaDia(), 18), 18); });
}
LUMIVO_EXPORTA int Daruma_FI_RetornaCRO(char* b) {
    return consulta("Daruma_FI_RetornaCRO", [&] { return escrever(b, digitos(ecf().contadores().cro, 4), 4); });
}
// The last reduction at the positions the capture reads (1-based, zero-filled digits, amounts in
// cents): grand total 4 (18), ICMS discounts 38, the rates of slots 1..N from 53 (4 apart) and
// their totals from 118 (14 apart), ICMS exempt 342, not taxed 356, substitution 370, COO 579 (6)
// and N 593 (2), N being the last programmed slot.
LUMIVO_EXPORTA int Daruma_FI_DadosUltimaReducao(char* b) {
    // Before the first reduction the answer is 631 zeros with result 1, so the caller tells that
    // case by the content and not by the result.
    return consulta("Daruma_FI_DadosUltimaReducao", [&] {
        const auto z = ecf().ultimaReducao();
        QString s(631, QLatin1Char('0'));
        // Replaces as many characters as it writes, so the text stays 631 long and each field can
        // be placed without regard to order.
        auto poe = [&](int inicio, qint64 valor, int largura) { s.replace(inicio - 1, largura, digitos(valor, largura)); };
        if (z) {
            const TotaisDia& t = z->totais;
            // Keeps the last slot in use, not the number of rates: with rates in slots 1 and 3, n
            // is 3 and slot 2 goes out as zeros. The limit of 16 matters for the layout, since
            // sixteen totals from 118 end at 341, just before the exempt total at 342.
            int n = 0;
            for (int i = 0; i < z->aliquotas.size() && i < 16; ++i)
                if (z->aliquotas[i].centesimos > 0)
                    n = i + 1;
            poe(4, z->grandeTotalFinal, 18);
            poe(38, t.descontos, 14);
            // Slot 3 has i = 2, so its rate goes to 61 and its total to 146.
            for (int i = 0; i < n; ++i) {
                poe(53 + 4 * i, z->aliquotas[i].centesimos, 4);
                poe(118 + 14 * i, t.aliquotas[i], 14);
            }
            poe(342, t.isencao, 14);
            poe(356, t.naoIncidencia, 14);
            poe(370, t.substituicao, 14);
            poe(579, z->coo, 6);
            poe(593, n, 2);
        }
        return escrever(b, s, 631);
    });
}
// Reports when the reduction was made, which may differ from the movement date that index 140
// gives. Both parts are zeros when there is no reduction, and the hour is not written if writing
// the date fails.
LUMIVO_EXPORTA int Daruma_FI_DataHoraReducao(char* data, char* hora) {
    return consulta("Daruma_FI_DataHoraReducao", [&] {
        const auto z = ecf().ultimaReducao();
        return escrever(data, z ? data6(z->dataHora.date()) : QStringLiteral("000000"), 6) &&
               escrever(hora, z ? z->dataHora.toString(QStringLiteral("hhmmss")) : QStringLiteral("000000"), 6);
    });
}
// With no valid movement date data6 supplies "000000", and the result is still 1.
LUMIVO_EXPORTA int Daruma_FI_DataMovimento(char* b) {
    return consulta("Daruma_FI_DataMovimento", [&] { return escrever(b, data6(ecf().dataMovimento()), 6); });
}
LUMIVO_EXPORTA int Daruma_FI_SubTotal(char* b) {
    return consulta("Daruma_FI_SubTotal", [&] { return escrever(b, digitos(ecf().subtotal(), 14), 14); });
}
LUMIVO_EXPORTA int Daruma_FI_RetornoAliquotas(char* b) {
    return consulta("Daruma_FI_RetornoAliquotas", [&] { return escrever(b, textoAliquotas(ecf()), 79); });
}
LUMIVO_EXPORTA int Daruma_FI_VerificaIndiceAliquotasIss(char* b) {
    return consulta("Daruma_FI_VerificaIndiceAliquotasIss", [&] { return escrever(b, textoIndicesIss(ecf()), 48); });
}

// The index picks both the content and the width, so the caller's buffer must suit the index asked
// for: from 2 characters for index 94 up to 1164 for index 140.
LUMIVO_EXPORTA int Daruma_FIMFD_RetornaInformacao(const char* indice, char* b) {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_FIMFD_RetornaInformacao")))
        return *f;
    if (!ligada() || !b)
        return 0;
    const auto info = informacao(texto(indice));
    if (!info)
        return 0;
    escrever(b, info->second, info->first);
    return 1;
}

// ---- receipt ----

LUMIVO_EXPORTA int Daruma_FI_AbreCupom(const char* cpf) {
    return comando("Daruma_FI_AbreCupom", [&] { return ecf().abrirCupom(texto(cpf), {}, {}); });
}

LUMIVO_EXPORTA int Daruma_FI_VendeItem(const char* codigo, const char* descricao, const char* aliquota,
                                       const char* tipoQuantidade, const char* quantidade, int casasDecimais,
                                       const char* valorUnitario, const char* tipoDesconto, const char* desconto) {
    // Checks the texts and turns them into whole numbers before the printer sees the item; a
    // malformed one is refused as ParametroInvalido without reaching venderItem.
    return comando("Daruma_FI_VendeItem", [&] {
        const QString tq = texto(tipoQuantidade).trimmed().toUpper();
        const QString td = texto(tipoDesconto).trimmed();
        const auto qtd = lerDecimal(texto(quantidade), 3);
        // Quantity and price are read to three decimal places whatever casasDecimais says; that
        // argument is only checked to be 2 or 3.
        const auto preco = lerDecimal(texto(valorUnitario), 3);
        const QString d = texto(desconto).trimmed();
        // An empty discount counts as zero, but its type must still be "$" or "%". The value is in
        // hundredths: cents for "$", hundredths of a percent for "%".
        const auto valorDesconto = d.isEmpty() ? std::optional<qint64>(0) : lerDecimal(d, 2);
        if ((tq != QLatin1String("I") && tq != QLatin1String("F")) ||
            (td != QLatin1String("$") && td != QLatin1String("%")) || casasDecimais < 2 || casasDecimais > 3 ||
            !qtd || !preco || !valorDesconto)
            return ecf().recusar(Erro::ParametroInvalido);
        qint64 descontoCentavos = *valorDesconto;
        if (td == QLatin1String("%")) {
            // 9999 stands for 99.99%, so a discount of 100% or more is refused.
            if (*valorDesconto > 9999)
                return ecf().recusar(Erro::ParametroInvalido);
            // Takes the percentage of the item's total and rounds half a cent up: 10% of 1995
            // cents is (1995 * 1000 + 5000) / 10000 = 200. Without the 5000 the division would cut
            // it to 199.
            descontoCentavos = (totalItem(*qtd, *preco) * *valorDesconto + 5000) / 10000;
        }
        return ecf().venderItem(texto(codigo), texto(descricao), texto(aliquota), *qtd, *preco, descontoCentavos,
                                QStringLiteral("UN"));
    });
}

LUMIVO_EXPORTA int Daruma_FI_CancelaItemGenerico(const char* numero) {
    return comando("Daruma_FI_CancelaItemGenerico", [&] {
        const QString n = texto(numero).trimmed();
        bool ok = false;
        const int i = n.toInt(&ok);
        // Empty text fails the conversion and is refused here too. Whether the item exists is left
        // to cancelarItem.
        if (!ok || n.size() > 4)
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().cancelarItem(i);
    });
}

LUMIVO_EXPORTA int Daruma_FI_CancelaCupom() {
    return comando("Daruma_FI_CancelaCupom", [&] { return ecf().cancelarCupom(); });
}

LUMIVO_EXPORTA int Daruma_FI_IniciaFechamentoCupom(const char* acrescimoDesconto, const char* tipo, const char* valor) {
    return comando("Daruma_FI_IniciaFechamentoCupom", [&] {
        const QString letra = texto(acrescimoDesconto).trimmed().toUpper();
        const QString t = texto(tipo).trimmed();
        const auto v = lerDecimal(texto(valor), 2);
        if ((letra != QLatin1String("A") && letra != QLatin1String("D")) ||
            (t != QLatin1String("$") && t != QLatin1String("%")) || !v)
            return ecf().recusar(Erro::ParametroInvalido);
        // The first payment starts the closing with a zero discount while the receipt reads
        // open; after a subtotal discount it is already started, and nothing is left to do.
        if (*v == 0 && ecf().status().cupom == EstadoCupom::Totalizado)
            return ecf().recusar(Erro::Nenhum);
        // valor is in hundredths for both kinds, and percentual says how to read it: 500 is 5.00
        // in money or 5.00%.
        AjusteSubtotal a;
        a.acrescimo = letra == QLatin1String("A");
        a.percentual = t == QLatin1String("%");
        a.valor = *v;
        return ecf().iniciarFechamento(a);
    });
}

LUMIVO_EXPORTA int Daruma_FI_EfetuaFormaPagamento(const char* forma, const char* valor) {
    return comando("Daruma_FI_EfetuaFormaPagamento", [&] {
        const auto v = lerValor(texto(valor), 2);
        // The limit of 16 characters is taken without the outer spaces, while efetuarPagamento
        // receives the text as the caller gave it.
        if (!v || texto(forma).trimmed().size() > 16)
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().efetuarPagamento(texto(forma), *v);
    });
}

LUMIVO_EXPORTA int Daruma_FI_TerminaFechamentoCupom(const char* mensagem) {
    return comando("Daruma_FI_TerminaFechamentoCupom", [&] {
        QString m = texto(mensagem);
        // The registry is read at each closing, so a line changed by Daruma_Registry_AplMensagem1
        // or its pair already shows on the next receipt finished. The lines go below the caller's
        // message.
        const QString apl = mensagensAplicacao();
        if (!apl.isEmpty())
            m += QLatin1Char('\n') + apl;
        return ecf().terminarFechamento(m);
    });
}

// ---- day ----

LUMIVO_EXPORTA int Daruma_FI_AberturaDoDia(const char* valor, const char* forma) {
    return comando("Daruma_FI_AberturaDoDia", [&] {
        const auto v = lerDecimal(texto(valor), 2);
        // Zero is accepted, for a day opened without cash. Only here is a negative value refused
        // before the printer call; Daruma_FI_Suprimento and Daruma_FI_Sangria pass theirs on.
        if (!v || *v < 0)
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().abrirDia(*v, texto(forma));
    });
}

LUMIVO_EXPORTA int Daruma_FI_LeituraX() {
    return comando("Daruma_FI_LeituraX", [&] { return ecf().leituraX(); });
}

LUMIVO_EXPORTA int Daruma_FI_ReducaoZ(const char* data, const char* hora) {
    return comando("Daruma_FI_ReducaoZ", [&] {
        const QString d = texto(data).trimmed();
        const QString h = texto(hora).trimmed();
        // The date and hour are only checked for form, and either may be empty. reducaoZ takes no
        // arguments, so these texts do not set the time of the reduction.
        if ((!d.isEmpty() && !QDate::fromString(d, QStringLiteral("dd/MM/yy")).isValid()) ||
            (!h.isEmpty() && !QTime::fromString(h, QStringLiteral("hh:mm:ss")).isValid()))
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().reducaoZ();
    });
}

LUMIVO_EXPORTA int Daruma_FI_Suprimento(const char* valor, const char* forma) {
    return comando("Daruma_FI_Suprimento", [&] {
        const auto v = lerDecimal(texto(valor), 2);
        if (!v)
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().suprimento(*v, texto(forma));
    });
}

LUMIVO_EXPORTA int Daruma_FI_Sangria(const char* valor) {
    return comando("Daruma_FI_Sangria", [&] {
        const auto v = lerDecimal(texto(valor), 2);
        if (!v)
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().sangria(*v);
    });
}

// ---- non-fiscal ----

LUMIVO_EXPORTA int Daruma_FI_AbreComprovanteNaoFiscalVinculado(const char* forma, const char* valor,
                                                               const char* numeroCupom) {
    return comando("Daruma_FI_AbreComprovanteNaoFiscalVinculado", [&] {
        const QString v = texto(valor).trimmed();
        // An empty value is passed on as zero instead of being refused.
        const auto centavos = v.isEmpty() ? std::optional<qint64>(0) : lerValor(v, 2);
        const QString coo = texto(numeroCupom).trimmed();
        // An empty number skips the comparison; otherwise it must be the COO of the printer's
        // current receipt record. It is compared as a number, so "000123" matches 123.
        if (!centavos || (!coo.isEmpty() && coo.toInt() != ecf().cupom().coo))
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().abrirVinculado(texto(forma), *centavos);
    });
}

LUMIVO_EXPORTA int Daruma_FI_UsaComprovanteNaoFiscalVinculado(const char* linha) {
    return comando("Daruma_FI_UsaComprovanteNaoFiscalVinculado",
                   [&] { return ecf().imprimirLinhaNaoFiscal(texto(linha)); });
}

LUMIVO_EXPORTA int Daruma_FI_FechaComprovanteNaoFiscalVinculado() {
    return comando("Daruma_FI_FechaComprovanteNaoFiscalVinculado", [&] { return ecf().fecharNaoFiscal(); });
}

LUMIVO_EXPORTA int Daruma_FI_AbreRelatorioGerencial() {
    return comando("Daruma_FI_AbreRelatorioGerencial", [&] { return ecf().abrirRelatorioGerencial(1); });
}

// The MFD printers' named report: the title heads it (up to 15 characters).
LUMIVO_EXPORTA int Daruma_FIMFD_AbreRelatorioGerencial(const char* titulo) {
    return comando("Daruma_FIMFD_AbreRelatorioGerencial", [&] {
        // The title is kept untrimmed and its length counts the outer spaces, so 16 letters and a
        // trailing space are refused. Only the test for a blank title trims.
        const QString t = texto(titulo);
        // Up to 16 characters: the PAF-ECF identification's "IDENT DO PAF-ECF" fills them.
        if (t.trimmed().isEmpty() || t.size() > 16)
            return ecf().recusar(Erro::ParametroInvalido);
        return ecf().abrirRelatorioGerencial(1, t);
    });
}

// ---- mechanics and the library's own settings ----

LUMIVO_EXPORTA int Daruma_FI_AcionaGaveta() {
    return comando("Daruma_FI_AcionaGaveta", [&] { return ecf().acionarGaveta(); });
}

LUMIVO_EXPORTA int Daruma_Registry_AplMensagem1(const char* mensagem) {
    // No printer is needed to store a line, so this works with it switched off. A text refused for
    // its length gives 0 without going through recusar, so the status bytes do not explain it.
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_Registry_AplMensagem1")))
        return *f;
    return gravarRegistro(QStringLiteral("Mensagem1"), texto(mensagem));
}

LUMIVO_EXPORTA int Daruma_Registry_AplMensagem2(const char* mensagem) {
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_Registry_AplMensagem2")))
        return *f;
    return gravarRegistro(QStringLiteral("Mensagem2"), texto(mensagem));
}

// ---- readings to paper or to a file, and the detail memory (MFD) ----
//
// Each of these functions appends its name and argument texts to Daruma32-chamadas.txt beside
// the journal (Exportacao.h). Reading files land in C:\Retorno.txt; the detail-memory mirror in
// C:\RETORNO.TXT; the Ato COTEPE file under kArquivoAtoCotepe in the folder of the registry's
// AtoCotepe Path (C:\ when unset).

namespace {

const QString kArquivoAtoCotepe = QStringLiteral("ATOCOTEPE_PAF.TXT");

// Callers run this before looking for an injected failure, so the log also holds the calls that
// were refused or made to fail.
void chamada(const char* funcao, const QStringList& args = {}) { registrarChamada(kNome, funcao, args); }

// A value of any section of the registry file (the AplMensagem lines keep their own writer).
int gravarRegistroEm(const QString& secao, const QString& chave, const QString& valor) {
    // Refuses what would break the file's form: a "]" would end the section header early, a "="
    // would split the key in the wrong place, and a line break in the value would start another
    // entry.
    if (secao.trimmed().isEmpty() || chave.trimmed().isEmpty() || secao.contains(QLatin1Char(']')) ||
        chave.contains(QLatin1Char('=')) || valor.contains(QLatin1Char('\n')) || valor.size() > 255)
        return 0;
    QFile f(arquivoRegistro());
    QStringList linhas;
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    f.close();
    const QString cabecalho = QLatin1Char('[') + secao.trimmed() + QLatin1Char(']');
    int inicio = -1;
    // The search goes on after a match, so when a section appears twice the last one is used.
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].trimmed().compare(cabecalho, Qt::CaseInsensitive) == 0)
            inicio = i;
    const QString nova = chave.trimmed() + QLatin1Char('=') + valor;
    if (inicio < 0) {
        linhas << cabecalho << nova;
    } else {
        int i = inicio + 1;
        bool trocou = false;
        // Stops at the next header or at the end of the file, so a key of the same name in another
        // section is not touched. If the key is missing, i is where the section ends: with the
        // header at 2, one key at 3 and another header at 4, the new line goes in at 4.
        for (; i < linhas.size() && !linhas[i].trimmed().startsWith(QLatin1Char('[')); ++i)
            if (linhas[i].section(QLatin1Char('='), 0, 0).trimmed().compare(chave.trimmed(), Qt::CaseInsensitive) == 0) {
                linhas[i] = nova;
                trocou = true;
            }
        if (!trocou)
            linhas.insert(i, nova);
    }
    // As in gravarRegistro, the old file stays in place unless the commit succeeds. Blank lines
    // were dropped when reading and do not come back.
    QSaveFile s(arquivoRegistro());
    if (!s.open(QIODevice::WriteOnly))
        return 0;
    s.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return s.commit() ? 1 : 0;
}

// Reads the file again for each value, so a setting changed through the registry functions applies
// from the next call.
QString registro(const QString& secao, const QString& chave) { return Ini::ler(arquivoRegistro()).valor(secao, chave); }

// Gate of the readings: the printer must be on, with no receipt in progress and no other document
// open. The off state is returned directly, while a busy printer goes through recusar.
Erro livreParaLeitura() {
    const Status s = ecf().status();
    if (!s.ligada)
        return Erro::Desligada;
    if (s.cupom != EstadoCupom::Fechado || s.documentoAberto != Documento::Nenhum)
        return ecf().recusar(Erro::EstadoInvalido);
    return Erro::Nenhum;
}

// The complete reading unless the registry's LeituraMFCompleta says "0".
QStringList linhasLeitura(const QString& texto) {
    // The parameter hides the function texto() inside this body. A setting that is absent differs
    // from "0" and so means the complete reading.
    const bool completa = registro(QStringLiteral("MFD"), QStringLiteral("LeituraMFCompleta")).trimmed() != QLatin1String("0");
    QStringList l;
    l << (completa ? QStringLiteral("LEITURA DA MEMÓRIA FISCAL COMPLETA") : QStringLiteral("LEITURA DA MEMÓRIA FISCAL SIMPLIFICADA"));
    // The simplified form is the same text without its grand-total lines. They are found by their
    // exact start, two spaces included, so this test depends on the wording that the memory
    // reading produces.
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (completa || !linha.startsWith(QStringLiteral("  GT final")))
            l << linha;
    return l;
}

// Common body of the four fiscal-memory readings: porData chooses dates or reduction numbers,
// arquivo chooses the file or the paper. The printer's state is checked before the range, so a
// busy printer is reported even if the range is wrong too.
int leituraMF(const char* funcao, bool porData, bool arquivo, const char* inicial, const char* final_) {
    chamada(funcao, {texto(inicial), texto(final_)});
    return comando(funcao, [&] {
        if (const Erro e = livreParaLeitura(); e != Erro::Nenhum)
            return e;
        QString t;
        Erro e;
        if (porData) {
            e = ecf().leituraMemoriaFiscal(lerDataFaixa(texto(inicial)), lerDataFaixa(texto(final_)), &t);
        } else {
            bool ok1 = false, ok2 = false;
            const int de = texto(inicial).trimmed().toInt(&ok1), ate = texto(final_).trimmed().toInt(&ok2);
            // Both ends must be numbers; their order and limits are left to
            // leituraMemoriaFiscalReducao.
            e = ok1 && ok2 ? ecf().leituraMemoriaFiscalReducao(de, ate, &t) : ecf().recusar(Erro::ParametroInvalido);
        }
        if (e != Erro::Nenhum)
            return e;
        const QStringList linhas = linhasLeitura(t);
        if (arquivo)
            return gravarArquivoWindows(caminhoWindows(QStringLiteral("C:\\Retorno.txt")), linhas) ? Erro::Nenhum : Erro::EstadoInvalido;
        // Paper is the printer's roll file. The reading is appended after a rule of 48 "=" so that
        // what was printed before stays; the detail-memory functions read their documents from
        // this same file.
        QFile f(ecf().arquivoBobina());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return Erro::EstadoInvalido;
        f.write((QString(48, QLatin1Char('=')) + QLatin1Char('\n')).toUtf8());
        for (const QString& l : linhas)
            f.write((l + QLatin1Char('\n')).toUtf8());
        return Erro::Nenhum;
    });
}

// Wraps the chosen documents with the serial number and model the printer has now, the form that
// both espelhoMFD and registrosTipoE take.
DownloadMFD download(const QList<DocumentoMFD>& docs) {
    DownloadMFD d;
    d.numeroSerie = ecf().identificacao().numeroSerie;
    d.modelo = ecf().identificacao().modelo;
    d.documentos = docs;
    return d;
}

// The Ato COTEPE file of a range, by dates or by COO.
int atoCotepe(const char* funcao, bool porData, const char* inicial, const char* final_) {
    chamada(funcao, {texto(inicial), texto(final_)});
    return comando(funcao, [&] {
        // Needs only the printer on: livreParaLeitura is not asked, so an open receipt does not
        // stop the file.
        if (!ligada())
            return Erro::Desligada;
        const auto docs = faixaMFD(documentosBobina(ecf().arquivoBobina()), porData, texto(inicial), texto(final_));
        // No value means the range could not be used and is refused; a valid range holding no
        // documents is an empty list and goes on to write the file.
        if (!docs)
            return ecf().recusar(Erro::ParametroInvalido);
        // By COO the caller gives no dates, so they come from the first and last documents found.
        // If none was found both stay invalid.
        QDate de, ate;
        if (porData) {
            de = lerDataFaixa(texto(inicial));
            ate = lerDataFaixa(texto(final_));
        } else if (!docs->isEmpty()) {
            de = docs->first().dataHora.date();
            ate = docs->last().dataHora.date();
        }
        // The folder is a Windows path, set for instance through Daruma_Registry_AlterarRegistry
        // with AtoCotepe and Path, and caminhoWindows turns it into a real one before the file
        // name is added.
        QString pasta = registro(QStringLiteral("AtoCotepe"), QStringLiteral("Path")).trimmed();
        if (pasta.isEmpty())
            pasta = QStringLiteral("C:\\");
        const QString destino = QDir(caminhoWindows(pasta)).filePath(kArquivoAtoCotepe);
        return gravarArquivoWindows(destino, registrosTipoE(download(*docs), de, ate)) ? Erro::Nenhum : Erro::EstadoInvalido;
    });
}

} // namespace

LUMIVO_EXPORTA int Lumivo_DefinePastaPrograma(const char* pasta) {
    definirPastaPrograma(texto(pasta));
    return 1;
}

// The X reading as text, from the day's totals, in C:\Retorno.txt.
LUMIVO_EXPORTA int Daruma_FI_LeituraXSerial() {
    chamada("Daruma_FI_LeituraXSerial");
    // Builds the text from the counters and totals and does not call leituraX, which is what
    // Daruma_FI_LeituraX uses for the printed reading.
    return comando("Daruma_FI_LeituraXSerial", [&] {
        if (const Erro e = livreParaLeitura(); e != Erro::Nenhum)
            return e;
        const EcfVirtual& e = ecf();
        const TotaisDia& t = e.totaisDia();
        const Contadores& c = e.contadores();
        const QStringList l{QStringLiteral("LEITURA X"), QStringLiteral("Número de série: ") + e.identificacao().numeroSerie,
                            QStringLiteral("Data: ") + e.agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                            QStringLiteral("COO: %1  CCF: %2  CRZ: %3").arg(digitos(c.coo, 6), digitos(c.ccf, 6), digitos(c.crz, 4)),
                            QStringLiteral("Grande Total: ") + digitos(e.grandeTotal(), 18),
                            QStringLiteral("Venda Bruta Diária: ") + digitos(e.vendaBrutaDia(), 14),
                            QStringLiteral("Cancelamentos: ") + digitos(t.cancelamentos, 14),
                            QStringLiteral("Descontos: ") + digitos(t.descontos, 14)};
        return gravarArquivoWindows(caminhoWindows(QStringLiteral("C:\\Retorno.txt")), l) ? Erro::Nenhum : Erro::EstadoInvalido;
    });
}

// "1" complete, "0" simplified fiscal-memory readings from now on.
LUMIVO_EXPORTA int Daruma_Registry_MFD_LeituraMFCompleta(const char* valor) {
    chamada("Daruma_Registry_MFD_LeituraMFCompleta", {texto(valor)});
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_Registry_MFD_LeituraMFCompleta")))
        return *f;
    const QString v = texto(valor).trimmed();
    // Anything else is refused because linhasLeitura compares only with "0" and would take a
    // mistyped value as complete.
    if (v != QLatin1String("0") && v != QLatin1String("1"))
        return 0;
    return gravarRegistroEm(QStringLiteral("MFD"), QStringLiteral("LeituraMFCompleta"), v);
}

// Writes to whichever section the caller names, printer on or off. The value is not checked for
// meaning here, only for the form that gravarRegistroEm demands.
LUMIVO_EXPORTA int Daruma_Registry_AlterarRegistry(const char* chave, const char* nome, const char* valor) {
    chamada("Daruma_Registry_AlterarRegistry", {texto(chave), texto(nome), texto(valor)});
    if (const auto f = ecf().falhaInjetada(QStringLiteral("Daruma_Registry_AlterarRegistry")))
        return *f;
    return gravarRegistroEm(texto(chave), texto(nome), texto(valor));
}

// The two flags are porData and arquivo: this one reads by date and prints on the roll.
LUMIVO_EXPORTA int Daruma_FI_LeituraMemoriaFiscalData(const char* inicial, const char* final_) {
    return leituraMF("Daruma_FI_LeituraMemoriaFiscalData", true, false, inicial, final_);
}

// The texts are reduction numbers, not dates, and the reading goes to the roll.
LUMIVO_EXPORTA int Daruma_FI_LeituraMemoriaFiscalReducao(const char* inicial, const char* final_) {
    return leituraMF("Daruma_FI_LeituraMemoriaFiscalReducao", false, false, inicial, final_);
}

// By date like Daruma_FI_LeituraMemoriaFiscalData, but the lines go to C:\Retorno.txt and the roll
// is left alone.
LUMIVO_EXPORTA int Daruma_FI_LeituraMemoriaFiscalSerialData(const char* inicial, const char* final_) {
    return leituraMF("Daruma_FI_LeituraMemoriaFiscalSerialData", true, true, inicial, final_);
}

LUMIVO_EXPORTA int Daruma_FI_LeituraMemoriaFiscalSerialReducao(const char* inicial, const char* final_) {
    return leituraMF("Daruma_FI_LeituraMemoriaFiscalSerialReducao", false, true, inicial, final_);
}

// The mirror of a range into C:\RETORNO.TXT: dates as dd/mm/aa (a slash tells them), else COO.
LUMIVO_EXPORTA int Daruma_FIMFD_DownloadDaMFD(const char* inicial, const char* final_) {
    chamada("Daruma_FIMFD_DownloadDaMFD", {texto(inicial), texto(final_)});
    return comando("Daruma_FIMFD_DownloadDaMFD", [&] {
        if (!ligada())
            return Erro::Desligada;
        // Only the start is looked at, and it decides for both ends: "01/03/24" makes the range
        // one of dates, while "010324" is taken as a COO.
        const bool porData = texto(inicial).contains(QLatin1Char('/'));
        const auto docs = faixaMFD(documentosBobina(ecf().arquivoBobina()), porData, texto(inicial), texto(final_));
        if (!docs)
            return ecf().recusar(Erro::ParametroInvalido);
        // This name differs from the one the readings use only in its capitals, so where file
        // names ignore case the mirror and a reading share one file.
        return gravarArquivoWindows(caminhoWindows(QStringLiteral("C:\\RETORNO.TXT")), espelhoMFD(download(*docs)))
                   ? Erro::Nenhum
                   : Erro::EstadoInvalido;
    });
}

LUMIVO_EXPORTA int Daruma_FIMFD_GerarAtoCotepePafData(const char* inicial, const char* final_) {
    return atoCotepe("Daruma_FIMFD_GerarAtoCotepePafData", true, inicial, final_);
}

// Same file name and folder as the version by dates, so a caller wanting both must move the first
// file away before asking for the second.
LUMIVO_EXPORTA int Daruma_FIMFD_GerarAtoCotepePafCOO(const char* inicial, const char* final_) {
    return atoCotepe("Daruma_FIMFD_GerarAtoCotepePafCOO", false, inicial, final_);
}
