/*
 * Frames text commands with a byte sum and carries out one exchange at a time with the printer
 * over a polled serial link. ENQ is repeated until the printer reports ready; only then does the
 * command frame go out, and its reply is gathered piece by piece in one buffer that lerBloco
 * judges again after each piece. The status reading sits on top and turns the first data byte into
 * a message. Failures travel upwards as the text "Erro", so callers compare strings.
 */
#include "device/ProtocoloNCR.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "device/MensagensErroSerial.h"

namespace lumivo {

namespace NCR {

// The cast matters where char is signed: a byte above 127 would otherwise be subtracted. For the
// frame of command "30" the sum is 2 + 51 + 48 + 3 = 104.
char somaByte(const QByteArray& bytes) {
    unsigned s = 0;
    for (char c : bytes)
        s += static_cast<unsigned char>(c);
    return static_cast<char>(s % 256);
}

QByteArray montaBlocoDados(const QByteArray& dados) {
    QByteArray b(1, STX);
    b += dados;
    b += ETX;
    // The sum is taken while b holds exactly STX to ETX, before its own byte is added. For the
    // data "=" it is 2 + 61 + 3 = 66.
    b += somaByte(b);
    return b;
}

} // namespace NCR

namespace Funcoes_Genericas {

namespace {

const QString kErro = QStringLiteral("Erro");
// How long one enquiry waits for its answer before the next ENQ goes out.
constexpr int kEsperaEnquiryMs = 250;

// The port failed under the exchange. Whatever the operator answers, the exchange fails: a driver
// call never ends the program, its caller shows its own message and returns.
QString falhaComunicacao(Contexto& ctx) {
    const QString texto = QStringLiteral("FOI ENCONTRADO PROBLEMAS DE COMUNICAÇÃO COM A IMPRESSORA ") +
                          ctx.g->TecnologiaECF + QStringLiteral(" NA PORTA COM") +
                          QString::number(ctx.g->PortaECF) + QStringLiteral(" !") + QStringLiteral("\n\n") +
                          QStringLiteral("Favor contactar Suporte.") + QStringLiteral("\n\n") +
                          QStringLiteral("Deseja continuar mesmo assim ?");
    const Resposta r = ctx.msg->mostrar({QStringLiteral("ERRO"), texto, Icone::Critico, Botoes::SimNao, 2});
    if (r != Resposta::Sim)
        GravaLog(ctx, QStringLiteral("Impressora ") + ctx.g->TecnologiaECF + QStringLiteral(" sem comunicação na porta COM") +
                          QString::number(ctx.g->PortaECF) + QStringLiteral(": operador não quis continuar"));
    return kErro;
}

// Incompleto keeps the caller reading, Valido ends the exchange with the data, and Invalido gives
// up the current try.
enum class Bloco { Incompleto, Valido, Invalido };

// A data block is complete once the sum byte after its ETX has arrived.
Bloco lerBloco(const QByteArray& coletado, QByteArray& dados) {
    const qsizetype etx = coletado.indexOf(NCR::ETX);
    if (etx < 0)
        return Bloco::Incompleto;
    // Searching backwards from the ETX finds the nearest STX, so an acknowledgement or noise ahead
    // of the block is skipped. With no STX before the first ETX, further bytes cannot repair the
    // buffer, hence Invalido rather than Incompleto.
    const qsizetype stx = coletado.lastIndexOf(NCR::STX, etx);
    if (stx < 0)
        return Bloco::Invalido;
    if (coletado.size() < etx + 2)
        return Bloco::Incompleto;
    const QByteArray quadro = coletado.mid(stx, etx - stx + 1);
    if (NCR::somaByte(quadro) != coletado.at(etx + 1))
        return Bloco::Invalido;
    dados = coletado.mid(stx + 1, etx - stx - 1);
    return Bloco::Valido;
}

} // namespace

QByteArray MontaPacoteSerial(const QString& comando) {
    QByteArray q(1, NCR::STX);
    // Latin-1 gives one byte per character, so the sum covers the very bytes that are sent.
    q += comando.toLatin1();
    q += NCR::ETX;
    q += NCR::somaByte(q);
    return q;
}

bool EscrevePortaSerial(LinkSerial& porta, const QByteArray& dados) { return porta.escrever(dados); }

QString EnviaComandoSerial(Contexto& ctx, LinkSerial& porta, const QString& comando, int /*espera*/,
                           int tentativas, bool dadosEsperados) {
    EsperaSerial espera(porta);
    const QByteArray quadro = MontaPacoteSerial(comando);
    const qint16 vezes = static_cast<qint16>(tentativas);
    // With a count of zero or less the loop does not run, and "Erro" comes back with nothing sent.
    for (int t = 1; t <= vezes; ++t) {
        // Enquiry: ask until the printer says it is ready, pausing while it says it is busy.
        bool pronta = false;
        qint64 inicio = porta.agoraMs();
        while (porta.agoraMs() - inicio <= NCR::JanelaFaseMs) {
            porta.limparSaida();
            // The input is emptied before each ENQ because SYN is recognised only when it is the
            // whole buffer; a leftover byte would hide a busy answer.
            porta.limparEntrada();
            if (!EscrevePortaSerial(porta, QByteArray(1, NCR::ENQ)))
                return falhaComunicacao(ctx);
            QByteArray coletado;
            const qint64 fatia = porta.agoraMs();
            while (porta.agoraMs() - fatia < kEsperaEnquiryMs) {
                coletado += porta.ler();
                // The literal is split in two because "\x060" would be read as the single
                // character 0x60 instead of ACK followed by "0".
                if (coletado.contains(QByteArray("\x06" "0")) || coletado == QByteArray(1, NCR::SYN))
                    break;
                // The clock may pass the end of the slice after the loop's test, so the wait is
                // held at 1 ms or more.
                porta.aguardarEntrada(
                    static_cast<int>(qMax<qint64>(1, kEsperaEnquiryMs - (porta.agoraMs() - fatia))));
            }
            if (coletado.contains(QByteArray("\x06" "0"))) {
                pronta = true;
                break;
            }
            if (coletado == QByteArray(1, NCR::SYN))
                porta.pausar(NCR::PausaOcupadaMs);
        }
        // A printer that does not become ready costs one whole try, and the command is not sent in
        // it.
        if (!pronta)
            continue;

        // Command: an acknowledgement or a data block whose sum byte checks.
        porta.limparSaida();
        // Drops what remains of the enquiry's answer, so that it is not judged as the reply to the
        // command.
        porta.limparEntrada();
        inicio = porta.agoraMs();
        if (!EscrevePortaSerial(porta, quadro))
            return falhaComunicacao(ctx);
        QByteArray coletado;
        while (porta.agoraMs() - inicio <= NCR::JanelaFaseMs) {
            const QByteArray parte = porta.ler();
            if (parte.isEmpty()) {
                porta.aguardarEntrada(
                    static_cast<int>(qMax<qint64>(1, NCR::JanelaFaseMs - (porta.agoraMs() - inicio))));
                continue;
            }
            coletado += parte;
            // When data is expected, ACK "1" stays in the buffer and reading goes on; lerBloco
            // then steps over it to the block's STX.
            if (!dadosEsperados && coletado.contains(QByteArray("\x06" "1")))
                return QStringLiteral("OK");
            // NAK counts only as the first byte: later in the buffer the value 21 may be a sum
            // byte.
            if (coletado.at(0) == NCR::NAK)
                break;
            QByteArray dados;
            const Bloco b = lerBloco(coletado, dados);
            if (b == Bloco::Valido)
                return QString::fromLatin1(dados);
            if (b == Bloco::Invalido)
                break;
        }
    }
    return kErro;
}

QString StatusComandoSerial(Contexto& ctx, LinkSerial& porta, int& espera) {
    if (espera < 10)
        espera = 10;
    const QString r = EnviaComandoSerial(ctx, porta, QStringLiteral("30"), 2, 1, true);
    // A block with no data between STX and ETX is valid but yields an empty text, and at(0) below
    // needs one byte.
    if (r == kErro || r.isEmpty())
        return kErro;
    const int status = static_cast<unsigned char>(r.toLatin1().at(0));
    return MensagemErroImpressora(*ctx.g, status);
}

} // namespace Funcoes_Genericas
} // namespace lumivo
