/*
 * Fills the sale's customer in the global state by three routes: a search list read from the
 * server, a dialog of typed texts, and a lookup by document. The search and the lookup run their
 * queries on the one shared cursor, form2's BD_Prod, so each query replaces the rows the other
 * left there. Each route that succeeds writes the printed block ClienteCupom and then sets
 * ClienteSelecionado to 1. The search expects Form_Load before Form_Activate, since the second
 * acts on what the first found.
 */
#include "sale/ClienteVenda.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "sale/VendaItem.h"

#include <QDate>
#include <QDateTime>

namespace lumivo {

namespace {

const QString SqlClientes = QStringLiteral("SELECT * FROM CLIENTES ORDER BY NOME");
// The text typed is a starting point in the name order, not a filter: names after it that do not
// begin with it are listed too.
const QString SqlClientesDesde = QStringLiteral("SELECT * FROM CLIENTES WHERE NOME >= :nome ORDER BY NOME");
const QString SqlClientePorCPF = QStringLiteral("SELECT * FROM CLIENTES WHERE CPF = :cpf ORDER BY NOME");

// The database error box. The server's connection details (address, port, login) stay out of
// it: a connection that failed is named as such, a query that failed by the database's text.
void caixaErroBanco(Contexto& ctx, const ErroBanco& erro, bool conectou) {
    const QString descricao = conectou ? erro.descricao
                                       : QStringLiteral("Não foi possível conectar ao Servidor de Banco de Dados");
    // An error without a number is passed on as -1. The routine named is whatever RotinaAtual
    // holds at that moment; the search sets it in Form_Load.
    ctx.msg->mostrar({QStringLiteral("ERRO"),
                      Funcoes_Genericas::TextoErroConfiguracao(erro.numero == 0 ? -1 : erro.numero, descricao,
                                                               ctx.g->RotinaAtual),
                      Icone::Critico, Botoes::Ok, 1});
}

// Points the cursor at the server and runs the query; false after the error box.
bool abreNoServidor(Contexto& ctx, Cursor& c, const QString& sql, const Parametros& binds) {
    // The cursor is shared, so its source is set on each call. The connection is tried before the
    // query because the two failures get different texts in the box.
    c.apontar(Funcoes_Genericas::FonteServidor(ctx));
    ErroBanco erro;
    if (!c.banco(&erro).isOpen()) {
        caixaErroBanco(ctx, erro, false);
        return false;
    }
    if (!c.abrir(sql, binds)) {
        caixaErroBanco(ctx, c.erro(), true);
        return false;
    }
    return true;
}

// The sale's customer from the current row: every field of the recipient and the customer
// number; a Null is an empty text (0 for the kind and the number).
void copiaCampos(EstadoGlobal& g, const Cursor& c) {
    auto t = [&c](const char* campo) { return c.texto(QString::fromLatin1(campo)).trimmed(); };
    g.TipoDocumentoConsumidor = c.campo(QStringLiteral("Tipo_Cli")).toInt();
    // The document is kept as the record has it, unlike the trimmed fields below; both callers
    // trim it when they fill DocumentoCliente.
    g.ConsumidorDocumento = c.texto(QStringLiteral("CPF"));
    g.ConsumidorNome = t("NOME");
    g.ConsumidorEndereco = t("ENDERECO");
    g.ConsumidorNumero = t("Numero");
    g.ConsumidorComplemento = t("Complemento");
    g.ConsumidorBairro = t("BAIRRO");
    g.ConsumidorCidade = t("CIDADE");
    g.ConsumidorUF = t("UF");
    g.ConsumidorCEP = t("CEP");
    g.ConsumidorFone = t("Telefone");
    g.ConsumidorEmail = t("Email");
    // A constant for each customer, not read from the record.
    g.ConsumidorCodigoPais = QStringLiteral("1058");
    g.ConsumidorCodigoMunicipio = t("Cod_Cidade");
    g.ConsumidorCodigoUF = t("Cod_UF");
    g.ConsumidorIE = t("IE");
    g.CodigoClienteCupom = c.campo(QStringLiteral("ID_CODIGO")).toDouble();
}

// Lines 1 to 5 of the customer block.
void linhasCliente(EstadoGlobal& g, const QString& documento, const QString& nome, const QString& rua,
                   const QString& numero, const QString& complemento, const QString& bairro, const QString& cidade,
                   const QString& uf, const QString& fone) {
    using ClienteVenda::Linha;
    g.ClienteCupom[0] = Linha(documento, 30);
    g.ClienteCupom[1] = Linha(nome, 40);
    g.ClienteCupom[2] = Linha(rua + u' ' + numero + u' ' + complemento, 40);
    g.ClienteCupom[3] = Linha(bairro + QStringLiteral("  ") + cidade + QStringLiteral(" - ") + uf, 40);
    g.ClienteCupom[4] = QStringLiteral("TELEFONE: ") + fone.trimmed();
}

// Text of a list cell. A date-time loses its time, so 5 March 2024 14:30 shows as "05/03/2024";
// values of other types use Qt's own conversion.
QString textoMostrado(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

} // namespace

// ---- the customer search ----

const std::array<MostraClientesLogica::Coluna, 8>& MostraClientesLogica::Colunas() {
    // The order is relied on elsewhere: Command1_Click picks columns 0 to 6 by index for the
    // customer block, so moving a column here means changing the indexes there.
    static const std::array<Coluna, 8> colunas{{
        {QStringLiteral("CFP / CNPJ"), QStringLiteral("CPF")},
        {QStringLiteral("NOME"), QStringLiteral("NOME")},
        {QStringLiteral("ENDEREÇO"), QStringLiteral("ENDERECO")},
        {QStringLiteral("BAIRRO"), QStringLiteral("BAIRRO")},
        {QStringLiteral("CIDADE"), QStringLiteral("CIDADE")},
        {QStringLiteral("UF"), QStringLiteral("UF")},
        {QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE")},
        {QStringLiteral("DT. ULT. COMPRA"), QStringLiteral("Data_Compra")},
    }};
    return colunas;
}

MostraClientesLogica::MostraClientesLogica(Contexto& ctx) : m_ctx(ctx) {
    // Held as a replaceable function, so the server check can be substituted without touching
    // Form_Load.
    VerificaServidor = [](Contexto& c) { Mod_ICMP::VerificaServidor(c); };
}

// Without the server the count is 0 whatever the shared cursor still holds, which also makes
// texto() answer empty for each cell.
int MostraClientesLogica::linhas() const { return m_servidor ? m_ctx.form2->BD_Prod.contagem() : 0; }

QString MostraClientesLogica::texto(int linha, int coluna) const {
    if (linha < 0 || linha >= linhas() || coluna < 0 || coluna >= static_cast<int>(Colunas().size()))
        return {};
    Cursor& c = m_ctx.form2->BD_Prod;
    // A cell is read by moving the shared cursor to its row, so the position is put back
    // afterwards. Command1_Click depends on this: it mixes calls to texto() with direct reads of
    // the current row.
    const int antes = c.posicao();
    c.irPara(linha);
    const QString t = textoMostrado(c.campo(Colunas()[static_cast<size_t>(coluna)].campo));
    c.irPara(antes);
    return t;
}

// Runs the query for the whole list (empty name) or from a name on, and puts the choice on the
// first row, or on -1 when there is none. False means the error box has already been shown.
bool MostraClientesLogica::consulta(const QString& nome) {
    const bool ok = nome.isEmpty()
                        ? abreNoServidor(m_ctx, m_ctx.form2->BD_Prod, SqlClientes, {})
                        : abreNoServidor(m_ctx, m_ctx.form2->BD_Prod, SqlClientesDesde, {{QStringLiteral(":nome"), nome}});
    m_atual = ok && !m_ctx.form2->BD_Prod.vazio() ? 0 : -1;
    if (!ok) {
        // No list to choose from: only Sair is left.
        m_servidor = false;
        m_confirmar = false;
        m_atual = -1;
    }
    // Called after a failure too, so that the view drops the rows it was showing.
    if (listaMudou)
        listaMudou();
    return ok;
}

// Returns false only when network mode is off, the one case that closes the dialog here. An
// unreachable server or a failed query returns true and leaves the dialog open without a list.
bool MostraClientesLogica::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("frmMostraClientes_onLoad()");
    m_fechado = false;
    if (!g.ModoRede) {
        m_ctx.msg->aviso(QStringLiteral("Favor configurar PDV em rede!"), g.TituloSistema);
        fecha();
        return false;
    }
    VerificaServidor(m_ctx);
    // StatusServidor is the answer left by the check just above, so the two must stay in this
    // order.
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
        m_ctx.msg->aviso(QStringLiteral("Sem comunicação com Servidor de Banco de Dados!"), g.TituloSistema);
        m_confirmar = false;
        m_servidor = false;
        return true;
    }
    // Must be set before the query: consulta() calls listaMudou, and linhas() would still answer 0
    // to a view that redraws then.
    m_servidor = true;
    if (!consulta(QString()))
        return true;
    m_label1 = QStringLiteral("ON-LINE");
    if (m_ctx.form2->BD_Prod.vazio()) {
        m_ctx.msg->erro(QStringLiteral("Não Existe Clientes Cadastrados"), g.TituloSistema);
        // The dialog is not closed here; Form_Activate sees this mark and closes it.
        m_vazio = true;
    }
    return true;
}

bool MostraClientesLogica::Form_Activate() {
    if (m_vazio) {
        fecha();
        return false;
    }
    return true;
}

// Queries again on each key while the server is available, which also moves the choice back to the
// first row. True is returned for the down arrow alone, even if that query has just failed.
bool MostraClientesLogica::Txt_Cons_RSocial_KeyDown(int tecla, const QString& texto) {
    constexpr int TeclaAbaixo = 40;
    if (!m_servidor)
        return false;
    (void)consulta(texto);
    return tecla == TeclaAbaixo;
}

void MostraClientesLogica::Command1_Click() {
    // Covers a lost server, an empty list and a choice past the end of the rows; the dialog then
    // stays open with nothing changed.
    if (!m_servidor || m_atual < 0 || m_atual >= linhas())
        return;
    EstadoGlobal& g = *m_ctx.g;
    Cursor& c = m_ctx.form2->BD_Prod;
    // copiaCampos reads the cursor's current row, so the cursor has to stand on the chosen one
    // first.
    c.irPara(m_atual);
    copiaCampos(g, c);
    // The block shows what the list shows; number and complement come from the record.
    const auto mostrado = [this](int coluna) { return texto(m_atual, coluna); };
    linhasCliente(g, mostrado(0), mostrado(1), mostrado(2), c.texto(QStringLiteral("Numero")),
                  c.texto(QStringLiteral("Complemento")), mostrado(3), mostrado(4), mostrado(5), mostrado(6));
    // Entries 5 and 6 are written only for a customer whose Mat_Cartao is not Null; an empty text
    // there still counts as a card.
    if (!c.campo(QStringLiteral("Mat_Cartao")).isNull()) {
        g.ClienteCupom[5] = QStringLiteral("Matriculo Cartão: ") + c.texto(QStringLiteral("Mat_Cartao")).trimmed();
        g.ClienteCupom[6] = QStringLiteral("PD: ") + c.texto(QStringLiteral("DP")).trimmed();
    }
    g.DocumentoCliente = mostrado(0).trimmed();
    g.ClienteSelecionado = 1;
    fecha();
}

void MostraClientesLogica::cmdClose_Click() {
    // Leaving by this button withdraws an earlier selection, whereas the temporary customer
    // dialog's Command1_Click leaves the flag alone.
    m_ctx.g->ClienteSelecionado = 0;
    fecha();
}

void MostraClientesLogica::fecha() {
    // Marked before the callback runs, so code called from it already finds the dialog closed.
    m_fechado = true;
    if (fechar)
        fechar();
}

// ---- the temporary customer dialog ----

const std::array<CliTempLogica::DefinicaoCaixa, CliTempLogica::TotalCaixas>& CliTempLogica::Caixas() {
    // The position of a box is its index in ClienteCupom, both when loading and on OK, so the
    // order here is the order of the block. Only the CPF box keeps letters as typed.
    static const std::array<DefinicaoCaixa, TotalCaixas> caixas{{
        {QStringLiteral("txt_CPF"), QStringLiteral("CPF/CGC:"), 19, 29, false},
        {QStringLiteral("txt_Nome"), QStringLiteral("Nome:"), 30, 30, true},
        {QStringLiteral("Txt_Endereco"), QStringLiteral("Endereco"), 20, 19, true},
        {QStringLiteral("Txt_Complemento"), QStringLiteral("Complemento"), 20, 19, true},
        {QStringLiteral("Txt_Cep"), QStringLiteral("CEP:"), 10, 10, true},
        {QStringLiteral("txt_Bairro"), QStringLiteral("Bairro:"), 20, 19, true},
        {QStringLiteral("txt_Cidade"), QStringLiteral("Cidade-UF:"), 20, 19, true},
    }};
    return caixas;
}

CliTempLogica::CliTempLogica(Contexto& ctx) : m_ctx(ctx) {}

void CliTempLogica::Form_Load() {
    m_fechado = false;
    const EstadoGlobal& g = *m_ctx.g;
    // Blank entries are skipped, so a box without a stored line keeps the text m_textos already
    // had.
    for (size_t i = 0; i < TotalCaixas; ++i)
        if (!g.ClienteCupom[i].trimmed().isEmpty())
            m_textos[i] = g.ClienteCupom[i];
}

QChar CliTempLogica::KeyPress(Caixa caixa, QChar tecla) { return Caixas()[caixa].maiusculas ? tecla.toUpper() : tecla; }

// Keeps the texts as typed in m_textos and puts their versions fitted to each box's line width
// into the block. The separate Consumidor fields are not written here.
void CliTempLogica::OK_Click(const std::array<QString, TotalCaixas>& textos) {
    EstadoGlobal& g = *m_ctx.g;
    for (size_t i = 0; i < TotalCaixas; ++i) {
        m_textos[i] = textos[i];
        g.ClienteCupom[i] = ClienteVenda::Linha(textos[i], Caixas()[i].larguraLinha);
    }
    g.ClienteSelecionado = 1;
    fecha();
}

void CliTempLogica::Command1_Click() { fecha(); }

void CliTempLogica::fecha() {
    m_fechado = true;
    if (fechar)
        fechar();
}

// ---- reload by document ----

namespace Funcoes_NFCe {

// On an error or an unknown document it returns with the customer in the global state unchanged,
// though BD_Prod now holds this query's result.
void Carrega_Cliente_CPF(Contexto& ctx, VendaItem& tela, const QString& documento) {
    Cursor& c = ctx.form2->BD_Prod;
    if (!abreNoServidor(ctx, c, SqlClientePorCPF, {{QStringLiteral(":cpf"), documento}}) || c.vazio())
        return;
    EstadoGlobal& g = *ctx.g;
    // When several records share the document, the first by name is taken.
    c.primeiro();
    copiaCampos(g, c);
    linhasCliente(g, g.ConsumidorDocumento, g.ConsumidorNome, g.ConsumidorEndereco, g.ConsumidorNumero,
                  g.ConsumidorComplemento, g.ConsumidorBairro, g.ConsumidorCidade, g.ConsumidorUF, g.ConsumidorFone);
    g.DocumentoCliente = g.ConsumidorDocumento.trimmed();
    g.ClienteSelecionado = 1;
    // Comes last, once the block and the flag are complete.
    tela.MostraCli(1);
}

} // namespace Funcoes_NFCe

} // namespace lumivo
