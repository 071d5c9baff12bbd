/*
 * Builds the QR code address from the note's data, or returns the message for the first check that
 * fails. Parameters are joined with "|", hashed together with the CSC, and the hash closes the
 * text.
 */
#include "nfce/QrCodeNFCe.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace lumivo::nfce {

// Encodes the characters of the base64 text, not the bytes it stands for: "Zx8=" gives "5A78383D".
QString DigValQrCode(const QString& digestValue) {
    return QString::fromLatin1(digestValue.toLatin1().toHex().toUpper());
}

QrCode MontaQrCode(const DadosQrCode& d) {
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    if (d.urlQrCode.trimmed().isEmpty())
        return {{}, QStringLiteral("Endereço de consulta do QR Code não configurado.")};
    if (!digitos.match(d.idCsc.trimmed()).hasMatch() || d.idCsc.trimmed().size() > 6)
        return {{}, QStringLiteral("Identificador do CSC inválido ou não informado.")};
    if (d.csc.isEmpty())
        return {{}, QStringLiteral("CSC (Código de Segurança do Contribuinte) não informado.")};
    if (d.chave.size() != 44 || !digitos.match(d.chave).hasMatch())
        return {{}, QStringLiteral("Chave de acesso inválida para o QR Code.")};

    // The authority reads the identifier without leading zeros.
    QString id = d.idCsc.trimmed();
    // The length check keeps one digit: "000001" becomes "1" and "000000" becomes "0".
    while (id.size() > 1 && id.startsWith(u'0'))
        id.remove(0, 1);

    QStringList p{d.chave, QStringLiteral("2"), QString::number(d.tpAmb)};
    if (d.contingencia) {
        if (d.diaEmissao.size() != 2 || d.vNF.isEmpty() || d.digestValue.isEmpty())
            return {{}, QStringLiteral("Dados da contingência incompletos para o QR Code.")};
        p << d.diaEmissao << d.vNF << DigValQrCode(d.digestValue);
    }
    p << id;
    const QString parametros = p.join(u'|');
    // The CSC follows the last parameter with no separator and goes into the hash alone, never
    // into the text.
    const QByteArray hash =
        QCryptographicHash::hash((parametros + d.csc).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
    return {d.urlQrCode.trimmed() + QStringLiteral("?p=") + parametros + u'|' + QString::fromLatin1(hash), {}};
}

} // namespace lumivo::nfce
