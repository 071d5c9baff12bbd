/*
 * Identifies the customer of a sale by document, fills the boxes from the server's customer table,
 * and hands the result to the sale's fields in the global state. Form_Load prepares the boxes;
 * Cmd_Gravar_Click then searches, validates the document, finds the city code, and ends in
 * GravaCliente or CompletaConsumidorFinal. m_situacao, set by the search, decides whether a save
 * inserts, updates or leaves the table alone. Document, CEP and telephone are held as bare digits
 * and get their masks when shown, stored or passed on. States and cities come from the local
 * source.
 */
#include "partners/IdentificacaoCliente.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"

namespace lumivo {

namespace MascaraCliente {

// Each "#" is the place of one digit, so "##-#" holds 3. The length limits and completeness checks
// below are taken from this count.
int capacidade(const QString& mascara) { return static_cast<int>(mascara.count(u'#')); }

QString mostra(const QString& digitos, const QString& mascara) {
    QString r;
    r.reserve(mascara.size());
    qsizetype k = 0;
    for (QChar m : mascara) {
        // k moves on only when a digit is used. With the mask "##-##", the digits "123" give
        // "12-3_"; digits beyond the last place are dropped.
        if (m == u'#')
            r += k < digitos.size() ? digitos.at(k++) : QChar(u'_');
        else
            r += m;
    }
    return r;
}

QString digitos(const QString& texto) {
    QString r;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// Anything shorter than a full mobile number gets the fixed line's mask, so the mask changes when
// the last mobile digit arrives.
const QString& telefone(int quantosDigitos) { return quantosDigitos >= capacidade(Celular) ? Celular : Telefone; }

} // namespace MascaraCliente

namespace {

const QString SemServidorTexto = QStringLiteral("PDV sem comunicação com o Servidor de Banco de Dados!");

bool digitosTodosIguais(const QString& d) {
    // The empty test comes first because at(0) needs a character. "1111" counts 4 of 4 and is
    // true; "1112" counts 3 of 4 and is false.
    return !d.isEmpty() && d.count(d.at(0)) == d.size();
}

} // namespace

// Customers are looked up on the server and the address lists locally, so the states and cities do
// not depend on the server being reachable.
IdentificacaoCliente::IdentificacaoCliente(Contexto& ctx)
    : m_ctx(ctx), m_clientes(m_adoClientes, Funcoes_Genericas::FonteServidor(ctx)),
      m_listas(m_adoUF, m_adoCidade, Funcoes_Genericas::FonteLocal(ctx)) {}

QString IdentificacaoCliente::telefoneMostrado() const {
    return MascaraCliente::mostra(m_telefone, MascaraCliente::telefone(static_cast<int>(m_telefone.size())));
}

void IdentificacaoCliente::defineDocumento(const QString& digitos) {
    // The limit is that of the mask in force, so the mask must be chosen before the document is
    // set, as Cbo_Tipo_Doc_LostFocus does.
    m_documento = MascaraCliente::digitos(digitos).left(MascaraCliente::capacidade(mascaraDocumento()));
}

void IdentificacaoCliente::defineCep(const QString& digitos) {
    // Masked text is accepted as well, since only its digits are kept: a stored "12345-678"
    // becomes "12345678".
    m_cep = MascaraCliente::digitos(digitos).left(MascaraCliente::capacidade(MascaraCliente::CEP));
}

// Ten digits take the fixed line's mask, eleven the mobile's.
void IdentificacaoCliente::defineTelefone(const QString& digitos) {
    m_telefone = MascaraCliente::digitos(digitos).left(MascaraCliente::capacidade(MascaraCliente::Celular));
}

// ---- events ----

void IdentificacaoCliente::Form_Load() {
    m_fechado = false;
    // The sale's customer is read once, as the window's own copy.
    m_cidadeLembrada = m_ctx.g->ConsumidorCidade;
    // Only the states are loaded after this; the cities depend on a state and come in
    // Cbo_UF_LostFocus.
    LimpaTela();
    CarregaUF();
}

void IdentificacaoCliente::Cbo_Tipo_Doc_LostFocus() {
    m_mascaraCNPJ = m_tipo != QLatin1String("CPF");
    // The document is set again under the new mask, so that one longer than the mask allows is
    // cut.
    defineDocumento(m_documento);
    if (!m_nome.trimmed().isEmpty())
        LimpaTela();
    // LimpaTela puts m_tipo back to CPF, so the choice is restored afterwards from m_mascaraCNPJ,
    // which LimpaTela does not touch.
    m_tipo = m_mascaraCNPJ ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
}

void IdentificacaoCliente::Txt_Numero_Cli_LostFocus() {
    if (m_numero.trimmed().isEmpty())
        m_numero = QStringLiteral("SN");
}

void IdentificacaoCliente::Cbo_UF_LostFocus() {
    // The city is remembered before the box is cleared, so that Cbo_Cidade_GotFocus can put it
    // back.
    if (!m_cidade.trimmed().isEmpty())
        m_cidadeLembrada = m_cidade;
    m_listaCidades.clear();
    m_cidade.clear();
    // The state's code has to be found first, because CarregaCidades selects the cities by
    // m_codigoUF.
    BuscaCodigoUF();
    CarregaCidades();
}

bool IdentificacaoCliente::Cbo_Cidade_GotFocus() {
    if (!m_cidadeLembrada.isEmpty())
        m_cidade = m_cidadeLembrada;
    // True means that the box is still blank, with no remembered city to put in it.
    return m_cidade.trimmed().isEmpty();
}

// Three characters are enough to find the city in the list; from there it is picked.
std::optional<QChar> IdentificacaoCliente::Cbo_Cidade_KeyPress(QChar tecla) const {
    // With "SA" in the box, an "o" comes back as "O"; with "SAO" a further key gets nullopt.
    if (m_cidade.size() >= 3)
        return std::nullopt;
    return tecla.toUpper();
}

void IdentificacaoCliente::Cmd_Gravar_Click() {
    // The search comes first because it sets m_situacao for GravaCliente. When it finds a row it
    // also fills the boxes, so the checks below see them as the search left them.
    PesquisaCliente();
    // Without a document, or with an invalid one, nothing is saved and the window stays open.
    if (m_documento.isEmpty())
        return;
    if (!ValidaDocumento())
        return;
    // This must run before ValidaDados, which requires a municipality code.
    BuscaCodigoCidade();
    // Complete data goes to the sale and, when the server answered, to the table; incomplete data
    // is filled with placeholders and goes to the sale only. The window closes either way, even
    // when the table could not be written.
    if (ValidaDados())
        GravaCliente();
    else
        CompletaConsumidorFinal();
    fecha();
}

void IdentificacaoCliente::Cmd_Cancelar_Click() { fecha(); }

void IdentificacaoCliente::fecha() {
    // Set before the callback, so that the code it calls already sees the window as closed. The
    // callback is optional.
    m_fechado = true;
    if (fechar)
        fechar();
}

// ---- procedures ----

void IdentificacaoCliente::LimpaTela() {
    const EstadoGlobal& g = *m_ctx.g;
    m_situacao = NaoCadastrado;
    m_tipo = QStringLiteral("CPF");
    // The address starts at the issuer's state and city. Names and codes are set together because
    // a save writes both, and a code left from an earlier customer would contradict the name.
    m_uf = g.EmitenteUF;
    m_cidade = g.EmitenteCidade.trimmed();
    m_codigoUF = g.EmitenteCodigoUF;
    m_codigoMunicipio = g.EmitenteCodigoMunicipio;
    m_documento.clear();
    m_cep.clear();
    m_telefone.clear();
    m_nome.clear();
    m_endereco.clear();
    m_numero.clear();
    m_complemento.clear();
    m_bairro.clear();
    m_email.clear();
}

void IdentificacaoCliente::CarregaUF() {
    // RotinaAtual is set before the query because erroBanco puts it into the message.
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Cliente_Temporario.CarregaUF");
    if (!m_listas.estados(m_listaUF))
        erroBanco(m_listas.erro(), false);
}

void IdentificacaoCliente::CarregaCidades() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Cliente_Temporario.CarregaCidades");
    if (!m_listas.cidades(m_codigoUF, m_listaCidades))
        erroBanco(m_listas.erro(), false);
}

// A state that is not in the list keeps the code the window had.
void IdentificacaoCliente::BuscaCodigoUF() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Cliente_Temporario.BuscaCodigoUF");
    std::optional<QString> codigo;
    if (!m_listas.codigoUF(m_uf, codigo)) {
        erroBanco(m_listas.erro(), false);
        return;
    }
    if (codigo)
        m_codigoUF = *codigo;
}

