#pragma once
// The groups of a note, built from the shared state and the receipt's rows as the field texts
// the converter takes ("name_ID=value"). The builders write into a list of operations rather
// than into the converter itself, so that the emission hands the whole list over at once and
// the field stream can be read as it went out.

#include "base/ResultadoOperacao.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumivo {

struct Contexto;
class ConversorNFCe;

namespace Funcoes_NFCe {

// The converter operations of one note, in hand-over order.
class CamposNFCe {
public:
    enum class Operacao { Campo, NovoItem, FechaItem, IncluirParte, SalvarParte };
    struct Passo {
        Operacao operacao;
        QString texto; // the field text, or the part name
    };

    void campo(const QString& texto) { m_passos.push_back({Operacao::Campo, texto}); }
    void novoItem() { m_passos.push_back({Operacao::NovoItem, {}}); }
    void fechaItem() { m_passos.push_back({Operacao::FechaItem, {}}); }
    void incluirParte(const QString& parte) { m_passos.push_back({Operacao::IncluirParte, parte}); }
    void salvarParte(const QString& parte) { m_passos.push_back({Operacao::SalvarParte, parte}); }

    const std::vector<Passo>& passos() const { return m_passos; }
    // The stream as text: each field as sent, each other operation as its name ("NovoItem",
    // "IncluirParte YA").
    QStringList texto() const;
    // Hands every operation to a converter on which NovaNota was called.
    void aplica(ConversorNFCe& conversor) const;

private:
    std::vector<Passo> m_passos;
};

// Version and identification (B). dhEmi is the clock's now in the zone FusoHorario names, with
// that zone's text; in contingency dhCont is DataHoraContingencia. cNF and cDV are the
// converter's to compose.
void Grupo_Ide(Contexto& ctx, CamposNFCe& campos);
// Issuer (C) and the authorised XML reader (GA).
void Grupo_Emitente(Contexto& ctx, CamposNFCe& campos);
// Recipient (E), only with a customer document; cleans the customer's document, postal code
// and phone in place.
void Grupo_Destinatario(Contexto& ctx, CamposNFCe& campos);

// Items, totals, transport, payments, additional information and change of the receipt being
// closed (Tb_Cupom.CCF = ContadorCCF): Form2.Ado_NFCe is left on its row. Refused, with the
// user's message, when that receipt is not found exactly once, has no live item, lacks a total,
// has no payment or a payment amount that is no number, or when a database read fails.
// Empties the sale's message and savings and the item work texts.
ResultadoOperacao Grupo_Itens_Totais_Pagamentos(Contexto& ctx, CamposNFCe& campos);

// Every group of the note in order: identification, issuer, recipient, then the rest.
ResultadoOperacao MontaNFCe(Contexto& ctx, CamposNFCe& campos);

// The GS1 prefixes one note has looked up, and whether each is registered.
using PrefixosGtin = QHash<QString, bool>;

// True when the code is a GTIN-12, -13 or -14 of digits only whose first three digits are a
// registered GS1 prefix (Tb_PrefixoGtin, through Form2.Ado_PrefixoGtin when it stands on the
// server, the local copy when it does not or the server does not answer) and whose last digit
// is its GS1 check digit. `erro` gets a failure to read the local table. `lidos`, when given,
// keeps the prefixes one note has looked up and whether each is registered: the items of a note
// mostly share a few, and each is read once.
bool Valida_GTIN(Contexto& ctx, const QString& codigo, QString* erro = nullptr, PrefixosGtin* lidos = nullptr);

} // namespace Funcoes_NFCe
} // namespace lumivo
