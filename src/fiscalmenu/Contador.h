#pragma once
// The accountant's record (Frm_Contador, " Contador"): the one row of Tb_Contador, which the
// COTEP period file writes in its register 0100 and the start-up reads for the NFC-e. The window
// is a shell over this object.
//
// The row is read from the server when the terminal is in network mode and the server answers,
// else from the local copy; it is saved on the server when it answers and in the local copy
// always (the start-up copies the server's row over the local one). CPF, CNPJ, CEP, phone and
// fax are kept and stored as digits. A CPF needs its eleven digits and right check digits, a
// typed CNPJ its fourteen and right check digits, a CEP its eight digits; clearing the
// complement or the CNPJ clears them in the row. A write the database refuses is reported and
// the boxes keep what was typed.

#include <QString>

#include <functional>

namespace lumivo {

struct Contexto;

class CadastroContador {
public:
    // The ping, leaving StatusServidor; tests put their own in. Empty: the real one.
    struct Etapas {
        std::function<void(Contexto&)> VerificaServidor;
    };

    explicit CadastroContador(Contexto& ctx, Etapas etapas = {});
    CadastroContador(const CadastroContador&) = delete;
    CadastroContador& operator=(const CadastroContador&) = delete;

    QString legenda() const { return QStringLiteral(" Contador"); }

    // The boxes: the masked ones (cpf, cnpj, cep, fone, fax) hold digits only.
    QString nome, cpf, crc, cnpj, endereco, numero, complemento, bairro, codMunicipio, uf, cep, fone, fax, email;

    // Lengths of the boxes, within the columns' widths.
    enum Limite {
        LimNome = 60, LimCPF = 11, LimCRC = 20, LimCNPJ = 14, LimEndereco = 60, LimNumero = 10, LimComplemento = 60,
        LimBairro = 60, LimCodMunicipio = 7, LimUF = 2, LimCEP = 8, LimFone = 10, LimEmail = 80
    };
    static inline const QString MascaraCPF = QStringLiteral("###.###.###-##");
    static inline const QString MascaraCNPJ = QStringLiteral("##.###.###/####-##");
    static inline const QString MascaraCEP = QStringLiteral("##.###-###");
    static inline const QString MascaraFone = QStringLiteral("(##) ####-####");

    static QString maiusculas(const QString& texto, int limite) { return texto.toUpper().left(limite); }
    static QString soNumeros(const QString& texto, int limite);

    // Fills the boxes from the row when there is exactly one; otherwise they stay empty. False
    // when the table could not be read (reported).
    bool MostraDados();
    // The checks in their order; the first that fails shows its message and answers false.
    bool ValidaDados();
    // Writes the row; "Dados Gravados com Sucesso !" when stored. False when a database refused
    // (reported).
    bool GravaDados();
    // "&Gravar".
    bool Command1_Click() { return ValidaDados() && GravaDados(); }

private:
    bool servidorResponde();
    bool erro(const QString& mensagem);

    Contexto& m_ctx;
    Etapas m_etapas;
};

} // namespace lumivo
