/*
 * Loads, checks and saves the single accountant's row. MostraDados fills the public texts from one
 * database, ValidaDados tests those texts, and GravaDados writes them to each database in reach,
 * the server before the local copy. GravaDados does no checking itself, so it relies on
 * ValidaDados having passed, which is the order Command1_Click keeps. Both the load and the save
 * ask servidorResponde afresh, so the server may be used in one and not in the other.
 */
#include "fiscalmenu/Contador.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "base/Mod_ICMP.h"
#include "base/Utilidades.h"
#include "base/Variaveis_Globais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace lumivo {

namespace {

const QString kSucesso = QStringLiteral("Dados Gravados com Sucesso !");
const QString kErroGravar = QStringLiteral("Erro ao Gravar Dados");

// An empty text becomes an invalid QVariant, which GravaDados binds as an SQL NULL; this is how a
// cleared field empties its column.
QVariant ouNulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

} // namespace

CadastroContador::CadastroContador(Contexto& ctx, Etapas etapas) : m_ctx(ctx), m_etapas(std::move(etapas)) {}

// Keeps ASCII digits up to the limit and drops the rest: "123.456.789-01" with limit 11 gives
// "12345678901". Digits of other scripts are dropped as well.
QString CadastroContador::soNumeros(const QString& texto, int limite) {
    QString d;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9' && d.size() < limite)
            d += c;
    return d;
}

bool CadastroContador::servidorResponde() {
    // Outside network mode the ping is skipped and StatusServidor keeps whatever value it had, so
    // callers must go by this answer and not by that field.
    if (!m_ctx.g->ModoRede)
        return false;
    if (m_etapas.VerificaServidor)
        m_etapas.VerificaServidor(m_ctx);
    else
        Mod_ICMP::VerificaServidor(m_ctx);
    return m_ctx.g->StatusServidor == Mod_ICMP::IP_SUCCESS;
}

// The fixed false lets a failing step report and leave in one statement.
bool CadastroContador::erro(const QString& mensagem) {
    m_ctx.msg->aviso(mensagem, m_ctx.g->TituloSistema, Icone::Critico);
    return false;
}

bool CadastroContador::MostraDados() {
    const FonteDados fonte = servidorResponde() ? Funcoes_Genericas::FonteServidor(m_ctx) : Funcoes_Genericas::FonteLocal(m_ctx);
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(fonte, &e);
    // Two places can hold the reason: the ErroBanco filled by Banco::conexao, or, when that is
    // clean, the driver's own error from open().
    if (!db.isOpen() && !db.open())
        return erro(e.ok() ? db.lastError().text() : e.descricao);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM Tb_Contador ORDER BY ID_Contador")))
        return erro(q.lastError().text());
    // An empty table is no failure: the texts stay as they were and the window can be used for a
    // first entry.
    if (!q.next())
        return true;
    const QSqlRecord r = q.record();
    const auto texto = [&](const char* coluna) {
        // QSqlRecord matches names without regard to case, so NOME is also found where the
        // database reports it in lower case, as PostgreSQL does. A column the table lacks gives an
        // empty text.
        const int k = r.indexOf(QLatin1String(coluna));
        return k < 0 ? QString() : q.value(k).toString();
    };
    // The row is copied before the next q.next(), which moves off it. The texts are assigned after
    // that test, so a second row leaves them untouched. The municipality code is kept in the
    // column COD_UF.
    const QString nome_ = texto("NOME"), cpf_ = texto("CPF"), crc_ = texto("CRC"), cnpj_ = texto("CNPJ"),
                  endereco_ = texto("ENDERECO"), numero_ = texto("NUMERO"), compl_ = texto("COMPL"),
                  bairro_ = texto("BAIRRO"), codMun_ = texto("COD_UF"), uf_ = texto("UF"), cep_ = texto("CEP"),
                  fone_ = texto("FONE"), fax_ = texto("FAX"), email_ = texto("EMAIL");
    if (q.next())
        return true; // more than one row: which is the accountant is not known
    nome = nome_;
    // Masked values are reduced to digits, since older rows may hold punctuation: "12.345-678"
    // becomes the CEP "12345678".
    cpf = soNumeros(cpf_, LimCPF);
    crc = crc_;
    cnpj = soNumeros(cnpj_, LimCNPJ);
    endereco = endereco_;
    numero = numero_;
    complemento = compl_;
    bairro = bairro_;
    codMunicipio = codMun_;
    uf = uf_;
    cep = soNumeros(cep_, LimCEP);
    fone = soNumeros(fone_, LimFone);
    fax = soNumeros(fax_, LimFone);
    email = email_;
    return true;
}