void IdentificacaoCliente::BuscaCodigoCidade() {
    m_ctx.g->RotinaAtual = QStringLiteral("Frm_Cliente_Temporario.BuscaCodigoCidade");
    std::optional<QString> codigo;
    if (!m_listas.codigoCidade(m_codigoUF, m_cidade, codigo)) {
        erroBanco(m_listas.erro(), false);
        return;
    }
    if (codigo) {
        m_codigoMunicipio = *codigo;
        m_cidadeLembrada = m_cidade;
    }
}

void IdentificacaoCliente::verificaServidor() {
    // With or without a probe of the caller's own, the outcome is read from StatusServidor by
    // PesquisaCliente.
    if (sonda)
        Mod_ICMP::VerificaServidor(m_ctx, *sonda);
    else
        Mod_ICMP::VerificaServidor(m_ctx);
}

// The key is the document as shown, so a document typed in part finds nothing.
void IdentificacaoCliente::PesquisaCliente() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Cliente_Temporario.PesquisaCliente");
    // The server is probed before the query, so that one out of reach is reported at once, without
    // trying to open the database.
    verificaServidor();
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
        // In this state GravaCliente still fills the sale's fields but leaves the table alone, so
        // the sale can go on.
        m_situacao = SemServidor;
        m_ctx.msg->erro(SemServidorTexto, g.TituloSistema);
        return;
    }
    if (!m_clientes.buscaPorDocumento(documentoMostrado())) {
        // Whether the customer is on file is unknown: a save must not add a second row.
        m_situacao = SemServidor;
        erroBanco(m_clientes.erro(), m_clientes.falhouConexao());
        return;
    }
    if (m_clientes.encontrou()) {
        m_situacao = Cadastrado;
        MostraCliente();
    } else {
        m_situacao = NaoCadastrado;
    }
}

