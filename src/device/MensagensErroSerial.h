#pragma once
// The reply codes of the serial printers in the printer's own words: one table for Yanco, one
// for NCR, chosen by the technology.

#include <QString>
#include <span>

namespace lumivo {

struct EstadoGlobal;

struct MensagemErroSerial {
    const char* codigo;
    const char* mensagem; // UTF-8, exactly as the printer's manual words it
};

namespace Funcoes_Genericas {

std::span<const MensagemErroSerial> TabelaErrosYanco();
std::span<const MensagemErroSerial> TabelaErrosNCR();

// "OK" for success, the message of a known code, an empty text otherwise. Yanco messages come
// with the code in parentheses in front ("(09)Total diário diferente de zero"); NCR messages
// come alone. A text code matches only a row's exact two characters.
QString MensagemErroImpressora(const EstadoGlobal& g, const QString& codigo);
// The NCR status byte (or -1) as a number, compared by its decimal form.
QString MensagemErroImpressora(const EstadoGlobal& g, int codigo);

} // namespace Funcoes_Genericas
} // namespace lumivo
