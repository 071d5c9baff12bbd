/*
 * Drives the customer grid through one query over the local CLIENTES, set in Form_Load and used by
 * the paged list in every later step. A search looks up a matching row's key and then has the list
 * read from that key on, so the position changes only after a match. The searches leave their
 * outcome in two focus flags for the window to read. Opening a row copies its cells by column
 * position into the editor and sets the global that tells card customers from the others.
 */
#include "partners/ListaClientes.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "base/Variaveis_Globais.h"
#include "partners/EdicaoCliente.h"

namespace lumivo {

namespace {

const QString RotinaPesquisaCliente = QStringLiteral("frmClientes_PesquisaCliente()");
const QString RotinaPesquisa = QStringLiteral("frmClientes_Command1_Click()");
const QString RotinaCarga = QStringLiteral("frmClientes_Form_Load()");

// A customer code: digits only, short enough for a 64-bit integer.
std::optional<qint64> codigoCliente(const QString& texto) {
    // Eighteen digits stay below 10^18, inside the 64-bit range, so the conversion cannot
    // overflow. A sign, a space or a letter makes the text no code at all.
    if (texto.isEmpty() || texto.size() > 18)
        return std::nullopt;
    for (QChar c : texto)
        if (!c.isDigit())
            return std::nullopt;
    return texto.toLongLong();
}

// The order must match the Coluna enum: celula takes the field name found at the position, so a
// column moved in only one of them makes the editor receive another column's value.
QList<ColunaLista> colunasClientes() {
    auto c = [](const char* titulo, const char* campo) {
        return ColunaLista{QString::fromUtf8(titulo), QString::fromUtf8(campo), {}};
    };
    return {c("COD.", "ID_CODIGO"), c("CPF", "CPF"),         c("MATRICULA", "Mat_cartao"), c("DP", "DP"),
            c("NOME", "NOME"),      c("ENDERECO", "ENDERECO"), c("BAIRRO", "BAIRRO"),     c("CIDADE", "CIDADE"),
            c("UF", "UF"),          c("TELEFONE", "TELEFONE"), c("LIMITE", "LIMITE"),     c("STATUS", "STATUS"),
            c("Tipo_Cli", "Tipo_Cli")};
}

} // namespace

ListaClientes::ListaClientes(Contexto& ctx) : m_ctx(ctx) { m_lista.definirColunas(colunasClientes()); }

void ListaClientes::falhou() { Funcoes_Genericas::MostraErroBD(m_ctx, m_lista.erro()); }

void ListaClientes::Form_Load() {
    m_ctx.g->RotinaAtual = RotinaCarga;
    ConsultaLista c;
    c.fonte = Funcoes_Genericas::FonteLocal(m_ctx);
    // Each field named in colunasClientes has to be selected here too, because cells are read back
    // by field name.
    c.colunas = QStringLiteral("ID_CODIGO, CPF, Mat_cartao, DP, NOME, ENDERECO, BAIRRO, CIDADE, UF, TELEFONE, "
                               "LIMITE, STATUS, Tipo_Cli");
    c.origem = QStringLiteral("CLIENTES");
    c.ordem = QStringLiteral("ID_CODIGO");
    c.chave = QStringLiteral("ID_CODIGO");
    m_lista.definirConsulta(c);
    if (!m_lista.primeira())
        falhou();
    focoNoCodigo = true;
}

// No current row, a position outside the grid and a NULL field each give an empty text.
QString ListaClientes::celula(int coluna) const {
    if (m_lista.atual() < 0 || coluna < 0 || coluna >= Colunas)
        return {};
    const QVariant v = m_lista.valorAtual(m_lista.colunas().at(coluna).campo);
    return v.isNull() ? QString() : v.toString();
}

// False stands for a text that is no code, for no match and for a failed read alike, so the caller
// shows one message for them.
bool ListaClientes::PesquisaCliente(const QString& codigo) {
    m_ctx.g->RotinaAtual = RotinaPesquisaCliente;
    const std::optional<qint64> numero = codigoCliente(codigo);
    if (!numero)
        return false;
    QVariantMap binds{{QStringLiteral(":codigo"), *numero}};
    const std::optional<ChaveLista> achado = m_lista.procurar(QStringLiteral("ID_CODIGO = :codigo"), binds);
    // A failed step is skipped: the list stays where it was.
    if (!achado)
        return false;
    return m_lista.aPartirDe(*achado);
}

void ListaClientes::Command1_Click() {
    m_ctx.g->RotinaAtual = RotinaPesquisa;
    // Both flags start cleared, so a search by name moves the focus nowhere.
    focoNaGrade = focoNoCodigo = false;
    // The code takes precedence: with both boxes filled, the name is ignored even when the code is
    // not found.
    if (!txtCodigo.isEmpty()) {
        if (PesquisaCliente(txtCodigo)) {
            focoNaGrade = true;
            return;
        }
        m_ctx.msg->mostrar({QString(), QStringLiteral("Código do Cliente Não Encontrado"), Icone::Nenhum, Botoes::Ok, 1});
        focoNoCodigo = true;
        return;
    }
    if (txtNome.isEmpty())
        return;
    QVariantMap binds;
    // The condition is built for the connection the list itself reads, and its bound values travel
    // in binds to procurar.
    QSqlDatabase db = Banco::conexao(m_lista.consulta().fonte);
    const QString condicao =
        Banco::condicaoInicio(db, QStringLiteral("NOME"), txtNome, QStringLiteral(":nome"), binds);
    // Unlike the code search, a name without a match shows no message and leaves the list in
    // place.
    const std::optional<ChaveLista> achado = m_lista.procurar(condicao, binds);
    if (achado)
        (void)m_lista.aPartirDe(*achado);
}

void ListaClientes::Command2_Click() {
    // Rows read again from the current page's first; a failure leaves the list as it is.
    (void)m_lista.reler();
}

bool ListaClientes::Command3_Click() {
    const Resposta r =
        m_ctx.msg->mostrar({QString(), QStringLiteral("Deseja sair ?"), Icone::Nenhum, Botoes::SimNaoCancelar, 3});
    return r == Resposta::Sim;
}

bool ListaClientes::abreNoEditor(EdicaoCliente& editor) {
    if (m_lista.atual() < 0)
        return false;
    bool ok = false;
    // Text that is no number counts as zero: "1" opens as a card customer, while "0", an empty
    // cell or "X" opens as a normal one.
    const int tipo = celula(TipoCli).trimmed().toInt(&ok);
    if (ok && tipo != 0) {
        m_ctx.g->ClienteCartao = 1;
        editor.Opt_Cartao_Click();
        editor.matricula = celula(Matricula);
        editor.pd = celula(DP);
    } else {
        m_ctx.g->ClienteCartao = 0;
        editor.Opt_Normal_Click();
    }
    editor.codigo = celula(Codigo);
    editor.nome = celula(Nome);
    editor.cpf = celula(CPF);
    editor.endereco = celula(Endereco);
    editor.bairro = celula(Bairro);
    editor.cidade = celula(Cidade);
    editor.uf = celula(UF);
    editor.telefone = celula(Telefone);
    editor.status = celula(Status);
    editor.tag = QStringLiteral("Altera");
    return true;
}

} // namespace lumivo