void IdentificacaoCliente::MostraCliente() {
    auto coluna = [this](const char* nome, QString& caixa) {
        const QVariant v = m_clientes.campo(QString::fromLatin1(nome));
        // A Null or missing column leaves the box with what it held; a stored empty text replaces
        // it.
        if (!v.isNull() && v.isValid())
            caixa = v.toString().trimmed();
    };
    coluna("NOME", m_nome);
    coluna("ENDERECO", m_endereco);
    coluna("Numero", m_numero);
    coluna("Complemento", m_complemento);
    coluna("BAIRRO", m_bairro);
    coluna("CIDADE", m_cidade);
    coluna("UF", m_uf);
    QString cep, fone;
    coluna("CEP", cep);
    coluna("Telefone", fone);
    // An empty cep could come from a Null column or from an empty text, so the column is asked
    // again: Null keeps the box, an empty text clears it.
    if (!m_clientes.campo(QStringLiteral("CEP")).isNull())
        defineCep(cep);
    if (!m_clientes.campo(QStringLiteral("Telefone")).isNull())
        defineTelefone(fone);
    coluna("Email", m_email);
    // Unlike the boxes, the codes are replaced even by Null, so that no earlier code stays beside
    // the stored address. If only Cod_Cidade is missing, BuscaCodigoCidade can still find it from
    // the state's code and the city's name.
    m_codigoMunicipio = m_clientes.campo(QStringLiteral("Cod_Cidade")).toString().trimmed();
    m_codigoUF = m_clientes.campo(QStringLiteral("Cod_UF")).toString().trimmed();
}

