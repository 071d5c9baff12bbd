/*
 * Composes a note's 44-digit key from its parts and vets or draws the random code inside it.
 * ComporChave pads the parts, joins them and appends the digit from DigitoVerificador.
 * SorteiaCodigoNumerico repeats draws until CodigoNumericoAceito agrees, so its source must be
 * able to yield an accepted code.
 */
#include "nfce/ChaveAcessoNFCe.h"

#include <QRandomGenerator>

namespace lumivo::nfce {

namespace {

bool soDigitosChave(QStringView t) {
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return !t.isEmpty();
}

// Left-pads a run of digits to the width; empty when it does not fit.
QString ajusta(const QString& digitos, int largura) {
    // An empty part fails too, so ComporChave can read an empty result as failure.
    if (!soDigitosChave(digitos) || digitos.size() > largura)
        return {};
    return digitos.rightJustified(largura, u'0');
}

} // namespace

int DigitoVerificador(QStringView digitos43) {
    if (digitos43.size() != 43 || !soDigitosChave(digitos43))
        return -1;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos43.size() - 1; i >= 0; --i) {
        soma += (digitos43[i].unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // A remainder of 1 would give 10, which is not one digit.
    return resto < 2 ? 0 : 11 - resto;
}

bool CodigoNumericoAceito(QStringView cNF, qint64 nNF) {
    if (cNF.size() != 8 || !soDigitosChave(cNF))
        return false;
    // Compared as numbers: "00000123" is refused for note 123.
    if (cNF.toLongLong() == nNF)
        return false;
    bool repetido = true;
    bool crescente = true;
    for (qsizetype i = 1; i < cNF.size(); ++i) {
        repetido = repetido && cNF[i] == cNF[0];
        // The run wraps after 9, so "78901234" counts as ascending.
        crescente = crescente && (cNF[i].unicode() - u'0') == ((cNF[i - 1].unicode() - u'0') + 1) % 10;
    }
    return !repetido && !crescente;
}

FonteCodigoNumerico FonteCodigoNumericoSistema() {
    return [] { return QRandomGenerator::system()->bounded(100000000u); };
}

QString SorteiaCodigoNumerico(qint64 nNF, const FonteCodigoNumerico& fonte) {
    for (;;) {
        const QString cNF = QString::number(fonte() % 100000000u).rightJustified(8, u'0');
        if (CodigoNumericoAceito(cNF, nNF))
            return cNF;
    }
}

QString ComporChave(const PartesChave& p) {
    // The order and widths are the key's layout: 2+4+14+2+3+9+1+8 = 43 digits.
    const QString partes[] = {ajusta(p.cUF, 2),   ajusta(p.aamm, 4),  ajusta(p.emitente, 14), ajusta(p.mod, 2),
                              ajusta(p.serie, 3), ajusta(p.nNF, 9),   ajusta(p.tpEmis, 1),    ajusta(p.cNF, 8)};
    QString base;
    for (const QString& parte : partes) {
        if (parte.isEmpty())
            return {};
        base += parte;
    }
    return base + QString::number(DigitoVerificador(base));
}

bool FormatoChave(QStringView chave) {
    return chave.size() == 44 && soDigitosChave(chave);
}

} // namespace lumivo::nfce
