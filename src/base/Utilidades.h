#pragma once
// Small operations every window shares: the status line, the daily log, the calculator-style
// amount formatting, the CNPJ and CPF checks, the receipt's customer lines, month and leap-year
// arithmetic and the accent repair.

#include <QDate>
#include <QLocale>
#include <QString>

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// The Brazilian number format the amounts are shown in (1.234,56).
QLocale localeBrasil();

// Puts the text in the console's status box and lets pending events run, so it is painted
// before a long operation goes on. The one place the program lets events run.
void MostraMensagem(Contexto& ctx, const QString& mensagem);
// Lets pending events run (painting, timers), as the status line and the wait banners do.
void DeixaEventos();

// Appends "date time - text" (CR LF) to log/ddMMyyyy.txt under the program folder, making the
// folder and the file when missing. False when the file could not be written.
bool GravaLog(Contexto& ctx, const QString& texto);
// The log file of a day and the line of an event, as GravaLog writes them.
QString arquivoLog(const QString& pastaPrograma, const QDate& dia);
QString linhaLog(const QDateTime& agora, const QString& texto);

// Typed digits to an amount: points and commas removed, divided by `divisor`, written with
// `decimais` decimals, grouping and a leading zero in `locale`. A step that fails is skipped;
// text that does not read as a number gives the empty text.
QString FormataValor(const QString& texto, int decimais, double divisor, const QLocale& locale = localeBrasil());
// The same with exact digits, the calculator boxes' format: a divisor that is the power of ten of
// `decimais` never goes through a double ("99999,99" at 2 and 100 -> "99.999,99"); empty text when
// the digits are no number.
QString FormatNumero(const QString& numero, int decimais, int divisor);

// The numeric and text fields of the device commands and fixed files: `v` in decimal with zeros
// on its left up to `largura` digits (a wider number keeps its digits), and a text padded with
// blanks on its right, or cut, to `largura`.
QString zerosEsquerda(qint64 v, int largura);
QString brancosDireita(const QString& texto, int largura);

// The CNPJ check digits (modulus 11). The text is trimmed and must be 14 characters, not all one
// digit: written with its punctuation it answers false.
bool ValidaCNPJ(const QString& cnpj);

// Rewrites the date ("dd/MM/yyyy", or already "yyyyMMdd") as "yyyyMMdd" and answers the last
// day of its month in the same form. A text that is not a date is left alone and gives "".
QString UltimoDiaMes(QString& data);
QString UltimoDiaMes(const QDate& data);

bool AnoBissexto(int ano);

// Repairs the four accented letters (ç, ã, ú, á) of UTF-8 text that was read as single-byte
// characters; the text is rewritten and answered.
QString CorrigeAcentos(QString& texto);

// The back-office file is not kept on this terminal: both do nothing.
void CriaArquivoRetaguarda();
void GravaArquivoRetaguarda(const QString& linha);

} // namespace Funcoes_Genericas

namespace Funcoes_NFCe {

// True when the text is a CPF whose two check digits are right. Dots, the dash, slashes and
// blanks are ignored; anything else, a length other than eleven digits or eleven equal digits
// answers false.
bool Valida_CPF(const QString& documento);

} // namespace Funcoes_NFCe

namespace ClienteVenda {

// A display line of the receipt's customer block: the text padded with blanks or cut to `largura`.
QString Linha(const QString& texto, int largura);

} // namespace ClienteVenda
} // namespace lumivo
