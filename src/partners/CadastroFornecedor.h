#pragma once
// The supplier registration (Frm_Fornecedor) over Tb_Fornecedor of the local file: the operator
// types a CNPJ; leaving its box looks the supplier up, and "&Gravar" stores the changes of a
// supplier on file or adds a new one. The window is a shell over this object.
//
// The CNPJ is kept and stored as its 14 digits: purchase entry and the period-sales file look a
// supplier up by the digits of an invoice's CNPJ. CEP, phone and fax are kept as digits and stored
// in their mask form, and only when whole, so an untouched or half-typed masked box clears nothing.
// A save writes the always-written columns and only the optional ones that are not blank, so a
// stored value is never cleared by an empty box.

#include "base/Cursor.h"

#include <QString>

namespace lumivo {

struct Contexto;

namespace MascaraFornecedor {
inline const QString CNPJ = QStringLiteral("##.###.###/####-##");
inline const QString CEP = QStringLiteral("##.###-###");
inline const QString Fone = QStringLiteral("(##) ####-####");
inline const QString Celular = QStringLiteral("(##) #####-####");
// The phone's mask for a number of digits: the mobile one for 11.
const QString& fone(int quantosDigitos);
} // namespace MascaraFornecedor

class CadastroFornecedor {
public:
    explicit CadastroFornecedor(Contexto& ctx);
    CadastroFornecedor(const CadastroFornecedor&) = delete;
    CadastroFornecedor& operator=(const CadastroFornecedor&) = delete;

    QString legenda() const { return QStringLiteral("  Fornecedor"); }

    // The boxes. Digit boxes hold digits only; the text boxes hold what was typed.
    QString cnpj, ie, rs, im, endereco, complemento, numero, bairro, cidade, codMunicipio, uf, cep, fone, fax,
        contato, email, suframa;

    // Maximum lengths of the boxes.
    enum Limite {
        LimCNPJ = 14, LimIE = 14, LimRS = 80, LimIM = 15, LimEndereco = 34, LimComplemento = 22, LimNumero = 6,
        LimBairro = 50, LimCidade = 30, LimCodMunicipio = 7, LimUF = 2, LimCEP = 8, LimFone = 11, LimContato = 28,
        LimEmail = 28, LimSuframa = 9
    };

    // The supplier found by the last lookup (existing supplier) or not (new supplier).
    bool existente() const { return m_existente; }
    QString cnpjPesquisado() const { return m_cnpjPesquisado; }

    // Key filters: digit boxes keep digits only; text boxes take upper case.
    static QString soNumeros(const QString& texto, int limite);
    static QString maiusculas(const QString& texto, int limite) { return texto.toUpper().left(limite); }

    // ---- the window's procedures ----
    // Every box emptied, then the company's city, municipality code and state as defaults.
    void Limpa_Dados();
    // Looks the typed CNPJ up: a supplier on file fills the boxes (a Null column keeps its box); a
    // CNPJ not on file clears the other boxes to the defaults, so the previous supplier's data
    // are not stored under it. False when the lookup failed (reported).
    bool Pesquisa_Dados();
    // The phone, when any digit was typed, replaces the fax.
    void Msk_Fone_LostFocus();
    // Stores the supplier, then clears to the defaults. An invalid CNPJ is refused with "CNPJ
    // Inválido" and nothing stored; a write the database refuses is reported ("Erro ao Gravar
    // Dados") and the boxes are kept. True when the row was stored.
    bool Cmd_Gravar_Click();

    static QString comMascara(const QString& digitos, const QString& mascara);

private:
    Contexto& m_ctx;
    Cursor m_bd{QStringLiteral("BD_Fornecedor")};
    bool m_existente = false;
    QString m_cnpjPesquisado;
};

} // namespace lumivo
