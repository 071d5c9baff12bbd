// Block 0 of the COTEP period file: the company, the accountant, the suppliers, units, items and
// natures of operation of the period, and 0990.

#include "cotep/BlocosCotep.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Utilidades.h"
#include "base/Variaveis_Globais.h"
#include "cotep/EscritaEfd.h"
#include "sintegra/Registro50_54.h"
#include "sintegra/Tb75.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <set>
#include <vector>

namespace lumivo::Cotep {

using ArquivoFiscal::LayoutDelimitado;
using ArquivoFiscal::TipoCampo;
using ArquivoFiscal::Valor;

namespace {

using T = ArquivoFiscal::TipoCampo;

// The values in escreveAbertura follow this order, so a field added or moved here needs the same
// change there.
const LayoutDelimitado k0000{"0000",
                             {{"COD_VER", T::Texto},
                              {"COD_FIN", T::Texto},
                              {"DT_INI", T::Data},
                              {"DT_FIN", T::Data},
                              {"NOME", T::Texto},
                              {"CNPJ", T::Texto},
                              {"CPF", T::Texto},
                              {"UF", T::Texto},
                              {"IE", T::Texto},
                              {"COD_MUN", T::Texto},
                              {"IM", T::Texto},
                              {"SUFRAMA", T::Texto},
                              {"IND_PERFIL", T::Texto},
                              {"IND_ATIV", T::Texto}}};
// A register whose fields after REG are all texts, by the layout's field names.
LayoutDelimitado textos(const char* registro, std::initializer_list<const char*> nomes) {
    LayoutDelimitado l{registro, {}};
    for (const char* nome : nomes)
        l.campos.push_back({nome, T::Texto});
    return l;
}

const LayoutDelimitado k0001 = textos("0001", {"IND_MOV"});
const LayoutDelimitado k0005 = textos("0005", {"FANTASIA", "CEP", "END", "NUM", "COMPL", "BAIRRO", "FONE", "FAX", "EMAIL"});
const LayoutDelimitado k0100 = textos("0100", {"NOME", "CPF", "CRC", "CNPJ", "CEP", "END", "NUM", "COMPL", "BAIRRO", "FONE",
                                               "FAX", "EMAIL", "COD_MUN"});
const LayoutDelimitado k0150 = textos("0150", {"COD_PART", "NOME", "COD_PAIS", "CNPJ", "CPF", "IE", "COD_MUN", "SUFRAMA",
                                               "END", "NUM", "COMPL", "BAIRRO"});
const LayoutDelimitado k0190 = textos("0190", {"UNID", "DESCR"});
// Built by a function because textos makes text fields only. The rate goes in last as a number
// with two decimals, matching the last value written for each item.
const LayoutDelimitado k0200 = [] {
    LayoutDelimitado l = textos("0200", {"COD_ITEM", "DESCR_ITEM", "COD_BARRA", "COD_ANT_ITEM", "UNID_INV", "TIPO_ITEM",
                                         "COD_NCM", "EX_IPI", "COD_GEN", "COD_LST"});
    l.campos.push_back({"ALIQ_ICMS", T::Quantidade, 2});
    return l;
}();
const LayoutDelimitado k0400 = textos("0400", {"COD_NAT", "DESCR_NAT"});
const LayoutDelimitado k0990{"0990", {{"QTD_LIN_0", T::Contador}}};

// Plain pointers let the tables below be constant arrays; Tabela converts their UTF-8 texts to
// QString.
struct Par {
    const char* chave;
    const char* valor;
};

// A reference table read once into texts: looked up for every product of the set.
class Tabela {
public:
    // The size is deduced from the array, so a row added to a table needs no count to be changed.
    template <size_t N>
    explicit Tabela(const Par (&pares)[N]) {
        for (const Par& p : pares)
            m_pares.emplace_back(QString::fromUtf8(p.chave), QString::fromUtf8(p.valor));
    }
    // A linear search in which the first match wins, with a null pointer when there is none. The
    // result points into m_pares, which does not change after construction, so it stays valid as
    // long as the table.
    const QString* procura(const QString& chave) const {
        for (const auto& [k, v] : m_pares)
            if (k == chave)
                return &v;
        return nullptr;
    }

private:
    std::vector<std::pair<QString, QString>> m_pares;
};

// Compared exactly, letter case included.
const Par kUnidades[] = {{"UN", "UNIDADE"}, {"KG", "KILO GRAMA"}, {"PÇ", "PEÇA"},   {"LT", "LITRO"},  {"ML", "MILILITROS"},
                         {"MT", "METRO"},   {"PCTO", "PACOTE"},   {"DUZIA", "DUZIA"}, {"CX", "CAIXA"}};
// The match is exact here too: "Outras" is not found, so tipoItem answers "00" for it and not
// "99".
const Par kTiposItem[] = {{"MERCADORIA PARA REVENDA", "00"},
                          {"MATERIA-PRIMA", "01"},
                          {"EMBALAGEM", "02"},
                          {"PRODUTO EM PROCESSO", "03"},
                          {"PRODUTO ACABADO", "04"},
                          {"SUBPRODUTO", "05"},
                          {"PRODUTO INTERMEDIARIO", "06"},
                          {"MATERIA DE USO E CONSUMO", "07"},
                          {"ATIVO IMOBILIZADO", "08"},
                          {"SERVIÇOS", "09"},
                          {"OUTROS INSUMOS", "10"},
                          {"OUTRAS", "99"}};
// A purchase code outside this list still gets its 0400 line, with an empty description.
const Par kCfops[] = {
    {"1102", "Compra para comercialização"},
    {"1403", "Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária"},
    {"1910", "Entrada de bonificação, doação ou brinde"},
    {"2102", "Compra para comercialização"},
    {"2403", "Compra para comercialização em operação com mercadoria sujeita ao regime de substituição tributária"},
};

// The local static is built on the first call and shared by later ones. The same holds for the two
// functions below.
const Tabela& unidades() {
    static const Tabela t(kUnidades);
    return t;
}
const Tabela& tiposItem() {
    static const Tabela t(kTiposItem);
    return t;
}
const Tabela& cfops() {
    static const Tabela t(kCfops);
    return t;
}

Valor texto(const QString& s) { return textoEfd(s); }
// A null column is passed on as no value, while an empty text stays a text.
Valor textoOuVazio(const QVariant& v) {
    if (v.isNull())
        return std::monostate{};
    return textoEfd(v.toString());
}

// An open connection is used as it is, and a closed one is opened. On failure the text from
// Banco::conexao is preferred, with the driver's own used when that call reported no error.
bool abre(const FonteDados& fonte, QSqlDatabase& db, QString& erro) {
    ErroBanco e;
    db = Banco::conexao(fonte, &e);
    if (db.isOpen() || db.open())
        return true;
    erro = e.ok() ? db.lastError().text() : e.descricao;
    return false;
}

// The forward-only mode has to be set before the query is executed. Values are bound by name, so
// dates reach the driver typed and not as text inside the SQL.
bool executa(QSqlQuery& q, const QString& sql, const Parametros& binds, QString& erro) {
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        erro = q.lastError().text();
        return false;
    }
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec()) {
        erro = q.lastError().text();
        return false;
    }
    return true;
}