bool IdentificacaoCliente::ValidaDocumento() {
    // The check digits are computed on the bare digits, not on the masked text. Each failure shows
    // its own message, so the caller only has to stop.
    const QString& titulo = m_ctx.g->TituloSistema;
    if (m_tipo == QLatin1String("CNPJ")) {
        // Fourteen equal digits pass the check digits but are no company.
        if (!Funcoes_Genericas::ValidaCNPJ(m_documento) || digitosTodosIguais(m_documento)) {
            m_ctx.msg->erro(QStringLiteral("CPF / CNPJ  Inválido!"), titulo);
            return false;
        }
    } else if (m_tipo == QLatin1String("CPF")) {
        if (!Funcoes_NFCe::Valida_CPF(m_documento)) {
            m_ctx.msg->erro(QStringLiteral("CPF Inválido!"), titulo);
            return false;
        }
    }
    return true;
}

// A CEP or telephone typed in part counts as missing: the note takes only whole ones.
bool IdentificacaoCliente::ValidaDados() const {
    // Number, complement and e-mail are not required. The telephone is compared with the fixed
    // line's capacity, so ten or eleven digits pass and nine do not.
    return !m_nome.isEmpty() && !m_endereco.isEmpty() && !m_bairro.isEmpty() && !m_cidade.isEmpty() &&
           !m_uf.isEmpty() && m_cep.size() == MascaraCliente::capacidade(MascaraCliente::CEP) &&
           m_telefone.size() >= MascaraCliente::capacidade(MascaraCliente::Telefone) &&
           !m_codigoMunicipio.trimmed().isEmpty();
}

void IdentificacaoCliente::GravaCliente() {
    // The sale is filled before anything else, so it has its customer even when the server is away
    // or the write fails.
    TransfereCliente();
    if (m_situacao == SemServidor)
        return;
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Cliente_Temporario.GravaCliente");
    QVariantMap c{
        {QStringLiteral("NOME"), m_nome.trimmed()},
        {QStringLiteral("ENDERECO"), m_endereco.trimmed()},
        {QStringLiteral("Numero"), m_numero.trimmed().isEmpty() ? QStringLiteral("SN") : m_numero.trimmed()},
        {QStringLiteral("BAIRRO"), m_bairro.trimmed()},
        {QStringLiteral("CIDADE"), m_cidade.trimmed()},
        {QStringLiteral("UF"), m_uf.trimmed()},
        {QStringLiteral("CEP"), cepMostrado()},
        {QStringLiteral("Telefone"), telefoneMostrado()},
        {QStringLiteral("Email"), m_email.trimmed()},
        {QStringLiteral("Cod_Cidade"), m_codigoMunicipio.trimmed()},
        {QStringLiteral("Cod_UF"), m_codigoUF.trimmed()},
        {QStringLiteral("Cod_Pais"), QStringLiteral("1058")},
        {QStringLiteral("Pais"), QStringLiteral("BRASIL")},
        {QStringLiteral("STATUS"), QStringLiteral("ATIVO")},
    };
    // A blank complement is left out, not written as empty: a new row takes the table's default
    // and an existing one keeps its stored text.
    if (!m_complemento.trimmed().isEmpty())
        c.insert(QStringLiteral("Complemento"), m_complemento.trimmed());
    const QDate hoje = m_ctx.relogio->hoje();
    qint64 codigo = 0;
    bool ok = false;
    if (m_situacao == NaoCadastrado) {
        c.insert(QStringLiteral("Tipo_Cli"), m_tipo == QLatin1String("CPF") ? 0 : 1);
        // Stored with its mask because PesquisaCliente searches by the same masked text; bare
        // digits would not match at the next search.
        c.insert(QStringLiteral("CPF"), documentoMostrado());
        c.insert(QStringLiteral("Data_Cadastro"), hoje);
        ok = m_clientes.insere(c, codigo);
    } else {
        // A registration date already stored is kept; today's date only fills a missing one.
        if (m_clientes.campo(QStringLiteral("Data_Cadastro")).isNull())
            c.insert(QStringLiteral("Data_Cadastro"), hoje);
        // This writes into the row that PesquisaCliente found, so no other search may use the
        // repository in between.
        ok = m_clientes.atualiza(c);
        codigo = m_clientes.codigoAtual();
    }
    if (!ok) {
        // The sale keeps the customer it was handed; only the row is missing.
        erroBanco(m_clientes.erro(), m_clientes.falhouConexao());
        return;
    }
    // The customer's number goes with the sale (credit sales, the order's customer).
    g.CodigoClienteCupom = static_cast<double>(codigo);
}

