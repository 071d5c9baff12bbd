#pragma once
// The settings error box of the connect step and the parameters dialog, and the value
// conversions of the settings reads that lead to it. A read that fails shows this one box and
// the start goes on with what was read so far.

#include "base/Banco.h"
#include "base/Contexto.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace lumivo::Funcoes_Genericas {

// Why a settings read stopped: the error number and text the box shows.
struct FalhaLeitura {
    int numero = 0;
    QString descricao;

    static FalhaLeitura de(const ErroBanco& e);
};

// The runtime errors of a conversion, with the numbers and texts support knows them by.
inline constexpr int ErroEstouro = 6;
inline constexpr int ErroTipoIncompativel = 13;
inline constexpr int ErroUsoInvalidoNulo = 94;
inline constexpr int ErroItemNaoEncontrado = 3265;
FalhaLeitura falhaEstouro();
FalhaLeitura falhaTipoIncompativel();
FalhaLeitura falhaUsoInvalidoNulo();
FalhaLeitura falhaItemNaoEncontrado();

// Text of the box, lines joined by single line feeds, ending with one.
QString TextoErroConfiguracao(int numero, const QString& descricao, const QString& rotina);
// Shows the box (title "ERRO", critical icon, OK) naming RotinaAtual as the routine.
void MostraErroConfiguracao(Contexto& ctx, const FalhaLeitura& falha);

// Text of the general cursor's database error box (Form2.BD and the windows that share its
// handling; title "ERRO", critical icon): the error's number, text and source and `rotina`. It
// carries the driver's error, never the connection settings: callers whose connection failed give
// a description of their own.
QString TextoErroBD(const ErroBanco& erro, const QString& rotina);
// Shows that box (title "ERRO", critical icon, OK) naming RotinaAtual, and returns: the caller
// goes on, so a sale on screen stays as it was. Error 3704 (an object already closed) shows nothing.
void MostraErroBD(Contexto& ctx, const ErroBanco& erro);

// Conversions of stored values. A Null or empty value, or text that is not a number, is a type
// mismatch; a number out of the type's range an overflow. Whole types round half to even.
// Text numbers take either the decimal comma or the decimal point, no group separators.
std::optional<double> numeroDeTexto(const QString& texto);
bool EhNumerico(const QVariant& v);
std::optional<int> ConverteByte(const QVariant& v, FalhaLeitura& falha);
std::optional<qint16> ConverteInteiro(const QVariant& v, FalhaLeitura& falha);
std::optional<double> ConverteDouble(const QVariant& v, FalhaLeitura& falha);

} // namespace lumivo::Funcoes_Genericas
