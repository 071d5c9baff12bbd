/*
 * Converts stored values to numbers and turns failures into the text of an error box. Each
 * converter returns an empty optional on failure and describes it in the caller's FalhaLeitura; on
 * success that object is left as it was, so the optional is what must be tested. ConverteByte and
 * ConverteInteiro share inteiro, which relies on ConverteDouble, and that on numeroDeTexto for
 * text, so the rules for text numbers stand in one place. The two Mostra functions add RotinaAtual
 * to the failure and show the box.
 */
#include "base/ErroConfiguracao.h"

#include "base/Mensagens.h"

#include <QLocale>
#include <cmath>

namespace lumivo::Funcoes_Genericas {

FalhaLeitura FalhaLeitura::de(const ErroBanco& e) {
    FalhaLeitura f;
    f.numero = e.numero;
    f.descricao = e.descricao;
    // An error with neither number nor text would fill the box with 0 and a blank; if either one
    // is present, both pass unchanged.
    if (f.numero == 0 && f.descricao.isEmpty()) {
        f.numero = -1;
        f.descricao = QStringLiteral("Erro desconhecido no banco de dados");
    }
    return f;
}

FalhaLeitura falhaEstouro() { return {ErroEstouro, QStringLiteral("Estouro")}; }
FalhaLeitura falhaTipoIncompativel() { return {ErroTipoIncompativel, QStringLiteral("Tipo incompatível")}; }
FalhaLeitura falhaUsoInvalidoNulo() { return {ErroUsoInvalidoNulo, QStringLiteral("Uso inválido de Nulo")}; }
FalhaLeitura falhaItemNaoEncontrado() {
    return {ErroItemNaoEncontrado,
            QStringLiteral("O item não foi encontrado na coleção correspondente ao nome ou ao ordinal solicitado.")};
}

QString TextoErroConfiguracao(int numero, const QString& descricao, const QString& rotina) {
    const QChar lf(QLatin1Char('\n'));
    return QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!") + lf + lf +
           QStringLiteral("Favor contactar Suporte. E repassar as informacoes abaixo:") + lf + lf +
           QStringLiteral("Código do Erro: ") + QString::number(numero) + lf +
           QStringLiteral("Descricao do Erro: ") + descricao + lf + QStringLiteral("Rotina: ") + rotina + lf;
}

QString TextoErroBD(const ErroBanco& e, const QString& rotina) {
    return QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!\n\n"
                          "Favor contactar Suporte e repassar as informacoes abaixo:\n\n") +
           QStringLiteral("Código do Erro: ") + QString::number(e.numero) + QStringLiteral("\n") +
           QStringLiteral("Descricao do Erro: ") + e.descricao + QStringLiteral("\n") + QStringLiteral("Scode: ") +
           QString::number(e.numero) + QStringLiteral("\n") + QStringLiteral("Fonte: ") + e.fonte +
           QStringLiteral("\n") + QStringLiteral("Rotina: ") + rotina;
}

void MostraErroConfiguracao(Contexto& ctx, const FalhaLeitura& falha) {
    // Without a shared state the routine stays blank, and without a message service no box is
    // shown.
    const QString rotina = ctx.g ? ctx.g->RotinaAtual : QString();
    if (ctx.msg)
        ctx.msg->mostrar({QStringLiteral("ERRO"), TextoErroConfiguracao(falha.numero, falha.descricao, rotina),
                          Icone::Critico, Botoes::Ok, 1});
}

void MostraErroBD(Contexto& ctx, const ErroBanco& erro) {
    if (erro.numero == 3704 || !ctx.msg)
        return;
    ctx.msg->mostrar({QStringLiteral("ERRO"), TextoErroBD(erro, ctx.g ? ctx.g->RotinaAtual : QString()),
                      Icone::Critico, Botoes::Ok, 1});
}

std::optional<double> numeroDeTexto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = 0;
    // One decimal separator only: "4,50" and "4.50" are both 4.5; "1.234,5" is not a number.
    if (!(t.contains(QLatin1Char(',')) && t.contains(QLatin1Char('.')))) {
        QString c = t;
        c.replace(QLatin1Char(','), QLatin1Char('.'));
        // The C locale makes the result independent of the machine's regional settings. A lone
        // comma is a decimal mark, so "1,234" is 1.234 and not 1234, and "1,234,5" fails for its
        // two points.
        QLocale C = QLocale::c();
        C.setNumberOptions(QLocale::RejectGroupSeparator);
        v = C.toDouble(c, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// True exactly where ConverteDouble gives a value. The two switches list the same types, so a type
// added to one belongs in the other.
bool EhNumerico(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return numeroDeTexto(v.toString()).has_value();
    }
}

std::optional<double> ConverteDouble(const QVariant& v, FalhaLeitura& falha) {
    if (v.isNull() || !v.isValid()) {
        // Null has its own error here; the whole-number conversions report it as a type mismatch
        // instead.
        falha = falhaUsoInvalidoNulo();
        return std::nullopt;
    }
    std::optional<double> r;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        r = v.toDouble();
        break;
    case QMetaType::Bool:
        // True counts as -1, not 1, so ConverteInteiro gives -1 for it.
        r = v.toBool() ? -1.0 : 0.0;
        break;
    default:
        // Any other type goes through its text; a failed parse leaves r empty and becomes the type
        // mismatch below.
        r = numeroDeTexto(v.toString());
    }
    if (!r)
        falha = falhaTipoIncompativel();
    return r;
}

namespace {
// Shared core of the whole-number conversions; both limits are inclusive.
std::optional<long long> inteiro(const QVariant& v, FalhaLeitura& falha, long long minimo, long long maximo) {
    // A Null taken as a text value is a type mismatch, as for an empty text.
    FalhaLeitura f;
    const auto d = ConverteDouble(v.isNull() ? QVariant(QString()) : v, f);
    if (!d) {
        // The failure in f is dropped on purpose: whatever stopped ConverteDouble, a whole type
        // reports a mismatch.
        falha = falhaTipoIncompativel();
        return std::nullopt;
    }
    // 2.5 gives 2 and 3.5 gives 4. Rounding comes before the range test, so for a byte 255.4
    // passes as 255 while 255.5 becomes 256 and overflows.
    const double r = std::nearbyint(*d); // the default rounding mode rounds half to even
    if (r < static_cast<double>(minimo) || r > static_cast<double>(maximo)) {
        falha = falhaEstouro();
        return std::nullopt;
    }
    // The cast must stay behind the range test, since converting a double that does not fit is
    // undefined.
    return static_cast<long long>(r);
}
} // namespace

std::optional<int> ConverteByte(const QVariant& v, FalhaLeitura& falha) {
    const auto r = inteiro(v, falha, 0, 255);
    if (!r)
        return std::nullopt;
    return static_cast<int>(*r);
}

std::optional<qint16> ConverteInteiro(const QVariant& v, FalhaLeitura& falha) {
    const auto r = inteiro(v, falha, -32768, 32767);
    if (!r)
        return std::nullopt;
    return static_cast<qint16>(*r);
}

} // namespace lumivo::Funcoes_Genericas
