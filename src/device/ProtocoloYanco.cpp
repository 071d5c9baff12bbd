/*
 * Builds sequence-numbered packets, sends them and turns the printer's reply into a text for the
 * caller. A packet is built once and sent unchanged on each try, so retries carry the same
 * sequence number, which lives in the global state. Bytes are gathered until a frame looks
 * finished, and the frame's sums are checked before its contents are used. The outcome of the last
 * try alone decides the returned text.
 */
#include "device/ProtocoloYanco.h"

#include "base/Variaveis_Globais.h"
#include "device/MensagensErroSerial.h"

namespace lumivo {

namespace Yanco {

quint16 soma(const QByteArray& bytes) {
    quint32 s = 0;
    for (char c : bytes)
        s += static_cast<unsigned char>(c);
    return static_cast<quint16>(s % 65536);
}

// The free part is cut or zero-filled to seven characters, and the sum leaves DC4 out. With
// nothing free and the data "00" it is 9 * 48 + 3 = 435, sent as bytes 1 and 179.
QByteArray montaResposta(const QByteArray& livres, const QByteArray& dados) {
    QByteArray corpo = livres.left(7).leftJustified(7, '0') + dados + ETX;
    const quint16 s = soma(corpo);
    QByteArray r(1, DC4);
    r += corpo;
    r += static_cast<char>(s / 256);
    r += static_cast<char>(s % 256);
    return r;
}

} // namespace Yanco

namespace Funcoes_Genericas {

namespace {

// StatusImpressora.cpp compares replies with its own copy of this text, so the two must stay
// identical.
const QString kYancoNaoResponde = QStringLiteral("Impressora não responde");
const QString kRecusado = QStringLiteral("Problema de comunicação");
const QString kFalha = QStringLiteral("Problemas de Comunicação");

bool comandoDeLeitura(const QByteArray& codigo) {
    return codigo == "25" || codigo == "2E" || codigo == "2F";
}

} // namespace

QByteArray MontaPacoteYanco(EstadoGlobal& g, const QString& comando) {
    if (g.TecnologiaECF != QLatin1String("YANCO"))
        return {};
    g.SequenciaYanco = g.SequenciaYanco >= 9999 || g.SequenciaYanco < 0 ? 1 : g.SequenciaYanco + 1;
    QByteArray p(1, Yanco::STX);
    // The fixed width puts the command code at offset 5, where EnviaComandoYanco looks for it: 7
    // becomes "0007".
    p += QByteArray::number(g.SequenciaYanco).rightJustified(4, '0');
    p += comando.toLatin1();
    p += Yanco::ETX;
    // Unlike in a reply, the leading control byte is counted here. Sequence 1 with command "25"
    // sums to 301, sent as bytes 1 and 45.
    const quint16 s = Yanco::soma(p);
    p += static_cast<char>(s / 256);
    p += static_cast<char>(s % 256);
    return p;
}

bool ConfereRespostaYanco(const QByteArray& resposta) {
    // DC4, seven characters, ETX and the two sum bytes are the least a reply holds.
    if (resposta.size() < 11 || resposta.at(0) != Yanco::DC4)
        return false;
    const qsizetype L = resposta.size();
    if (resposta.at(L - 3) != Yanco::ETX)
        return false;
    // Covers index 1 up to the ETX at L - 3, leaving out DC4 and the two sum bytes.
    const quint16 s = Yanco::soma(resposta.mid(1, L - 3));
    if (static_cast<unsigned char>(resposta.at(L - 2)) != s / 256 ||
        static_cast<unsigned char>(resposta.at(L - 1)) != s % 256)
        return false;
    // Positions 2 to 8 carry nothing the driver reads: only the sum covers them.
    return true;
}

QString EnviaComandoYanco(const EstadoGlobal& g, LinkSerial& porta, const QByteArray& pacote, int tempoSegundos,
                          int tentativas, bool dadosEsperados) {
    EsperaSerial espera(porta);
    const QByteArray codigo = pacote.mid(5, 2);
    const qint64 prazo = qint64(tempoSegundos) * 1000;

    QByteArray resposta;
    bool recusada = false;
    bool valida = false;
    for (int t = 1; t <= tentativas; ++t) {
        // Both are reset on each try, so a refusal followed by silence is reported as no answer.
        resposta.clear();
        recusada = false;
        bool completa = false;
        // A late answer to an earlier try must not be read as the answer to this one.
        porta.limparEntrada();
        if (!porta.escrever(pacote))
            return kFalha;
        const qint64 inicio = porta.agoraMs();
        while (porta.agoraMs() - inicio < prazo) {
            const QByteArray parte = porta.ler();
            if (parte.isEmpty()) {
                porta.aguardarEntrada(static_cast<int>(qMax<qint64>(1, prazo - (porta.agoraMs() - inicio))));
                continue;
            }
            resposta += parte;
            if (resposta.at(0) == Yanco::NAK) {
                recusada = true;
                break;
            }
            if (resposta.indexOf(Yanco::ETX) == resposta.size() - 3) {
                completa = true;
                break;
            }
        }
        if (completa && ConfereRespostaYanco(resposta)) {
            valida = true;
            break;
        }
    }

    if (resposta.isEmpty())
        return kYancoNaoResponde;
    if (recusada)
        return kRecusado;
    // A reply cut short or corrupted is never taken for data or for a reply code.
    if (!valida)
        return kFalha;
    QString resultado;
    if (comandoDeLeitura(codigo)) {
        resultado = QStringLiteral("OK");
    } else {
        // A reply with a code needs 13 bytes: DC4, seven free characters, two digits, ETX and two
        // sum bytes.
        if (resposta.size() < 13)
            return kFalha;
        resultado = MensagemErroImpressora(g, QString::fromLatin1(resposta.mid(8, 2)));
    }
    // The 11 bytes taken off are the frame around the data. For commands outside comandoDeLeitura
    // the text still begins with the two-digit code.
    if (dadosEsperados && resultado == QLatin1String("OK"))
        resultado = QString::fromLatin1(resposta.mid(8, resposta.size() - 11));
    return resultado;
}

} // namespace Funcoes_Genericas
} // namespace lumivo
