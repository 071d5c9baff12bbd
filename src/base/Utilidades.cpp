/*
 * Holds free functions that keep no state between calls; what they change is what the caller
 * passes in, a log file or the screen. The status line ends by running pending events, and the log
 * writer builds its path and its line with the two helpers above it. The number, date and document
 * routines answer an empty text or false for input they can't use, so callers must test the
 * result.
 */
#include "base/Utilidades.h"

#include "base/Contexto.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>

namespace lumivo::Funcoes_Genericas {

QLocale localeBrasil() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

void MostraMensagem(Contexto& ctx, const QString& mensagem) {
    if (ctx.status)
        ctx.status->mostrar(mensagem);
    // Runs even without a status box. Timers and input handlers may execute inside this call, so a
    // caller can't assume that shared state is the same afterwards.
    DeixaEventos();
}

void DeixaEventos() { QCoreApplication::processEvents(); }

QString arquivoLog(const QString& pastaPrograma, const QDate& dia) {
    return QDir(pastaPrograma).filePath(QStringLiteral("log/") + dia.toString(QStringLiteral("ddMMyyyy")) +
                                        QStringLiteral(".txt"));
}

QString linhaLog(const QDateTime& agora, const QString& texto) {
    return agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - ") + texto +
           QStringLiteral("\r\n");
}

bool GravaLog(Contexto& ctx, const QString& texto) {
    // The clock is read once for both the file name and the line, so an entry written around
    // midnight lands in the file of the date it shows.
    const QDateTime agora = ctx.relogio ? ctx.relogio->agora() : QDateTime::currentDateTime();
    const QString caminho = arquivoLog(ctx.amb->pastaPrograma, agora.date());
    // mkpath also succeeds when the folder already exists, so only a real failure leaves here.
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
        return false;
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The log is read on the shop's Windows machines too: ANSI text.
    const QByteArray linha = linhaLog(agora, texto).toLatin1();
    return f.write(linha) == linha.size();
}

QString zerosEsquerda(qint64 v, int largura) { return QString::number(v).rightJustified(largura, u'0'); }

// The last argument makes leftJustified cut longer text; without it a wide value would push the
// fields after it out of their columns.
QString brancosDireita(const QString& texto, int largura) { return texto.leftJustified(largura, u' ', true); }

QString FormatNumero(const QString& numero, int decimais, int divisor) {
    QString t = numero;
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char(','));
    const auto n = digitosInteiro(t);
    if (!n || divisor <= 0)
        return {};
    // Divisors that are a power of ten with the decimals shown stay exact.
    qint64 escala = 1;
    // Ends as 10^decimais: 2 decimals give 100.
    for (int i = 0; i < decimais; ++i)
        escala *= 10;
    if (divisor == escala) {
        const QString inteira = localeBrasil().toString(*n / escala);
        if (decimais == 0)
            return inteira;
        // The remainder needs its zeros back: 1205 at 2 decimals splits into 12 and 5, and the
        // padding makes it "12,05" instead of "12,5".
        return inteira + localeBrasil().decimalPoint() +
               QString::number(*n % escala).rightJustified(decimais, QLatin1Char('0'));
    }
    // Other divisors need a real division, so here the result is rounded from a double.
    return localeBrasil().toString(double(*n) / divisor, 'f', decimais);
}

QString FormataValor(const QString& texto, int decimais, double divisor, const QLocale& locale) {
    QString t = texto;
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char(','));
    bool ok = false;
    double valor = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(valor))
        return {}; // nothing left that the formatting could take
    // A zero divisor, or a quotient too large for a double, leaves the value undivided.
    if (divisor != 0.0) {
        const double q = valor / divisor;
        if (std::isfinite(q))
            valor = q;
    }
    return locale.toString(valor, 'f', qMax(0, decimais));
}

