#pragma once
// The sale's customer identification (Frm_Cliente_Temporario): the cashier types a CPF or CNPJ, the
// server's CLIENTES is searched for it, and Enter hands the customer to the sale, saved to the
// server when every required field is given, else completed with final-consumer placeholders and
// not saved. The window is a shell over this object.
//
// The object works on its own copy of the sale's customer: the sale's fields change only when a
// save hands the customer over, so Esc leaves the sale's customer as the sale screen left it.
// The server is pinged before every lookup; a silent server writes nothing but the customer is
// still handed to the sale.

#include "base/Cursor.h"
#include "partners/Clientes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;
namespace Mod_ICMP {
class Sonda;
}

// Masks of the boxes: '#' takes a digit; a place not typed shows "_".
namespace MascaraCliente {
inline const QString CPF = QStringLiteral("###.###.###-##");
inline const QString CNPJ = QStringLiteral("##.###.###/####-##");
inline const QString CEP = QStringLiteral("##.###-###");
inline const QString Telefone = QStringLiteral("(##)####-####");
inline const QString Celular = QStringLiteral("(##)#####-####");

// How many digits the mask takes.
int capacidade(const QString& mascara);
// The digits laid into the mask as the box shows them; digits beyond the mask are dropped.
QString mostra(const QString& digitos, const QString& mascara);
// The digits of a text, everything else dropped.
QString digitos(const QString& texto);
// The telephone's mask for a number of digits: the mobile one for 11.
const QString& telefone(int quantosDigitos);
} // namespace MascaraCliente

class IdentificacaoCliente {
public:
    // What the save does with the server row (SituacaoConsumidor).
    enum Situacao { NaoCadastrado = 0, Cadastrado = 1, SemServidor = 3 };

    explicit IdentificacaoCliente(Contexto& ctx);
    IdentificacaoCliente(const IdentificacaoCliente&) = delete;
    IdentificacaoCliente& operator=(const IdentificacaoCliente&) = delete;

    // The ping's steps; unset, the real ICMP echo.
    Mod_ICMP::Sonda* sonda = nullptr;
    // The window closes (a save or Esc).
    std::function<void()> fechar;

    // ---- what the boxes show ----
    QString legenda() const { return QStringLiteral(" Cadastro de cliente"); }
    QString tipo() const { return m_tipo; } // "CPF" or "CNPJ"
    const QString& mascaraDocumento() const { return m_mascaraCNPJ ? MascaraCliente::CNPJ : MascaraCliente::CPF; }
    QString documentoDigitos() const { return m_documento; }
    QString documentoMostrado() const { return MascaraCliente::mostra(m_documento, mascaraDocumento()); }
    QString nome() const { return m_nome; }
    QString endereco() const { return m_endereco; }
    QString numero() const { return m_numero; }
    QString complemento() const { return m_complemento; }
    QString bairro() const { return m_bairro; }
    QString uf() const { return m_uf; }
    QString cidade() const { return m_cidade; }
    QString cepDigitos() const { return m_cep; }
    QString cepMostrado() const { return MascaraCliente::mostra(m_cep, MascaraCliente::CEP); }
    QString telefoneDigitos() const { return m_telefone; }
    QString telefoneMostrado() const;
    QString email() const { return m_email; }
    const QStringList& listaUF() const { return m_listaUF; }
    const QStringList& listaCidades() const { return m_listaCidades; }
    Situacao situacao() const { return m_situacao; }
    // The codes the lookups and the lists left (ConsumidorCodigoUF, ConsumidorCodigoMunicipio).
    QString codigoUF() const { return m_codigoUF; }
    QString codigoMunicipio() const { return m_codigoMunicipio; }
    bool fechado() const { return m_fechado; }

    // ---- typing: the boxes' texts as they now stand ----
    void defineTipo(const QString& tipo) { m_tipo = tipo; }
    void defineDocumento(const QString& digitos);
    void defineNome(const QString& t) { m_nome = t.left(255); }
    void defineEndereco(const QString& t) { m_endereco = t.left(50); }
    void defineNumero(const QString& t) { m_numero = t.left(10); }
    void defineComplemento(const QString& t) { m_complemento = t.left(50); }
    void defineBairro(const QString& t) { m_bairro = t.left(50); }
    void defineUF(const QString& t) { m_uf = t; }
    void defineCidade(const QString& t) { m_cidade = t; }
    void defineCep(const QString& digitos);
    void defineTelefone(const QString& digitos);
    void defineEmail(const QString& t) { m_email = t.left(50); }

    // Typed letters in upper case (name, street, complement, district) or lower case (e-mail).
    static QChar maiuscula(QChar c) { return c.toUpper(); }
    static QChar minuscula(QChar c) { return c.toLower(); }

    // ---- events ----
    void Form_Load();
    void Cbo_Tipo_Doc_LostFocus();
    void Msk_Cpf_Cnpj_LostFocus() { PesquisaCliente(); }
    void Txt_Numero_Cli_LostFocus();
    void Cbo_UF_LostFocus();
    // True when the city list is to drop down.
    bool Cbo_Cidade_GotFocus();
    // A key typed in the city box (Backspace as '\b'): the character the box takes (in upper
    // case), after which the list drops down or folds up as its F4 does; nullopt when refused.
    // The box then reports its new text through defineCidade.
    std::optional<QChar> Cbo_Cidade_KeyPress(QChar tecla) const;
    void Cmd_Gravar_Click();
    void Cmd_Cancelar_Click();

    // ---- the window's procedures ----
    void LimpaTela();
    void CarregaUF();
    void CarregaCidades();
    void BuscaCodigoUF();
    void BuscaCodigoCidade();
    void PesquisaCliente();
    void MostraCliente();
    bool ValidaDocumento();
    bool ValidaDados() const;
    void GravaCliente();
    void TransfereCliente();
    void CompletaConsumidorFinal();

private:
    void verificaServidor();
    void erroBanco(const ErroBanco& erro, bool conexao);
    void fecha();

    Contexto& m_ctx;
    Cursor m_adoUF{QStringLiteral("Ado_UF")};
    Cursor m_adoCidade{QStringLiteral("Ado_Cidade")};
    Cursor m_adoClientes{QStringLiteral("Ado_Clientes")};
    RepositorioClientes m_clientes;
    ListasEndereco m_listas;

    QString m_tipo = QStringLiteral("CPF");
    bool m_mascaraCNPJ = false;
    QString m_documento, m_nome, m_endereco, m_numero, m_complemento, m_bairro, m_uf, m_cidade, m_cep, m_telefone,
        m_email;
    QStringList m_listaUF, m_listaCidades;
    Situacao m_situacao = NaoCadastrado;
    // The working copy of ConsumidorCidade, ConsumidorCodigoUF and ConsumidorCodigoMunicipio.
    QString m_cidadeLembrada, m_codigoUF, m_codigoMunicipio;
    bool m_fechado = false;
};

} // namespace lumivo