// QSqlQuery::next returns false both after the last row and on an error. Without this check after
// a loop, a reading cut short would pass for a complete one.
bool fimSemErro(const QSqlQuery& q, QString& erro) {
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
        erro = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// Pads to 14 characters: 789 becomes "00000000000789". A longer number is not cut.
QString codigoItem(qint64 codigo) { return QString::number(codigo).rightJustified(14, u'0'); }

QString descricaoUnidade(const QString& unidade) {
    const QString* d = unidades().procura(unidade);
    return d ? *d : unidade;
}
QString tipoItem(const QString& tipoProd) {
    const QString* t = tiposItem().procura(tipoProd);
    return t ? *t : QStringLiteral("00");
}
QString descricaoCfop(const QString& cfop) {
    const QString* d = cfops().procura(cfop.trimmed());
    return d ? *d : QString();
}

// Blanks and letter case are ignored: "sp " against "SP" gives 1102, and "RJ" against "SP" gives
// 2102. Two empty states count as equal, while an empty one against "SP" gives 2102.
QString cfopPadraoCompra(const QString& ufNota, const QString& ufEmpresa) {
    return ufNota.trimmed().compare(ufEmpresa.trimmed(), Qt::CaseInsensitive) == 0 ? QStringLiteral("1102")
                                                                                   : QStringLiteral("2102");
}

// The result is a percentage. Having no result differs from a zero: a zero is written in 0200,
// while no result makes escreve0190e0200 refuse the file.
std::optional<Decimal> aliquotaIcms(const EstadoGlobal& g, const QString& st) {
    QString t = st.trimmed();
    if (t == u"F" || t == u"I" || t == u"N")
        return Decimal();
    // A slot number: its rate through the rate settings.
    if (!t.isEmpty() && t.size() <= 2 && t.front().isDigit() && t.back().isDigit()) {
        // "7" and "12" are slot numbers, "1750" is not. The text found for the slot replaces t, so
        // it can again be one of the three letters or else goes on to be read as hundredths below.
        const auto taxa = PAF::textoAliquotaProduto(g, t);
        if (!taxa)
            return std::nullopt;
        t = *taxa;
        if (t == u"F" || t == u"I" || t == u"N")
            return Decimal();
    }
    // Hundredths of a percent, fractions of them kept until the field rounds.
    const auto centesimos = Exato::ler(t, 2);
    // Text that is not a number and negative rates both count as no rate.
    if (!centesimos || *centesimos < 0)
        return std::nullopt;
    // The reading kept two more decimals, so "1750" arrives as 175000; with four decimals that is
    // 17.5000 percent.
    return Decimal::escalado(*centesimos, 4);
}

// Each separator is replaced by one blank, so the length does not change: "A|B" becomes "A B".
// Left in, a "|" would start a new field and a line end a new line.
QString textoEfd(const QString& texto) {
    const auto separa = [](QChar c) { return c == u'|' || c == u'\r' || c == u'\n' || c == u'\t'; };
    // A text with nothing to replace is returned as it came, which shares its data and saves a
    // copy.
    if (std::none_of(texto.begin(), texto.end(), separa))
        return texto;
    QString t = texto;
    for (QChar& c : t)
        if (c == u'|' || c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return t;
}

// Compares with the characters 0 to 9, so digits of other scripts are dropped as well. "12.345-6"
// gives "123456", and a text without digits gives an empty one.
QString digitosEfd(const QString& texto) {
    QString d;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

// Needed only when the staging and the products are in different databases, where no join can
// reach both. The codes are cleared first, so a second call starts afresh. If a code is staged
// twice, the ST read last stays.
bool ProdutosCotep::carregar(QString& erro) {
    m_estagiados.clear();
    // One database (stand-alone): it joins the staging itself.
    if (m_tb75 == m_produtos)
        return true;
    QSqlDatabase db;
    if (!abre(m_tb75, db, erro))
        return false;
    QSqlQuery q(db);
    if (!executa(q, QStringLiteral("SELECT CODIGO, ST FROM Tb_75"), {}, erro))
        return false;
    while (q.next())
        m_estagiados.insert(q.value(0).toLongLong(), q.value(1).toString());
    return fimSemErro(q, erro);
}

// The one walk over the staged products, sorted by unit and then by code. The visitor is handed
// the same object for each product, so it has to copy what it wants to keep. A false from the
// visitor ends the walk with erro unchanged, and the reason then has to come from the visitor's
// side.
bool ProdutosCotep::percorrer(Colunas colunas, const std::function<bool(const ProdutoCotep&)>& visita,
                              QString& erro) const {
    const bool junta = m_tb75 == m_produtos;
    // With nothing staged no product could match, so the product database is not opened.
    if (!junta && m_estagiados.isEmpty())
        return true;
    QSqlDatabase db;
    if (!abre(m_produtos, db, erro))
        return false;
    // The NULL columns of the short form keep the unit at position 1 and the ST at position 4, so
    // the reading below works for both forms. With the short form the remaining fields of the
    // product keep their initial values.
    const bool todas = colunas == Colunas::Todas;
    const QString campos = todas ? QStringLiteral("P.CODIGO, P.UN, P.QD, P.PRECO, %1, P.ABREVIACAO, P.Tipo_Prod, P.Cod_NCM, "
                                                  "P.Cod_EX, P.Cod_Genero, P.Cod_LST")
                                 : QStringLiteral("P.CODIGO, P.UN, NULL, NULL, %1");
    // "+P.CODIGO" keeps SQLite from walking PRODUTOS by its key index for the second sort key (a
    // random read per product); it walks the staging and finds each product by its key instead.
    const QString sql = junta ? QStringLiteral("SELECT %1 FROM PRODUTOS P JOIN Tb_75 T ON T.CODIGO = P.CODIGO "
                                               "ORDER BY P.UN, +P.CODIGO")
                                    .arg(campos.arg(QStringLiteral("T.ST")))
                              : QStringLiteral("SELECT %1 FROM PRODUTOS P ORDER BY P.UN, P.CODIGO")
                                    .arg(campos.arg(QStringLiteral("NULL")));
    QSqlQuery q(db);
    if (!executa(q, sql, {}, erro))
        return false;
    ProdutoCotep p;
    while (q.next()) {
        const qint64 codigo = q.value(0).toLongLong();
        if (junta) {
            p.st = q.value(4).toString();
        } else {
            // Without a join the query returns the whole of PRODUTOS, so a product that was not
            // staged is skipped here and the ST comes from memory.
            const auto it = m_estagiados.constFind(codigo);
            if (it == m_estagiados.cend())
                continue;
            p.st = it.value();
        }
        p.codigo = codigo;
        p.unidade = q.value(1).toString();
        if (todas) {
            // Stock and price are kept as scaled integers, which avoids binary fractions: a stock
            // of 2.5 becomes 2500 thousandths, and a price of 1.99 becomes 1990000 millionths.
            p.quantidadeMilesimos = Exato::doBanco(q.value(2), 3);
            p.precoMilionesimos = Exato::doBanco(q.value(3), 6);
            p.descricao = q.value(5).toString();
            p.tipoProd = q.value(6).toString();
            p.ncm = q.value(7).toString();
            p.exIpi = q.value(8).toString();
            p.genero = q.value(9).toString();
            p.lst = q.value(10).toString();
        }
        if (!visita(p))
            return false;
    }
    return fimSemErro(q, erro);
}

// Counts the products, lists their units and looks for a staged code that PRODUTOS lacks. Both
// branches are to give the same answer, the lowest missing code included: one compares in memory,
// the other leaves the work to SQL.
bool ProdutosCotep::resumir(ResumoProdutos& r, QString& erro) const {
    r = {};
    if (m_tb75 != m_produtos) {
        // Gathers the staged codes that were found, so that the loop after the walk can tell which
        // ones were not.
        QSet<qint64> achados;
        if (!percorrer(
                Colunas::Curtas,
                [&r, &achados](const ProdutoCotep& p) {
                    // One 0190 per run of equal units in the set's order: one per unit, as it is sorted.
                    if (r.unidades.empty() || r.unidades.back() != p.unidade)
                        r.unidades.push_back(p.unidade);
                    ++r.produtos;
                    achados.insert(p.codigo);
                    return true;
                },
                erro))
            return false;
        // Keeps the smallest missing code whatever the order of the container, so the same data
        // leads to the same message.
        for (auto it = m_estagiados.cbegin(); it != m_estagiados.cend(); ++it)
            if (!achados.contains(it.key()) && (!r.semCadastro || it.key() < *r.semCadastro))
                r.semCadastro = it.key();
        return true;
    }
    // One file: its units and their products counted by the database, in the order it sorts them.
    QSqlDatabase db;
    if (!abre(m_produtos, db, erro))
        return false;
    QSqlQuery falta(db);
    if (!executa(falta,
                 QStringLiteral("SELECT MIN(T.CODIGO) FROM Tb_75 T WHERE NOT EXISTS (SELECT 1 FROM PRODUTOS P "
                                "WHERE P.CODIGO = T.CODIGO)"),
                 {}, erro))
        return false;
    // MIN over no rows still returns one row, holding NULL. The null test, and not next, is what
    // tells that no code is missing.
    if (falta.next() && !falta.value(0).isNull())
        r.semCadastro = falta.value(0).toLongLong();
    if (!fimSemErro(falta, erro))
        return false;
    // Releases the first statement before the second one runs on the same connection.
    falta.finish();
    QSqlQuery q(db);
    if (!executa(q,
                 QStringLiteral("SELECT P.UN, COUNT(*) FROM PRODUTOS P JOIN Tb_75 T ON T.CODIGO = P.CODIGO "
                                "GROUP BY P.UN ORDER BY P.UN"),
                 {}, erro))
        return false;
    while (q.next()) {
        r.unidades.push_back(q.value(0).toString());
        r.produtos += q.value(1).toLongLong();
    }
    return fimSemErro(q, erro);
}

// Writes the four opening lines in the order of their layouts; a failed line stops the rest. The
// empty values stand at CPF and SUFRAMA. Contador has no municipality, so the last field of 0100
// takes the company's code.
bool escreveAbertura(EscritaEfd& efd, const EmpresaCotep& e, const Contador& c, const QDate& inicio, const QDate& fim) {
    return efd.escrever(k0000, {QStringLiteral("004"), QStringLiteral("0"), inicio, fim, texto(e.razaoSocial), e.cnpj,
                                std::monostate{}, texto(e.uf), texto(e.ie), e.codigoMunicipio, texto(e.im),
                                std::monostate{}, QStringLiteral("A"), QStringLiteral("1")}) &&
           efd.escrever(k0001, {QStringLiteral("0")}) &&
           efd.escrever(k0005, {texto(e.fantasia), e.cep, texto(e.endereco), texto(e.numero), texto(e.complemento),
                                texto(e.bairro), e.fone, e.fax, texto(e.email)}) &&
           efd.escrever(k0100, {texto(c.nome), c.cpf, texto(c.crc), c.cnpj, c.cep, texto(c.endereco), texto(c.numero),
                                texto(c.complemento), texto(c.bairro), c.fone, c.fax, texto(c.email),
                                e.codigoMunicipio});
}

bool escreve0150(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim, QString& erro) {
    // The purchases and the supplier register can be in different databases, so there is one
    // connection for each and the supplier is looked up per invoice CNPJ instead of joined.
    QSqlDatabase compras, cadastro;
    if (!abre(Sintegra::FonteCompras(ctx), compras, erro) || !abre(Funcoes_Genericas::FonteLocal(ctx), cadastro, erro))
        return false;
    QSqlQuery q(compras);
    // The invoices C100 reports: booked in the period.
    if (!executa(q,
                 QStringLiteral("SELECT DISTINCT CNPJ FROM Tb_Entrada WHERE %1 BETWEEN :ini AND :fim ORDER BY CNPJ")
                     .arg(Sintegra::SqlDataLivroCompra(QStringLiteral("Tb_Entrada"))),
                 {{QStringLiteral(":ini"), inicio}, {QStringLiteral(":fim"), fim}},
                 erro))
        return false;
    // The participant code is the 14 digits, so CNPJs stored with and without their leading
    // zeros are one supplier.
    std::set<QString> escritos;
    // Prepared once and run again for each supplier, with only the CNPJ bound anew.
    QSqlQuery f(cadastro);
    f.setForwardOnly(true);
    if (!f.prepare(QStringLiteral("SELECT CNPJ, RS, Cod_Pais, IE, Cod_Municipio, Suframa, Endereco, Numero, "
                                  "Complemento, Bairro FROM Tb_Fornecedor WHERE CNPJ = :c ORDER BY Cod_Fornecedor"))) {
        erro = f.lastError().text();
        return false;
    }
    while (q.next()) {
        // An invoice CNPJ without digits yields no participant and is passed over.
        const QString digitos = digitosEfd(q.value(0).toString());
        if (digitos.isEmpty())
            continue;
        const QString cnpj = digitos.rightJustified(14, u'0');
        if (!escritos.insert(cnpj).second)
            continue;
        // The search uses the padded code, so a supplier is found when the register holds its CNPJ
        // as 14 digits.
        f.bindValue(QStringLiteral(":c"), cnpj);
        if (!f.exec()) {
            erro = f.lastError().text();
            return false;
        }
        if (!f.next()) {
            // C100 names every supplier of the period: one 0150 cannot be written, so no file.
            erro = QStringLiteral("Registro 0150: fornecedor %1 das notas de entrada do período não está cadastrado. "
                                  "Arquivo não gerado.")
                       .arg(cnpj);
            return false;
        }
        const QVariant pais = f.value(2);
        const QString codPais = pais.isNull() || pais.toString().trimmed().isEmpty() ? QStringLiteral("1058")
                                                                                     : pais.toString().trimmed();
        const bool ok = efd.escrever(k0150, {cnpj, textoOuVazio(f.value(1)), codPais, cnpj, std::monostate{},
                                             digitosEfd(f.value(3).toString()), textoOuVazio(f.value(4)), textoOuVazio(f.value(5)),
                                             textoOuVazio(f.value(6)), textoOuVazio(f.value(7)), textoOuVazio(f.value(8)),
                                             textoOuVazio(f.value(9))});
        // Only the first row, the one with the lowest Cod_Fornecedor, is used. Closing the
        // statement drops other rows of the same CNPJ and readies it for the next supplier.
        f.finish();
        if (!ok)
            return false;
    }
    return fimSemErro(q, erro);
}

// Expects a resumo filled by resumir from the same products: its units become the 0190 lines,
// which come before the items that name them. The walk that writes the 0200 lines also gathers the
// inventory that rodar later gives to escreveBlocoH.
bool escreve0190e0200(const EstadoGlobal& g, EscritaEfd& efd, const ProdutosCotep& produtos, ResumoProdutos& resumo,
                      QString& erro) {
    for (const QString& unidade : resumo.unidades)
        if (!efd.escrever(k0190, {textoEfd(unidade), textoEfd(descricaoUnidade(unidade))}))
            return false;
    // Emptied first, so that calling this again with the same resumo does not list the stock
    // twice.
    resumo.inventario.clear();
    // The staged rates are few texts: each read once.
    QHash<QString, std::optional<Decimal>> aliquotas;
    return produtos.percorrer(
        ProdutosCotep::Colunas::Todas,
        [&](const ProdutoCotep& p) {
            // An ST without a rate is remembered too, as an empty result. The key is the text as
            // staged, so "F" and "F " take two entries with the same rate.
            auto a = aliquotas.constFind(p.st);
            if (a == aliquotas.cend())
                a = aliquotas.insert(p.st, aliquotaIcms(g, p.st));
            const std::optional<Decimal>& aliquota = a.value();
            // The refusal is recorded in efd while erro stays empty, which is why falhar in the
            // run turns to the writer's error when it has no text of its own.
            if (!aliquota)
                return efd.recusar(QStringLiteral("Registro 0200, produto %1: situação tributária \"%2\" sem alíquota "
                                                  "cadastrada.")
                                       .arg(p.codigo)
                                       .arg(p.st.trimmed()));
            // A product with zero or negative stock still gets its 0200 line but stays out of the
            // inventory.
            if (p.quantidadeMilesimos > 0)
                resumo.inventario.push_back({p.codigo, p.unidade, p.quantidadeMilesimos, p.precoMilionesimos});
            const QString codigo = codigoItem(p.codigo);
            return efd.escrever(k0200, {codigo, texto(p.descricao), codigo, codigo, texto(p.unidade),
                                        tipoItem(p.tipoProd), texto(p.ncm), texto(p.exIpi), texto(p.genero),
                                        texto(p.lst), *aliquota});
        },
        erro);
}

// Ends block 0, so nothing of that block may be written after it: the 0990 count is taken here.
bool escreve0400e0990(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim, QString& erro) {
    QSqlDatabase compras;
    if (!abre(Sintegra::FonteCompras(ctx), compras, erro))
        return false;
    // The natures C170 writes: its items' CFOPs, the invoices chosen by their booking date as C100
    // does, and the default of an item stored without one.
    QSqlQuery q(compras);
    // COALESCE matters for invoices whose status is null: in SQL a comparison of NULL with
    // 'CANCELADA' is not true, and without it those invoices would drop out together with the
    // cancelled ones.
    if (!executa(q,
                 QStringLiteral("SELECT DISTINCT i.CFOP, e.UF FROM Tb_Entrada e JOIN Tb_EntradaXItem i ON i.NF = e.NF "
                                "AND i.CNPJ = e.CNPJ WHERE %1 BETWEEN :ini AND :fim AND UPPER(COALESCE(e.Status, '')) <> "
                                "'CANCELADA'")
                     .arg(Sintegra::SqlDataLivroCompra(QStringLiteral("e"))),
                 {{QStringLiteral(":ini"), inicio}, {QStringLiteral(":fim"), fim}},
                 erro))
        return false;
    // DISTINCT works on pairs of CFOP and state, so one CFOP can come back several times. The set
    // keeps one of each and gives the 0400 lines in ascending order.
    std::set<QString> naturezas;
    while (q.next()) {
        const QString cfop = textoEfd(q.value(0).toString()).trimmed();
        // A blank CFOP takes the default for the invoice's state: with the company in SP, an item
        // from SP counts as 1102 and one from MG as 2102. The default may coincide with a stored
        // CFOP, and the set then merges the two.
        naturezas.insert(cfop.isEmpty() ? cfopPadraoCompra(textoEfd(q.value(1).toString()), ctx.g->EmitenteUF) : cfop);
    }
    if (!fimSemErro(q, erro))
        return false;
    for (const QString& cfop : naturezas)
        if (!efd.escrever(k0400, {cfop, descricaoCfop(cfop)}))
            return false;
    // The added one is the 0990 line itself: after 40 lines of block 0 it states 41.
    return efd.escrever(k0990, {efd.linhasDoBloco('0') + 1});
}

} // namespace lumivo::Cotep