bool ValidaCNPJ(const QString& cnpj) {
    const QString t = cnpj.trimmed();
    if (t.size() != 14)
        return false;
    // Fourteen equal digits pass the check-digit rule (all zeros does) but name no company.
    if (t.count(t.at(0)) == t.size())
        return false;
    auto valor = [&t](int i) {
        const char16_t c = t.at(i).unicode();
        return c >= u'0' && c <= u'9' ? c - u'0' : 0;
    };
    // Check digit over the first n characters. A weighted sum of 102 leaves 3 when divided by 11,
    // so the digit is 8; remainders 0 and 1 give 0, since 11 minus them would not fit in one
    // digit.
    auto digito = [&](int n) {
        // Weights run 2..9 from the right, starting again after 9.
        int soma = 0;
        int peso = 2;
        for (int i = n - 1; i >= 0; --i) {
            soma += valor(i) * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    const int d1 = digito(12);
    // Takes in the first check digit as typed, not d1. The answer is the same, because the return
    // also requires that digit to equal d1.
    const int d2 = digito(13);
    return t.at(12) == QLatin1Char(static_cast<char>('0' + d1)) &&
           t.at(13) == QLatin1Char(static_cast<char>('0' + d2));
}

bool AnoBissexto(int ano) {
    if (ano % 4 != 0)
        return false;
    // Century years need a division by 400: 2000 is a leap year, 1900 is not.
    if (ano % 100 == 0 && ano % 400 != 0)
        return false;
    return true;
}

QString UltimoDiaMes(const QDate& data) {
    if (!data.isValid())
        return {};
    // Fixed widths keep the result at eight characters, yyyyMMdd: any day of February 2024 gives
    // "20240229".
    const QString ano = QStringLiteral("%1").arg(data.year(), 4, 10, QLatin1Char('0'));
    const QString mes = QStringLiteral("%1").arg(data.month(), 2, 10, QLatin1Char('0'));
    QString dia = QStringLiteral("31");
    if (mes == QLatin1String("04") || mes == QLatin1String("06") || mes == QLatin1String("09") ||
        mes == QLatin1String("11"))
        dia = QStringLiteral("30");
    else if (mes == QLatin1String("02"))
        dia = AnoBissexto(data.year()) ? QStringLiteral("29") : QStringLiteral("28");
    return ano + mes + dia;
}

QString UltimoDiaMes(QString& data) {
    const QString t = data.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    // Takes days and months typed without their leading zero: "5/3/2024" is rewritten as
    // "20240305" and the answer is "20240331".
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        return {};
    // The caller's text is replaced only once a format has matched, so a failed call leaves it as
    // it was.
    data = d.toString(QStringLiteral("yyyyMMdd"));
    return UltimoDiaMes(d);
}

QString CorrigeAcentos(QString& texto) {
    // Each pair is the UTF-8 encoding of the letter read as Latin-1.
    static const std::pair<QString, QString> trocas[] = {
        {QStringLiteral("\u00C3\u00A7"), QStringLiteral("\u00E7")}, // ç
        {QStringLiteral("\u00C3\u00A3"), QStringLiteral("\u00E3")}, // ã
        {QStringLiteral("\u00C3\u00BA"), QStringLiteral("\u00FA")}, // ú
        {QStringLiteral("\u00C3\u00A1"), QStringLiteral("\u00E1")}, // á
    };
    // The order of the pairs doesn't matter: no replacement letter is part of another pair, so
    // repaired text passes through unchanged, also on a second call.
    for (const auto& [errado, certo] : trocas)
        texto.replace(errado, certo, Qt::CaseSensitive);
    return texto;
}

void CriaArquivoRetaguarda() {}

void GravaArquivoRetaguarda(const QString&) {}

} // namespace lumivo::Funcoes_Genericas

namespace lumivo {

namespace Funcoes_NFCe {

bool Valida_CPF(const QString& documento) {
    QString d;
    for (QChar c : documento) {
        // An explicit ASCII range, because the arithmetic below subtracts '0' and digits of other
        // scripts would give wrong values.
        if (c >= u'0' && c <= u'9')
            d += c;
        else if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            return false;
    }
    // The size is tested first, so at(0) is not reached on an empty text.
    if (d.size() != 11 || d.count(d.at(0)) == 11)
        return false;
    auto digito = [&d](int quantos) {
        int soma = 0;
        // Weights fall from quantos + 1 to 2: 10 to 2 for the first check digit, 11 to 2 for the
        // second. A sum of 295 leaves 9, so the digit is 2.
        for (int i = 0; i < quantos; ++i)
            soma += (d.at(i).unicode() - u'0') * (quantos + 1 - i);
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return digito(9) == d.at(9).unicode() - u'0' && digito(10) == d.at(10).unicode() - u'0';
}

} // namespace Funcoes_NFCe

namespace ClienteVenda {

QString Linha(const QString& texto, int largura) { return Funcoes_Genericas::brancosDireita(texto, largura); }

} // namespace ClienteVenda

} // namespace lumivo