bool CadastroContador::ValidaDados() {
    const struct {
        const QString& texto;
        const char* mensagem;
    } obrigatorios[] = {
        {nome, "Nome do Contador Inválido !"}, {crc, "Número CRC do Contador Inválido !"},
        {endereco, "Endereço Inválido !"},    {numero, "Número Inválido !"},
        {codMunicipio, "Código do municipio Inválido !"}, {bairro, "Bairro Inválido !"},
        {uf, "UF Inválido !"},
    };
    // A text of blanks counts as empty. The first failing entry ends the check, so the order of
    // this table is the order of the messages.
    for (const auto& o : obrigatorios)
        if (o.texto.trimmed().isEmpty())
            return erro(QString::fromUtf8(o.mensagem));
    if (cpf.size() != LimCPF || !Funcoes_NFCe::Valida_CPF(cpf))
        return erro(QStringLiteral("CPF do Contador Inválido !"));
    if (cep.size() != LimCEP)
        return erro(QStringLiteral("CEP Inválido !"));
    if (fone.isEmpty())
        return erro(QStringLiteral("Telefone Inválido !"));
    if (fax.isEmpty())
        return erro(QStringLiteral("Número do Fax Inválido !"));
    // The CNPJ is optional and is checked when present. Phone and fax need just one digit to pass,
    // and the complement and e-mail are not checked at all.
    if (!cnpj.isEmpty() && !Funcoes_Genericas::ValidaCNPJ(cnpj))
        return erro(QStringLiteral("CNPJ do Contador Inválido !"));
    return true;
}

bool CadastroContador::GravaDados() {
    // The keys serve as column names and as placeholder names in the SQL below. Building the map
    // once gives both databases the same values, including the same Alterado time.
    const QVariantMap valores{
        {QStringLiteral("NOME"), nome},         {QStringLiteral("CPF"), cpf},
        {QStringLiteral("CRC"), crc},           {QStringLiteral("CNPJ"), ouNulo(cnpj)},
        {QStringLiteral("ENDERECO"), endereco}, {QStringLiteral("NUMERO"), numero},
        {QStringLiteral("COMPL"), ouNulo(complemento.trimmed().isEmpty() ? QString() : complemento)},
        {QStringLiteral("BAIRRO"), bairro},     {QStringLiteral("COD_UF"), codMunicipio},
        {QStringLiteral("UF"), uf},             {QStringLiteral("CEP"), cep},
        {QStringLiteral("FONE"), fone},         {QStringLiteral("FAX"), fax},
        {QStringLiteral("EMAIL"), email},
        // Which copy is newer when the server missed a save (the start-up keeps that one).
        {QStringLiteral("Alterado"), m_ctx.relogio->agora()},
    };
    // The server comes first: if it refuses, the return inside the loop ends the save before the
    // local copy is written.
    std::vector<FonteDados> fontes;
    if (servidorResponde())
        fontes.push_back(Funcoes_Genericas::FonteServidor(m_ctx));
    fontes.push_back(Funcoes_Genericas::FonteLocal(m_ctx));
    for (const FonteDados& fonte : fontes) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(fonte, &e);
        if (!db.isOpen() && !db.open())
            return erro(kErroGravar + QStringLiteral("\r\n") + (e.ok() ? db.lastError().text() : e.descricao));
        Transacao t(db);
        QSqlQuery q(db);
        if (!q.exec(Banco::limitar(QStringLiteral("SELECT ID_Contador FROM Tb_Contador ORDER BY ID_Contador"), 1)))
            return erro(kErroGravar + QStringLiteral("\r\n") + q.lastError().text());
        // The row with the lowest ID is the one updated; an invalid id means an empty table and
        // turns the write into an INSERT.
        const QVariant id = q.next() ? q.value(0) : QVariant();
        // Releases the SELECT's cursor before the same connection writes.
        q.finish();
        QStringList colunas, marcas;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
            colunas << it.key();
            const QString marca = QStringLiteral(":") + it.key();
            // For NOME this gives "NOME = :NOME" in an UPDATE and ":NOME" in an INSERT, where the
            // column list carries the name.
            marcas << (id.isValid() ? QString(it.key() + QStringLiteral(" = ") + marca) : marca);
        }
        const QString sql = id.isValid()
                                ? QStringLiteral("UPDATE Tb_Contador SET %1 WHERE ID_Contador = :id").arg(marcas.join(u','))
                                : QStringLiteral("INSERT INTO Tb_Contador (%1) VALUES (%2)")
                                      .arg(colunas.join(u','), marcas.join(u','));
        QSqlQuery w(db);
        if (!w.prepare(sql))
            return erro(kErroGravar + QStringLiteral("\r\n") + w.lastError().text());
        // An invalid QVariant has no type, so it is replaced by a null of type text.
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            w.bindValue(QStringLiteral(":") + it.key(), it.value().isNull() ? QVariant(QMetaType::fromType<QString>())
                                                                              : it.value());
        if (id.isValid())
            w.bindValue(QStringLiteral(":id"), id);
        // The commit is tried after a successful write; a failure of either is reported and stops
        // the loop.
        if (!w.exec() || !t.commit())
            return erro(kErroGravar + QStringLiteral("\r\n") + w.lastError().text());
    }
    m_ctx.msg->aviso(kSucesso, m_ctx.g->TituloSistema, Icone::Informacao);
    return true;
}

} // namespace lumivo