// Copies the boxes into the sale's fields and writes no table; both ways of saving pass through
// it.
void IdentificacaoCliente::TransfereCliente() {
    using ClienteVenda::Linha;
    EstadoGlobal& g = *m_ctx.g;
    const QString documento = documentoMostrado();
    g.ConsumidorDocumento = documento;
    g.DocumentoCliente = documento.trimmed();
    g.ConsumidorNome = m_nome.trimmed();
    g.ConsumidorEndereco = m_endereco.trimmed();
    g.ConsumidorNumero = m_numero.trimmed();
    g.ConsumidorComplemento = m_complemento.trimmed();
    g.ConsumidorBairro = m_bairro.trimmed();
    g.ConsumidorCidade = m_cidade.trimmed();
    g.ConsumidorUF = m_uf.trimmed();
    g.ConsumidorCEP = cepMostrado().trimmed();
    g.ConsumidorFone = telefoneMostrado().trimmed();
    g.ConsumidorEmail = m_email.trimmed();
    g.ConsumidorCodigoMunicipio = m_codigoMunicipio;
    g.ConsumidorCodigoUF = m_codigoUF;
    // These lines are built from the trimmed fields assigned above, so they must come after them.
    g.ClienteCupom[0] = Linha(documento, 30);
    g.ClienteCupom[1] = Linha(g.ConsumidorNome, 40);
    g.ClienteCupom[2] = Linha(g.ConsumidorEndereco + u' ' + g.ConsumidorNumero + u' ' + g.ConsumidorComplemento, 40);
    // The bairro CENTRO, the city SANTOS and the state SP are joined as "CENTRO  SANTOS - SP"
    // before Linha is applied.
    g.ClienteCupom[3] = Linha(g.ConsumidorBairro + QStringLiteral("  ") + g.ConsumidorCidade + QStringLiteral(" - ") +
                                  g.ConsumidorUF,
                              40);
    g.ClienteCupom[4] = QStringLiteral("TELEFONE: ") + g.ConsumidorFone;
    g.ClienteSelecionado = 1;
}

void IdentificacaoCliente::CompletaConsumidorFinal() {
    // Only what is missing is filled; anything typed is kept. City and state get no placeholder
    // here, as LimpaTela starts them from the issuer's.
    const EstadoGlobal& g = *m_ctx.g;
    if (m_nome.trimmed().isEmpty())
        m_nome = QStringLiteral("CONSUMIDOR FINAL");
    if (m_endereco.trimmed().isEmpty())
        m_endereco = QStringLiteral("Endereco nao informado");
    if (m_numero.trimmed().isEmpty())
        m_numero = QStringLiteral("S/N");
    if (m_bairro.trimmed().isEmpty())
        m_bairro = QStringLiteral("Bairro nao informado");
    if (m_complemento.trimmed().isEmpty())
        m_complemento.clear();
    // Partly typed, they would reach the note with the mask's "_": the whole placeholders go instead.
    if (m_cep.size() < MascaraCliente::capacidade(MascaraCliente::CEP))
        defineCep(MascaraCliente::digitos(g.EmitenteCEP));
    // Ten zeros fill the fixed line's mask, so the telephone shown has no "_" left in it.
    if (m_telefone.size() < MascaraCliente::capacidade(MascaraCliente::Telefone))
        m_telefone = QStringLiteral("0000000000");
    TransfereCliente();
}

void IdentificacaoCliente::erroBanco(const ErroBanco& erro, bool conexao) {
    // A copy is changed, so the error kept by the repository or the lists stays as the database
    // gave it.
    ErroBanco mostrado = erro;
    if (conexao) {
        // The driver's text names the server's address and login.
        mostrado.descricao = QStringLiteral("Não foi possível conectar ao Servidor de Banco de Dados");
        mostrado.fonte.clear();
    }
    // An error without a number of its own is shown as -1, since 0 would read as no error.
    if (mostrado.numero == 0)
        mostrado.numero = -1;
    m_ctx.msg->mostrar({QStringLiteral("ERRO"), Funcoes_Genericas::TextoErroBD(mostrado, m_ctx.g->RotinaAtual),
                        Icone::Critico, Botoes::Ok, 1});
}

} // namespace lumivo
