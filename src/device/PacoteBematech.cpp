/*
 * Turns a command text into a framed Bematech packet and carries out the exchange on a serial
 * link. ComandoBematech makes the command bytes, MontaPacoteBematech adds the length and the sum,
 * and EnviaComandoBematech sends the result and collects the reply piece by piece until it has a
 * form it knows. A command that cannot be built becomes an empty packet, which ends as "Erro"
 * before anything is sent.
 */
#include "device/PacoteBematech.h"

#include "device/ProtocoloNCR.h"

namespace lumivo::Funcoes_Genericas {

std::optional<QByteArray> ComandoBematech(const QString& comando, int converte) {
    QByteArray bytes;
    // Two characters are taken as a number whatever `converte` says. If they are not one, the
    // command fails and does not fall through to the list form.
    if (comando.size() == 2) {
        bool ok = false;
        const int n = comando.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return std::nullopt;
        bytes += Bematech::ESC;
        bytes += static_cast<char>(n);
        return bytes;
    }
    if (converte != 1)
        return comando.toLatin1();
    // Without a "|" the index is -1, so the whole text follows ESC unchanged. Cutting before the
    // last "|" keeps the split from ending in an empty piece; an empty piece in the middle, as in
    // "72||01", is no number and refuses the command.
    const qsizetype barra = comando.lastIndexOf(QLatin1Char('|'));
    bytes += Bematech::ESC;
    if (barra >= 0) {
        const QStringList numeros = comando.left(barra).split(QLatin1Char('|'));
        for (const QString& numero : numeros) {
            bool ok = false;
            const int n = numero.toInt(&ok);
            if (!ok || n < 0 || n > 255)
                return std::nullopt;
            bytes += static_cast<char>(n);
        }
    }
    bytes += comando.mid(barra + 1).toLatin1();
    return bytes;
}

QByteArray MontaPacoteBematech(const QString& comando, int converte) {
    const auto bytes = ComandoBematech(comando, converte);
    if (!bytes)
        return {};
    // The length also counts the two sum bytes, while the sum covers the command bytes alone. For
    // "19" the command is 27, 19, so the length is 4, the sum 46 and the packet 2, 4, 0, 27, 19,
    // 46, 0.
    const unsigned n = static_cast<unsigned>(bytes->size()) + 2;
    unsigned s = 0;
    for (char c : *bytes)
        s += static_cast<unsigned char>(c);
    QByteArray p(1, Bematech::STX);
    p += static_cast<char>(n % 256);
    p += static_cast<char>((n / 256) % 256);
    p += *bytes;
    p += static_cast<char>(s % 256);
    p += static_cast<char>((s / 256) % 256);
    return p;
}

QString EnviaComandoBematech(LinkSerial& porta, const QString& comando, int tamanhoEsperado, int tempoSegundos,
                             int tentativas, bool modoDados) {
    const QByteArray pacote = MontaPacoteBematech(comando, 1);
    EsperaSerial espera(porta);
    const QString erro = QStringLiteral("Erro");
    if (pacote.isEmpty())
        return erro;
    const qint64 prazo = qint64(tempoSegundos) * 1000;
    const qint16 vezes = static_cast<qint16>(tentativas);
    // Only running out of time leads to another attempt; a failed write or a refusal ends the
    // exchange at once. With zero attempts nothing is sent and the answer is "Erro".
    for (int t = 1; t <= vezes; ++t) {
        QByteArray resposta;
        const qint64 inicio = porta.agoraMs();
        // Both directions are emptied before each attempt, so that a late reply to the previous
        // one is not read as the reply to this one.
        porta.limparSaida();
        porta.limparEntrada();
        if (!EscrevePortaSerial(porta, pacote))
            return erro;
        while (porta.agoraMs() - inicio <= prazo) {
            const QByteArray parte = porta.ler();
            if (parte.isEmpty()) {
                // The wait is the time left in this attempt, and at least 1 ms so that it never
                // becomes zero at the deadline.
                porta.aguardarEntrada(static_cast<int>(qMax<qint64>(1, prazo - (porta.agoraMs() - inicio))));
                continue;
            }
            resposta += parte;
            if (resposta.at(0) == Bematech::RECUSA)
                return erro;
            if (modoDados && resposta.endsWith(Bematech::ETX))
                return QString::fromLatin1(resposta);
            if (resposta.size() >= 3 && resposta.at(0) == Bematech::ACK) {
                if (resposta.size() == 3 && tamanhoEsperado == 3) {
                    const int st1 = static_cast<unsigned char>(resposta.at(1));
                    const int st2 = static_cast<unsigned char>(resposta.at(2));
                    if (st1 == 0 && st2 == 0)
                        return QStringLiteral("OK");
                    // Each status byte is written with three digits: 4 and 1 give "004-001". The
                    // pair 64 and 0 also counts as success.
                    const QString status = QStringLiteral("%1-%2")
                                               .arg(st1, 3, 10, QLatin1Char('0'))
                                               .arg(st2, 3, 10, QLatin1Char('0'));
                    return status == QLatin1String("064-000") ? QStringLiteral("OK") : status;
                }
                // The length must match exactly. A reply that has grown past it is no longer
                // accepted, and the attempt runs on to its deadline.
                if (resposta.size() == tamanhoEsperado)
                    return QString::fromLatin1(resposta);
            }
        }
    }
    return erro;
}

} // namespace lumivo::Funcoes_Genericas
