/*
 * Plays the printer end of a serial link for three protocols, with the shared virtual core
 * deciding what a command does. The link hands received bytes to `tratar`, which cuts whole
 * packets from the buffer, checks their sums and takes the reply from the test's script or else
 * from `responder`. `responder` decodes the fields, converts units, calls the core and turns its
 * `Erro` into the protocol's own code. The core, the script call and the per-printer state are
 * used under `m_mutex` while a packet is answered. Injected faults act afterwards, on the reply
 * alone, so a command whose answer is lost has still been carried out.
 */
#include "Simuladores.h"

#include "device/ProtocoloNCR.h"
#include "device/ProtocoloYanco.h"

#include <QDate>
#include <QStringList>

namespace lumivo::pares {

using ecfvirtual::AjusteSubtotal;
using ecfvirtual::Erro;
using ecfvirtual::EstadoCupom;

namespace {

QByteArray latin1(const QString& s) { return s.toLatin1(); }
QString texto(const QByteArray& b) { return QString::fromLatin1(b); }
// A blank or malformed field reads as 0, because `toLongLong` gives 0 on failure; no error reaches
// the caller.
qint64 numero(const QByteArray& b) { return b.trimmed().toLongLong(); }
// Pads and also cuts, so the result has exactly `largura` characters. The fixed-position replies
// depend on this: one longer name would shift every field after it.
QByteArray fixo(const QString& s, int largura) { return latin1(s.leftJustified(largura, QLatin1Char(' '), true)); }
QString semBrancosAoFim(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}
// Pads but never cuts: `zeros(12345, 4)` gives "12345". A caller filling a fixed-width field must
// keep the value in range first.
QByteArray zeros(qint64 v, int largura) { return QByteArray::number(v).rightJustified(largura, '0'); }

// Brings both protocols' tax codes to the core's two-character form. Letters and the numbers 14,
// 15 and 16 name the same three situations; other codes are rate slots, so "T3" and "3" both
// become "03" and "T01" becomes "01".
QString situacaoNucleo(const QString& s) {
    if (s == QLatin1String("F") || s == QLatin1String("14"))
        return QStringLiteral("FF");
    if (s == QLatin1String("I") || s == QLatin1String("15"))
        return QStringLiteral("II");
    if (s == QLatin1String("N") || s == QLatin1String("16"))
        return QStringLiteral("NN");
    QString slot = s.startsWith(QLatin1Char('T')) ? s.mid(1) : s;
    return slot.rightJustified(2, QLatin1Char('0'));
}

// The form of a payment code "01".."": the printer's n-th programmed form.
QString formaDoCodigo(const ecfvirtual::EcfVirtual& n, int codigo) {
    // Codes count from 1 and the list from 0, so code 2 picks `formas[1]`. A code outside the
    // list, including text that `toInt` turned into 0, yields an empty name, which is passed on
    // for the core to judge.
    const auto& formas = n.formas();
    if (codigo >= 1 && codigo <= formas.size())
        return formas[codigo - 1].nome;
    return {};
}

// Payment on a receipt still selling: the printer totalizes by itself.
Erro pagar(ecfvirtual::EcfVirtual& n, const QString& forma, qint64 centavos) {
    // Only a receipt still selling is totalized here, with a default adjustment. For a second
    // payment the state has moved on, so the closing is not started again. If totalizing fails,
    // its error is returned and no payment is attempted.
    if (n.status().cupom == EstadoCupom::Vendendo) {
        const Erro e = n.iniciarFechamento(AjusteSubtotal{});
        if (e != Erro::Nenhum)
            return e;
    }
    return n.efetuarPagamento(forma, centavos);
}

// Translates core errors into Yanco's two-character reply codes. An unknown item and a forbidden
// cancellation share "70", so a caller cannot tell them apart from the reply.
QByteArray codigoYanco(Erro e) {
    switch (e) {
    case Erro::Nenhum: return "00";
    case Erro::SemPapel: return "10";
    case Erro::ParametroInvalido: return "35";
    case Erro::AliquotaNaoProgramada: return "34";
    case Erro::FormaNaoProgramada: return "40";
    case Erro::EstadoInvalido: return "53";
    case Erro::DiaFechado: return "49";
    case Erro::ReducaoPendente: return "50";
    case Erro::MemoriaFiscalLotada: return "62";
    case Erro::ItemInexistente:
    case Erro::CancelamentoNaoPermitido: return "70";
    case Erro::ValorInsuficiente: return "32";
    case Erro::CapacidadeLotada: return "48";
    case Erro::Desligada: return "57";
    }
    return "40";
}

// The NCR counterpart of `codigoYanco`. Success is 61, the same value `m_status` starts with, so a
// printer that has had no command yet reports itself as fine.
int statusNCR(Erro e) {
    switch (e) {
    case Erro::Nenhum: return 61;
    case Erro::SemPapel: return 34;
    case Erro::ParametroInvalido: return 85;
    case Erro::AliquotaNaoProgramada: return 94;
    case Erro::FormaNaoProgramada: return 59;
    case Erro::EstadoInvalido: return 89;
    case Erro::DiaFechado: return 57;
    case Erro::ReducaoPendente: return 92;
    case Erro::MemoriaFiscalLotada: return 41;
    case Erro::ItemInexistente:
    case Erro::CancelamentoNaoPermitido: return 68;
    case Erro::ValorInsuficiente: return 79;
    case Erro::CapacidadeLotada: return 83;
    case Erro::Desligada: return 39;
    }
    return 86;
}

// Both forms are five characters wide, which the "2E" layout needs: a rate of 1800 hundredths
// gives "01800", and a slot without a rate gives "-0000".
QByteArray aliquotaCinco(const ecfvirtual::Aliquota& a) {
    return a.centesimos > 0 ? zeros(a.centesimos, 5) : QByteArray("-0000");
}

// The reply values do not follow the order of the states: paying is 4 and totalized is 16.
int estadoCupomYanco(EstadoCupom e) {
    switch (e) {
    case EstadoCupom::Fechado: return 1;
    case EstadoCupom::Vendendo: return 2;
    case EstadoCupom::Totalizado: return 16;
    case EstadoCupom::Pagando: return 4;
    }
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------

SimuladorBase::SimuladorBase(const QString& pasta, const QString& nome) {
    ecfvirtual::Configuracao cfg;
    cfg.pasta = pasta;
    cfg.nome = nome;
    m_nucleo = std::make_unique<ecfvirtual::EcfVirtual>(cfg);
}

// The callback reaches the derived `tratar` through `this`. The derived destructors therefore
// disconnect first: by the time the base destructor runs, the override and the derived fields no
// longer exist.
bool SimuladorBase::conectar(const QString& dispositivo) {
    return m_linha.abrir(dispositivo, [this](QByteArray& entrada) { tratar(entrada); });
}

std::optional<QByteArray> SimuladorBase::roteirizado(const QByteArray& comando) {
    // Calling an empty `std::function` would throw, so an unset script counts as "no scripted
    // answer". The packet handlers call this with `m_mutex` held; a script that calls `travar`
    // would lock the same mutex twice and hang.
    if (!roteiro)
        return std::nullopt;
    return roteiro(comando);
}

// ---- Yanco ------------------------------------------------------------------------------------

SimuladorYanco::SimuladorYanco(const QString& pasta) : SimuladorBase(pasta, QStringLiteral("Yanco")) {}

QByteArray SimuladorYanco::ultimoComando() const { return m_ultimo; }

void SimuladorYanco::definirPosicoesLivres(const QByteArray& livres) {
    std::lock_guard lk(m_mutex);
    m_livres = livres;
}

void SimuladorYanco::tratar(QByteArray& entrada) {
    for (;;) {
        // Anything before an STX is noise and is dropped; without an STX the whole buffer goes.
        const qsizetype inicio = entrada.indexOf(Yanco::STX);
        if (inicio < 0) {
            entrada.clear();
            return;
        }
        entrada.remove(0, inicio);
        // The search starts at 5 to pass over the STX and the four sequence characters, so a
        // sequence byte equal to ETX is not taken for the end. For "26" alone, the command is at 5
        // and 6, ETX at 7 and the sum at 8 and 9: ten bytes, or `etx + 3`. A shorter buffer is
        // left as it is until more bytes arrive.
        const qsizetype etx = entrada.indexOf(Yanco::ETX, 5);
        if (etx < 0 || entrada.size() < etx + 3)
            return;
        const QByteArray pacote = entrada.left(etx + 3);
        entrada.remove(0, etx + 3);
        // The sum covers STX through ETX and travels high byte first: 0x0123 is sent as 0x01,
        // 0x23. A bad packet is already out of the buffer when the NAK goes, so the loop continues
        // with whatever follows it.
        const quint16 s = Yanco::soma(pacote.left(etx + 1));
        if (static_cast<unsigned char>(pacote.at(etx + 1)) != s / 256 ||
            static_cast<unsigned char>(pacote.at(etx + 2)) != s % 256) {
            enviar(QByteArray(1, Yanco::NAK));
            continue;
        }
        const QByteArray comando = pacote.mid(5, etx - 5);
        QByteArray dados, livres;
        {
            std::lock_guard lk(m_mutex);
            // Recorded before the script is asked, so scripted commands count too; packets with a
            // wrong sum do not.
            m_ultimo = comando;
            // Either way the reply gets seven characters here by default: the echo is four
            // sequence characters plus "000".
            livres = m_livres == EcoSequencia ? pacote.mid(1, 4) + "000" : m_livres;
            const auto r = roteirizado(comando);
            // A scripted answer replaces the printer's own entirely: the core is not called and
            // its fiscal state does not change.
            dados = r ? *r : responder(comando);
        }
        // Checked after the command has run. A caller that repeats the command because no answer
        // came makes the core carry it out a second time, which is the case this fault lets a test
        // explore.
        if (m_falhas.consumir(Falha::Silencio))
            continue;
        if (m_falhas.consumir(Falha::Nak)) {
            enviar(QByteArray(1, Yanco::NAK));
            continue;
        }
        QByteArray resposta = Yanco::montaResposta(livres, dados);
        // XOR with a non-zero value changes the last sum byte whatever it was, so the sum is sure
        // to be wrong.
        if (m_falhas.consumir(Falha::SomaErrada))
            resposta[resposta.size() - 1] = static_cast<char>(resposta.at(resposta.size() - 1) ^ 0x5A);
        if (m_falhas.consumir(Falha::Parcial))
            resposta = resposta.left(resposta.size() / 2);
        enviar(resposta);
    }
}

qint64 SimuladorYanco::registroYanco(int registro) const {
    const auto& n = *m_nucleo;
    const auto& t = n.totaisDia();
    // Registers 7 and 8 both use this figure, which joins goods and ISS cancellations; discounts
    // and increases are kept in separate registers.
    const qint64 cancelamentos = t.cancelamentos + t.cancelamentosIss;
    switch (registro) {
    case 1: return n.grandeTotalInicioDia();
    case 2: return n.vendaBrutaDia();
    case 3: return t.acrescimos;
    case 4: return t.acrescimosIss;
    case 5: return t.descontos;
    case 6: return t.descontosIss;
    case 7: return cancelamentos;
    // The day's net sales: the increases are already in the grand total, and so in the gross.
    case 8: return n.vendaBrutaDia() - cancelamentos - t.descontos - t.descontosIss;
    case 9: return n.contadores().cfd;
    case 72: return n.subtotal(); // the receipt's subtotal, which the sale reads
    default: break;
    }
    // Register 28 is form 0 and register 57 is form 29. The list may be shorter than thirty, so
    // the index is checked and an unused register reads 0.
    if (registro >= 28 && registro < 58) {
        const int i = registro - 28;
        return i < n.formas().size() ? n.formas()[i].acumuladoDia : 0;
    }
    // Register 58 is slot 0 and 73 is slot 15, and `value` gives 0 past the end of the list.
    // Register 72 never gets here, since the switch above has already returned the subtotal.
    if (registro >= 58 && registro < 74)
        return t.aliquotas.value(registro - 58);
    return 0;
}

QByteArray SimuladorYanco::responder(const QByteArray& comando) {
    auto& n = *m_nucleo;
    // The first two characters choose the command and `p` holds the rest, so the offsets below
    // count from the character after the code.
    const QByteArray cod = comando.left(2);
    const QByteArray p = comando.mid(2);
    auto r = [](Erro e) { return codigoYanco(e); };

    if (cod == "25") {
        const auto st = n.status();
        const QDateTime agora = n.agora();
        QList<QByteArray> campos{
            "0",
            st.diaAberto ? "2" : "1",
            st.ligada ? "0" : "1",
            st.gavetaAberta ? "0" : "1",
            // Paper as the panel reads it: 0 present, 1 out, 2 low.
            st.semPapel ? "1" : st.poucoPapel ? "2" : "0",
            QByteArray::number(estadoCupomYanco(st.cupom)),
            "0",
            "0",
            "0",
            QByteArray::number(n.reducoesRestantes()),
            latin1(agora.toString(QStringLiteral("HHmm"))),
            latin1(agora.toString(QStringLiteral("ddMMyy"))),
        };
        QByteArray d;
        // The separator also follows the last field, so a reader that splits on it gets one empty
        // piece at the end.
        for (const auto& c : campos)
            d += c + '\\';
        return d;
    }
    // This reply has no field separators to search for: the reader finds its values by position.
    // Every piece must keep its width, blanks included, even when the printer has nothing
    // programmed there.
    if (cod == "2E" || cod == "2F") {
        const auto& id = n.identificacao();
        QByteArray b;
        for (const auto& a : n.aliquotas())
            b += aliquotaCinco(a);
        b += ' ';
        b += fixo(id.simboloMoeda, 4);
        b += '2';
        b += ' ';
        b += fixo(id.firmware.isEmpty() ? QStringLiteral("01") : id.firmware, 2);
        b += ' ';
        b += zeros(id.loja, 3);
        b += zeros(id.caixa, 3);
        b += ' ';
        // Thirty names of 15 characters are written whatever the number of programmed forms, 450
        // characters in all; missing forms are blank.
        for (int i = 0; i < 30; ++i)
            b += fixo(i < n.formas().size() ? n.formas()[i].nome : QString(), 15);
        b += ' ';
        // The header block likewise takes four lines of 42 characters, 168 in all, with blanks for
        // missing lines.
        for (int i = 0; i < 4; ++i)
            b += fixo(i < id.cliche.size() ? id.cliche[i] : QString(), 42);
        b += QByteArray(17, ' ');
        const QDateTime agora = n.agora();
        b += latin1(agora.toString(QStringLiteral("ddMMyy")));
        b += ' ';
        b += latin1(agora.toString(QStringLiteral("HH:mm:ss")));
        b += ' ';
        b += zeros(n.contadores().cro, 4);
        b += ' ';
        b += zeros(n.contadores().crz, 4);
        b += ' ';
        // The printer's operation counter has four digits: after 9999 it starts again at 0000.
        b += zeros(n.contadores().coo % 10000, 4);
        return b;
    }
    if (cod == "14") { // code 13, description 30, unit price 9, quantity 7, total 12, situation 2, flag 1
        // The widths add up to 74, which puts the price at 43, the quantity at 52, the total at 59
        // and the situation at 71. The total and the flag are not read: the core gets only price
        // and quantity.
        if (p.size() < 74)
            return "35";
        // The first item opens the receipt by itself. If the sale is then refused, nothing here
        // undoes the opening.
        if (n.status().cupom == EstadoCupom::Fechado) {
            const Erro e = n.abrirCupom({}, {}, {});
            if (e != Erro::Nenhum)
                return r(e);
        }
        return r(n.venderItem(texto(p.left(13)), texto(p.mid(13, 30)).trimmed(), situacaoNucleo(texto(p.mid(71, 2))),
                              numero(p.mid(52, 7)), numero(p.mid(43, 9)), 0, QStringLiteral("UN")));
    }
    if (cod == "15") { // payment code 2, amount 13 in thousandths
        // The last digit is dropped to turn thousandths into cents: "0000000012340" is 12340,
        // which becomes 1234, or 12.34.
        return r(pagar(n, formaDoCodigo(n, p.left(2).toInt()), numero(p.mid(2, 13)) / 10));
    }
    if (cod == "1B") { // value 13 (thousandths), percentage 4 (hundredths), kind
        // Kind 0 is a discount by value, 1 a discount by percentage, 2 an increase by value and 3
        // an increase by percentage. Data too short to hold the kind is read as kind 0.
        const char k = p.size() >= 18 ? p.at(17) : '0';
        AjusteSubtotal a;
        a.acrescimo = k == '2' || k == '3';
        a.percentual = k == '1' || k == '3';
        // The two forms use different units. Kind 1 with "0500" gives 500, a 5.00% discount, while
        // a value in thousandths is divided by 10 to give cents.
        a.valor = a.percentual ? numero(p.mid(13, 4)) : numero(p.left(13)) / 10;
        return r(n.iniciarFechamento(a));
    }
    if (cod == "16") { // "1600": closes the receipt (footer follows) or the linked receipt
        // The same command closes two kinds of document, so the open document decides. A linked
        // receipt takes no closing lines.
        if (n.status().documentoAberto == ecfvirtual::Documento::Vinculado)
            return r(n.fecharNaoFiscal());
        // The closing lines come as fields of 42 columns, one printed line each.
        QStringList linhas;
        // Starts at 2 to skip the "00" after the code. With 86 characters in `p` the fields start
        // at 2 and 44, giving two lines; their padding is removed before they are joined.
        for (qsizetype i = 2; i < p.size(); i += 42)
            linhas << semBrancosAoFim(texto(p.mid(i, 42)));
        return r(n.terminarFechamento(linhas.join(QLatin1Char('\n'))));
    }
    if (cod == "1A")
        return r(n.cancelarItemAnterior());
    // Takes the item's number on the receipt, so "003" cancels item 3. The NCR command "22" finds
    // the item by product code instead.
    if (cod == "35")
        return r(n.cancelarItem(p.left(3).toInt()));
    if (cod == "1E" || cod == "1D")
        return r(n.cancelarCupom());
    if (cod == "12") // "121" + name: start of day
        return r(n.leituraX());
    if (cod == "22") // "221": Z reduction
        return r(n.reducaoZ());
    if (cod == "24") { // "241" X reading, "240" management report
        const Erro e = p.startsWith('1') ? n.leituraX() : n.abrirRelatorioGerencial(1);
        return e == Erro::Nenhum ? QByteArray("00") : r(e);
    }
    if (cod == "13") // "131": linked receipt
        return r(n.abrirVinculado({}, 0));
    // The first character of `p` is a flag and is not printed.
    if (cod == "2A" || cod == "2B") // line of a report or linked receipt ("2B0" + line)
        return r(n.imprimirLinhaNaoFiscal(texto(p.mid(1)).trimmed()));
    if (cod == "2C")
        return r(n.fecharNaoFiscal());
    if (cod == "26")
        return r(n.acionarGaveta());
    if (cod == "08") {
        const bool entrar = p.startsWith('1');
        // The core offers only a toggle, while the command names the wanted state. Without this
        // check, asking for daylight saving time when it is already on would switch it off.
        if (entrar == n.status().horarioVerao)
            return "00";
        return r(n.alternarHorarioVerao());
    }
    if (cod == "34") { // register reading, in hundredths: see registroYanco
        return "00" + zeros(registroYanco(p.toInt()), 13);
    }
    if (cod == "2D") {
        // Fiscal memory block by block: "2D0" goes back to the first block, each "2D1" answers the
        // next one ("00", a page digit, then the block: "00", CRZ, movement day ddmmyy, gross
        // sales) and, past the last, the code 67 (the reading reached its end).
        const auto& z = n.reducoes();
        // With no reductions stored, even the rewind "2D0" answers 67.
        if (z.isEmpty())
            return "67";
        if (p.startsWith('0')) {
            m_blocoMF = 0;
            return "00";
        }
        // `m_blocoMF` survives between commands. With two reductions, "2D1" answers them in turn
        // and then 67, and goes on answering 67 until "2D0" rewinds.
        if (m_blocoMF >= z.size())
            return "67";
        const auto& u = z[m_blocoMF++];
        return "001" "00" + zeros(u.crz, 4) + latin1(u.dataMovimento.toString(QStringLiteral("ddMMyy"))) +
               zeros(u.vendaBruta, 14);
    }
    if (cod == "28") {
        QString t;
        // Qt reads a two-digit year as 19yy, so a century is added: "050324" parses as 5 March
        // 1924 and becomes 5 March 2024.
        const QDate de = QDate::fromString(texto(p.left(6)), QStringLiteral("ddMMyy")).addYears(100);
        const QDate ate = QDate::fromString(texto(p.mid(6, 6)), QStringLiteral("ddMMyy")).addYears(100);
        return r(n.leituraMemoriaFiscal(de, ate, &t));
    }
    // These are acknowledged without touching the core; only the power state affects the answer.
    if (cod == "21" || cod == "11" || cod == "31" || cod == "18")
        return n.status().ligada ? QByteArray("00") : QByteArray("57");
    return "40";
}

// ---- NCR --------------------------------------------------------------------------------------

SimuladorNCR::SimuladorNCR(const QString& pasta) : SimuladorBase(pasta, QStringLiteral("NCR")) {}

void SimuladorNCR::definirStatus(int byte) {
    std::lock_guard lk(m_mutex);
    m_status = byte;
}

void SimuladorNCR::tratar(QByteArray& entrada) {
    // Two kinds of traffic share the line: single ENQ bytes, answered on the spot, and framed
    // commands. Bytes that start neither are dropped one at a time until one does.
    while (!entrada.isEmpty()) {
        const char c = entrada.at(0);
        if (c == NCR::ENQ) {
            entrada.remove(0, 1);
            // Busy is tried before silence, so with both faults waiting the first enquiry gets
            // SYN. Silence can be used up here as well as after a command, whichever comes first.
            if (m_falhas.consumir(Falha::Ocupada)) {
                enviar(QByteArray(1, NCR::SYN));
                continue;
            }
            if (m_falhas.consumir(Falha::Silencio))
                continue;
            // The literal is split on purpose: written as one, the "0" would be read as part of
            // the hexadecimal escape. The ACK "1" below is split for the same reason.
            enviar(QByteArray("\x06" "0"));
            continue;
        }
        if (c != NCR::STX) {
            entrada.remove(0, 1);
            continue;
        }
        const qsizetype etx = entrada.indexOf(NCR::ETX);
        // An NCR frame ends with ETX and a single sum byte, hence `etx + 2`. An incomplete frame
        // stays in the buffer.
        if (etx < 0 || entrada.size() < etx + 2)
            return;
        const QByteArray quadro = entrada.left(etx + 2);
        entrada.remove(0, etx + 2);
        if (NCR::somaByte(quadro.left(etx + 1)) != quadro.at(etx + 1)) {
            enviar(QByteArray(1, NCR::NAK));
            continue;
        }
        const QByteArray comando = quadro.mid(1, etx - 1);
        std::optional<QByteArray> dados;
        {
            std::lock_guard lk(m_mutex);
            const auto r = roteirizado(comando);
            // Empty `dados` means "acknowledge only". A scripted answer is never empty, so it goes
            // out as a data block even for a command the printer would merely acknowledge, and it
            // leaves `m_status` as it was.
            dados = r ? r : responder(comando);
        }
        if (m_falhas.consumir(Falha::Silencio))
            continue;
        if (m_falhas.consumir(Falha::Nak)) {
            enviar(QByteArray(1, NCR::NAK));
            continue;
        }
        if (!dados) {
            // A bare acknowledgement has no sum to spoil, so a partial reply here is the ACK
            // without its "1".
            enviar(m_falhas.consumir(Falha::Parcial) ? QByteArray(1, NCR::ACK) : QByteArray("\x06" "1"));
            continue;
        }
        QByteArray bloco = NCR::montaBlocoDados(*dados);
        // Adding 1 always changes the byte, even when it wraps round, so the sum cannot match.
        if (m_falhas.consumir(Falha::SomaErrada))
            bloco[bloco.size() - 1] = static_cast<char>(bloco.at(bloco.size() - 1) + 1);
        // Cuts the ETX and the sum, leaving a block that never ends.
        if (m_falhas.consumir(Falha::Parcial))
            bloco = bloco.left(bloco.size() - 2);
        enviar(bloco);
    }
}

QList<qint64> SimuladorNCR::totaisNCR() const {
    const auto& n = *m_nucleo;
    const auto& t = n.totaisDia();
    const auto& c = n.contadores();
    // Filled with zeros first, so positions not assigned below answer 0 and the later ones keep
    // their place.
    QList<qint64> r(75, 0);
    r[0] = c.crz;
    r[1] = c.coo;
    r[2] = c.cfd;
    r[3] = c.ccf;
    r[4] = c.gnf;
    r[5] = c.cro;
    r[6] = n.grandeTotalInicioDia();
    r[7] = n.grandeTotal();
    // The count at the start of the day is the one stored by the last reduction, or 0 before the
    // first.
    r[8] = n.reducoes().isEmpty() ? 0 : n.reducoes().last().cfd;
    r[9] = t.suprimento;
    r[10] = t.sangria;
    r[11] = t.naoFiscal;
    // Slot i takes places 21 + 2i and 22 + 2i, so slot 0 is at 21 and 22 and slot 8 at 37 and 38.
    // The rates are indexed directly, so the core's table must hold at least nine.
    for (int i = 0; i < 9; ++i) {
        const qint64 vendido = t.aliquotas.value(i);
        r[21 + 2 * i] = vendido;
        // Cents times hundredths of a percent is divided by 10000, with 5000 added to round halves
        // up. 333 cents at 18.00% give 599400, then 604400, then 60 cents.
        r[22 + 2 * i] = (vendido * n.aliquotas()[i].centesimos + 5000) / 10000;
    }
    r[39] = t.substituicao;
    r[40] = t.isencao;
    r[41] = t.naoIncidencia;
    r[42] = t.substituicaoIss;
    r[43] = t.isencaoIss;
    r[44] = t.naoIncidenciaIss;
    r[45] = t.cancelamentosIss;
    r[46] = t.descontosIss;
    r[47] = n.vendaBrutaDia();
    r[48] = t.cancelamentos + t.cancelamentosIss;
    r[49] = t.descontos + t.descontosIss;
    r[50] = t.acrescimos + t.acrescimosIss;
    r[51] = r[47] - r[48] - r[49]; // the increases are already in the gross, as in the grand total
    r[52] = t.acrescimosIss;
    // Stops at nine forms because index 74 is the last place in the list.
    for (int i = 0; i < 9 && i < n.formas().size(); ++i)
        r[66 + i] = n.formas()[i].acumuladoDia;
    return r;
}

std::optional<QByteArray> SimuladorNCR::responder(const QByteArray& comando) {
    auto& n = *m_nucleo;
    const QByteArray cod = comando.left(2);
    const QByteArray p = comando.mid(2);
    // A command leaves its result in `m_status` and returns nothing, which makes `tratar` send a
    // plain acknowledgement. Readings return data and leave `m_status` alone, so "30" can be asked
    // repeatedly with the same result.
    auto feito = [this](Erro e) -> std::optional<QByteArray> {
        m_status = statusNCR(e);
        return std::nullopt;
    };
    // Splitting yields at least one field, possibly empty, so `campos[0]` exists even for a
    // command without data.
    const QList<QByteArray> campos = p.split('\\');

    // Readings
    if (cod == "30")
        return QByteArray(1, static_cast<char>(m_status)) + zeros(n.contadores().coo, 6) + '\\' +
               QByteArray::number(n.subtotal()) + '\\';
    if (cod == "31") {
        const auto st = n.status();
        // Twelve flags, with '0' in the places not set below. Here '1' means drawer open and paper
        // present, whereas the Yanco status uses "0" for both.
        QByteArray f(12, '0');
        f[0] = st.ligada ? '1' : '0';
        f[2] = st.gavetaAberta ? '1' : '0';
        f[3] = st.reducaoPendente ? '1' : '0';
        f[4] = st.cupom == EstadoCupom::Fechado ? '0' : '1';
        f[9] = st.semPapel ? '0' : '1';
        return f;
    }
    if (cod == "37")
        return zeros(n.identificacao().loja, 4) + '\\' + zeros(n.identificacao().caixa, 4) + '\\';
    if (cod == "43")
        return latin1(n.identificacao().simboloMoeda) + "\\2\\";
    if (cod == "40") { // type letter and rate; "T0000" a slot not programmed
        QList<QByteArray> t;
        for (int i = 0; i < 9; ++i) {
            const auto& a = n.aliquotas()[i];
            t << (a.iss ? "S" : "T") + zeros(a.centesimos, 4);
        }
        // `join` puts separators only between the fields, so this reply has no closing backslash,
        // unlike the totals and counters.
        return t.join('\\');
    }
    if (cod == "48") { // names of 16 characters; sixteen blanks a form not programmed
        QList<QByteArray> t;
        for (int i = 0; i < 15; ++i)
            t << fixo(i < n.formas().size() ? n.formas()[i].nome : QString(), 16);
        return t.join('\\');
    }
    if (cod == "45") {
        QByteArray t;
        for (qint64 v : totaisNCR())
            t += QByteArray::number(v) + '\\';
        return t;
    }
    if (cod == "34") {
        QByteArray t;
        for (int i = 0; i < 4; ++i)
            t += fixo(i < n.identificacao().cliche.size() ? n.identificacao().cliche[i] : QString(), 42) + '\\';
        return t;
    }
    if (cod == "33")
        return latin1(n.agora().toString(QStringLiteral("ddMMyyHHmmss")));
    if (cod == "38")
        return zeros(n.contadores().crz, 4) + '\\' + zeros(n.contadores().coo, 6) + '\\' +
               zeros(n.contadores().ccf, 6) + '\\' + zeros(n.contadores().gnf, 6) + '\\' +
               zeros(n.contadores().cro, 4) + '\\';
    if (cod == "39")
        return zeros(n.contadores().crz, 4) + '\\';
    if (cod == "46") {
        // Block n of the fiscal memory; past its end the block starts with the byte 255.
        const int bloco = p.toInt();
        const auto& z = n.reducoes();
        if (bloco >= z.size())
            return QByteArray(4, '\xff');
        const auto& u = z[bloco];
        return "000" + zeros(u.crz, 4) + latin1(u.dataMovimento.toString(QStringLiteral("ddMMyy"))) +
               zeros(u.vendaBruta, 14);
    }

    // Commands: acknowledged at once; "30" tells how they went.
    if (cod == "10")
        return feito(n.abrirCupom({}, {}, {}));
    if (cod == "11") { // code\description\quantity "1,000"\unit price\total in cents\situation
        if (campos.size() < 6)
            return feito(Erro::ParametroInvalido);
        QString qtd = texto(campos[2]);
        // Dots are removed as thousands separators, so "1.234,500" becomes "1234,500" before it is
        // parsed. The total in `campos[4]` is not read.
        qtd.remove(QLatin1Char('.'));
        const auto quantidade = ecfvirtual::lerDecimal(qtd, 3);
        const auto preco = ecfvirtual::lerDecimal(texto(campos[3]), 3);
        if (!quantidade || !preco)
            return feito(Erro::ParametroInvalido);
        return feito(n.venderItem(texto(campos[0]), texto(campos[1]).trimmed(), situacaoNucleo(texto(campos[5])),
                                  *quantidade, *preco, 0, QStringLiteral("UN")));
    }
    // Outside the selling state this does nothing and reports success, so totalizing an already
    // totalized receipt does not disturb it.
    if (cod == "14")
        return feito(n.status().cupom == EstadoCupom::Vendendo ? n.iniciarFechamento(AjusteSubtotal{})
                                                               : Erro::Nenhum);
    if (cod == "25") // payment code\amount in cents
        return feito(campos.size() < 2 ? Erro::ParametroInvalido
                                       : pagar(n, formaDoCodigo(n, campos[0].toInt()), numero(campos[1])));
    if (cod == "19") { // "190" closes the linked receipt; "19" + flag + text the fiscal receipt
        if (n.status().documentoAberto == ecfvirtual::Documento::Vinculado)
            return feito(n.fecharNaoFiscal());
        // Each field of the text is a printed line.
        QStringList linhas;
        // Skips the flag after the code, then takes one printed line per field.
        for (const QString& l : texto(p.mid(1)).split(QLatin1Char('\\')))
            linhas << semBrancosAoFim(l);
        return feito(n.terminarFechamento(linhas.join(QLatin1Char('\n'))));
    }
    if (cod == "13" || cod == "24") {
        // One branch serves both codes: "13" is a discount and "24" an increase, with the whole of
        // `p` as the amount.
        AjusteSubtotal a;
        a.acrescimo = cod == "24";
        a.valor = numero(p);
        return feito(n.iniciarFechamento(a));
    }
    if (cod == "15")
        return feito(n.cancelarItemAnterior());
    if (cod == "22") { // cancel by product code
        const auto& itens = n.cupom().itens;
        // Goes from the last item back and skips cancelled ones. With items A, B, A, cancelling A
        // takes item 3 and cancelling A again takes item 1. The loop counts from 1 because
        // `cancelarItem` is given the item number, not the list index.
        for (int i = int(itens.size()); i >= 1; --i)
            if (!itens[i - 1].cancelado && latin1(itens[i - 1].codigo) == campos.value(0))
                return feito(n.cancelarItem(i));
        return feito(Erro::ItemInexistente);
    }
    if (cod == "02" || cod == "18")
        return feito(n.cancelarCupom());
    if (cod == "01")
        return feito(n.leituraX());
    if (cod == "09")
        return feito(n.reducaoZ());
    // Here '0' asks for the X reading and anything else for the management report, the reverse of
    // the Yanco "24".
    if (cod == "70")
        return feito(p.startsWith('0') ? n.leituraX() : n.abrirRelatorioGerencial(1));
    if (cod == "04")
        return feito(n.abrirVinculado({}, 0));
    if (cod == "08")
        return feito(n.imprimirLinhaNaoFiscal(texto(p)));
    if (cod == "21")
        return feito(n.acionarGaveta());
    if (cod == "67") {
        QString t;
        const QDate de = QDate::fromString(texto(campos.value(0)), QStringLiteral("ddMMyy")).addYears(100);
        const QDate ate = QDate::fromString(texto(campos.value(1)), QStringLiteral("ddMMyy")).addYears(100);
        return feito(n.leituraMemoriaFiscal(de, ate, &t));
    }
    // Accepted without calling the core; the status is set to success.
    if (cod == "06" || cod == "07" || cod == "12" || cod == "23")
        return feito(Erro::Nenhum);
    // An unknown command still gets the ACK. Its refusal shows only in the next "30", as status
    // 85.
    return feito(Erro::ParametroInvalido);
}

// ---- Bematech ---------------------------------------------------------------------------------

RespondedorBematech::RespondedorBematech(const QString& pasta)
    : SimuladorBase(pasta, QStringLiteral("BematechSerial")) {}

void RespondedorBematech::tratar(QByteArray& entrada) {
    for (;;) {
        const qsizetype inicio = entrada.indexOf('\x02');
        if (inicio < 0) {
            entrada.clear();
            return;
        }
        entrada.remove(0, inicio);
        if (entrada.size() < 3)
            return;
        // The length comes low byte first and counts the command plus the two sum bytes. 4 and 0
        // mean N = 4: two command bytes and two of sum, seven bytes with the three in front.
        const int N = static_cast<unsigned char>(entrada.at(1)) + 256 * static_cast<unsigned char>(entrada.at(2));
        // A length under 2 cannot even hold the sum. Only the start byte is dropped, so a real
        // packet beginning further on can still be found.
        if (N < 2) {
            entrada.remove(0, 1);
            enviar(QByteArray(1, '\x0f'));
            continue;
        }
        if (entrada.size() < 3 + N)
            return;
        const QByteArray bytes = entrada.mid(3, N - 2);
        // The sum takes the last two bytes, low byte first: for N = 4 they are at 5 and 6. It
        // covers only the command bytes, not the start byte or the length.
        const int sL = static_cast<unsigned char>(entrada.at(1 + N));
        const int sH = static_cast<unsigned char>(entrada.at(2 + N));
        entrada.remove(0, 3 + N);
        unsigned s = 0;
        for (char c : bytes)
            s += static_cast<unsigned char>(c);
        // A packet must also begin with ESC, which is removed before the script or `responder`
        // sees the command.
        if (int(s % 256) != sL || int((s / 256) % 256) != sH || bytes.isEmpty() || bytes.at(0) != '\x1b') {
            enviar(QByteArray(1, '\x0f'));
            continue;
        }
        QByteArray resposta;
        {
            std::lock_guard lk(m_mutex);
            const QByteArray comando = bytes.mid(1);
            const auto r = roteirizado(comando);
            resposta = r ? *r : responder(comando);
        }
        if (m_falhas.consumir(Falha::Silencio))
            continue;
        if (m_falhas.consumir(Falha::Nak)) {
            enviar(QByteArray(1, '\x0f'));
            continue;
        }
        // Keeps the ACK and the first status byte, so a caller waiting for three bytes never gets
        // the last.
        if (m_falhas.consumir(Falha::Parcial))
            resposta = resposta.left(2);
        enviar(resposta);
    }
}

QByteArray RespondedorBematech::responder(const QByteArray& comando) {
    auto& n = *m_nucleo;
    // Builds the ACK and two status bytes. The call whose result it takes has already run, so the
    // paper state is read after the command. Low paper is reported only on success; an error takes
    // precedence.
    auto status = [&n](Erro e) {
        QByteArray a(3, '\0');
        a[0] = '\x06';
        if (e == Erro::SemPapel)
            a[1] = static_cast<char>(128);
        else if (e != Erro::Nenhum)
            a[2] = 8;
        else if (n.status().poucoPapel)
            a[1] = 64;
        return a;
    };
    // A packet holding ESC alone has no command number; -1 matches none of the cases, so it is
    // refused.
    const int numeroComando = comando.isEmpty() ? -1 : static_cast<unsigned char>(comando.at(0));
    const QByteArray p = comando.mid(1);
    if (numeroComando == 72) { // form code (2 digits) and amount (14 digits, cents)
        return status(pagar(n, formaDoCodigo(n, p.left(2).toInt()), numero(p.mid(2, 14))));
    }
    if (numeroComando == 8) { // fiscal memory by dates ddmmyy ddmmyy, "I" to print
        QString t;
        const QDate de = QDate::fromString(texto(p.left(6)), QStringLiteral("ddMMyy")).addYears(100);
        const QDate ate = QDate::fromString(texto(p.mid(6, 6)), QStringLiteral("ddMMyy")).addYears(100);
        return status(n.leituraMemoriaFiscal(de, ate, &t));
    }
    // A command this printer does not carry out is refused (ST1 "Comando Inexistente."), never
    // acknowledged as done.
    return QByteArray("\x06\x04\x00", 3);
}

} // namespace lumivo::pares
