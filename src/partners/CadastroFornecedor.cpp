/*
 * Keeps the supplier form's data and moves it to and from one table through a single cursor. A
 * lookup by CNPJ either fills the boxes from the row found or resets them to defaults; a save
 * checks the CNPJ, finds the row again, updates or adds it, and resets the boxes. Digits are kept
 * bare in memory and given their mask only when stored.
 */
#include "partners/CadastroFornecedor.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"

namespace lumivo {

namespace {

const QString Tabela = QStringLiteral("Tb_Fornecedor");

// Compares the count of the first character with the length: 14 ones count 14 of 14, so the result
// is true. An empty text gives false and never reaches at(0).
bool digitosIguais(const QString& d) { return !d.isEmpty() && d.count(d.at(0)) == d.size(); }

// A blank box is stored as an empty text, not as Null.
QString texto(const QString& t) { return t.isNull() ? QStringLiteral("") : t; }

} // namespace

// Eleven digits select the mobile mask, ten or fewer the ordinary one.
const QString& MascaraFornecedor::fone(int quantosDigitos) { return quantosDigitos > 10 ? Celular : Fone; }

CadastroFornecedor::CadastroFornecedor(Contexto& ctx) : m_ctx(ctx) {
    // The cursor has to be pointed at the local database before any table is opened.
    m_bd.apontar(Funcoes_Genericas::FonteLocal(ctx));
    Limpa_Dados();
}

// The limit applies after the other characters are dropped, so "12.345-678" with a limit of 8
// keeps all of "12345678".
QString CadastroFornecedor::soNumeros(const QString& texto, int limite) {
    QString r;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r.left(limite);
}

// Each # takes the next digit and other characters are copied: "12345678" in "##.###-###" gives
// "12.345-678". Missing digits show as underscores, and digits beyond the mask are left out.
QString CadastroFornecedor::comMascara(const QString& digitos, const QString& mascara) {
    QString r;
    qsizetype k = 0;
    for (const QChar c : mascara) {
        if (c == u'#')
            r += k < digitos.size() ? digitos.at(k++) : QChar(u'_');
        else
            r += c;
    }
    return r;
}

// Clears the CNPJ too, so a caller that still needs it must save it first. The defaults are cut to
// the box limits.
void CadastroFornecedor::Limpa_Dados() {
    for (QString* caixa : {&cnpj, &ie, &rs, &im, &endereco, &complemento, &numero, &bairro, &cidade, &codMunicipio, &uf,
                           &cep, &fone, &fax, &contato, &email, &suframa})
        caixa->clear();
    const EstadoGlobal& g = *m_ctx.g;
    cidade = g.EmitenteCidade.trimmed().toUpper().left(LimCidade);
    codMunicipio = soNumeros(g.EmitenteCodigoMunicipio, LimCodMunicipio);
    uf = g.EmitenteUF.trimmed().toUpper().left(LimUF);
}

bool CadastroFornecedor::Pesquisa_Dados() {
    // Recorded before the query, so it names the CNPJ last tried even when the lookup fails.
    m_cnpjPesquisado = cnpj;
    m_existente = false;
    if (!m_bd.abrirTabela(Tabela, QStringLiteral("CNPJ = :cnpj"), {{QStringLiteral(":cnpj"), cnpj}})) {
        m_ctx.msg->mostrar({QStringLiteral("ERRO"), Funcoes_Genericas::TextoErroBD(m_bd.erro(), m_ctx.g->RotinaAtual),
                            Icone::Critico, Botoes::Ok, 1});
        return false;
    }
    m_bd.primeiro();
    if (m_bd.eof()) {
        // What the boxes held belongs to the supplier shown before, not to this CNPJ.
        const QString digitado = cnpj;
        Limpa_Dados();
        cnpj = digitado;
        return true;
    }
    m_existente = true;
    // Masked columns are stored with punctuation, and the digitos flag strips it again so the box
    // holds digits only.
    const auto coluna = [this](const char* nome, QString& caixa, bool digitos = false, int limite = 0) {
        const QVariant v = m_bd.campo(QString::fromLatin1(nome));
        if (!v.isNull())
            caixa = digitos ? soNumeros(v.toString(), limite) : v.toString();
    };
    coluna("RS", rs);
    coluna("IE", ie);
    coluna("IM", im);
    coluna("Endereco", endereco);
    coluna("Complemento", complemento);
    coluna("Numero", numero);
    coluna("Bairro", bairro);
    coluna("Cidade", cidade);
    coluna("Cod_Municipio", codMunicipio);
    coluna("UF", uf);
    coluna("CEP", cep, true, LimCEP);
    coluna("Fone", fone, true, LimFone);
    coluna("Fax", fax, true, LimFone);
    coluna("Contato", contato);
    coluna("Email", email);
    coluna("Suframa", suframa);
    return true;
}

void CadastroFornecedor::Msk_Fone_LostFocus() {
    if (!fone.isEmpty())
        fax = fone;
}

bool CadastroFornecedor::Cmd_Gravar_Click() {
    const QString& titulo = m_ctx.g->TituloSistema;
    // Fourteen equal digits pass the check digits but are no company.
    if (!Funcoes_Genericas::ValidaCNPJ(cnpj) || digitosIguais(cnpj)) {
        m_ctx.msg->erro(QStringLiteral("CNPJ Inválido"), titulo);
        return false;
    }
    // The row is the one on file under this CNPJ, whatever the boxes went through since the lookup:
    // the CNPJ is unique in the table.
    if (!m_bd.abrirTabela(Tabela, QStringLiteral("CNPJ = :cnpj"), {{QStringLiteral(":cnpj"), cnpj}})) {
        m_ctx.msg->erro(QStringLiteral("Erro ao Gravar Dados"), titulo);
        return false;
    }
    m_bd.primeiro();
    // No row under this CNPJ means a new one is started; otherwise the definitions below change
    // the row found.
    if (m_bd.eof())
        m_bd.novo();
    m_bd.definir(QStringLiteral("CNPJ"), cnpj);
    m_bd.definir(QStringLiteral("IE"), texto(ie.trimmed()));
    m_bd.definir(QStringLiteral("RS"), texto(rs.trimmed()));
    // Trimming serves only the blank test here: the text is stored with its outer spaces, unlike
    // aparado further down.
    const auto comoDigitado = [this](const char* nome, const QString& caixa) {
        if (!caixa.trimmed().isEmpty())
            m_bd.definir(QString::fromLatin1(nome), caixa);
    };
    comoDigitado("IM", im);
    comoDigitado("Endereco", endereco);
    comoDigitado("Complemento", complemento);
    comoDigitado("Numero", numero);
    comoDigitado("Bairro", bairro);
    comoDigitado("Cidade", cidade);
    comoDigitado("Cod_Municipio", codMunicipio);
    comoDigitado("UF", uf);
    // A masked box is stored only whole, in its mask's form.
    if (cep.size() == LimCEP)
        m_bd.definir(QStringLiteral("CEP"), comMascara(cep, MascaraFornecedor::CEP));
    // Ten or eleven digits make a whole number, and the count picks the mask. Anything shorter
    // leaves the column alone.
    if (fone.size() >= 10)
        m_bd.definir(QStringLiteral("Fone"), comMascara(fone, MascaraFornecedor::fone(static_cast<int>(fone.size()))));
    if (fax.size() >= 10)
        m_bd.definir(QStringLiteral("Fax"), comMascara(fax, MascaraFornecedor::fone(static_cast<int>(fax.size()))));
    const auto aparado = [this](const char* nome, const QString& caixa) {
        if (!caixa.trimmed().isEmpty())
            m_bd.definir(QString::fromLatin1(nome), caixa.trimmed());
    };
    aparado("Contato", contato);
    aparado("Email", email);
    aparado("Suframa", suframa);
    if (!m_bd.gravar()) {
        m_ctx.msg->erro(QStringLiteral("Erro ao Gravar Dados"), titulo);
        return false;
    }
    m_existente = true;
    // The CNPJ is noted before Limpa_Dados empties it. The failure paths return earlier, so the
    // boxes keep their contents for another try.
    m_cnpjPesquisado = cnpj;
    Limpa_Dados();
    return true;
}

} // namespace lumivo
