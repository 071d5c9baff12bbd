/*
 * Writes the inventory lines (74) and the product lines (75) of the file, by two separate writers.
 * Registro74 streams the whole product table twice, first for 74 and then for 75. Registro75
 * instead gathers the product codes that the run's other records use, stores them with their rates
 * in Tb_75, reads them back in code order and looks each one up in the product table. In that path
 * the first rate found for a code is kept, so the order in which the sources are gathered decides
 * the result. Both writers share the same line formatting and product source.
 */
#include "sintegra/Registro74_75.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Variaveis_Globais.h"
#include "purchases/NotaEntrada.h"
#include "sintegra/LeiauteSintegra.h"
#include "sintegra/Registro50_54.h"
#include "sintegra/Registro61.h"
#include "sintegra/Tb75.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <map>

namespace lumivo::Sintegra {

using ArquivoFiscal::EscritorArquivoFiscal;
using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::Preenchimento;
using ArquivoFiscal::TipoCampo;
using ArquivoFiscal::inteiroDe;

namespace {

using T = ArquivoFiscal::TipoCampo;
constexpr auto X74 = Preenchimento::BrancosDireita;
constexpr auto N74 = Preenchimento::ZerosEsquerda;

// A code that reads as an integer is written in plain digits, the same form 61R gives it, so the
// records agree on the product. Anything else is trimmed text.
QString codigoTexto74(const QVariant& v) {
    bool ok = false;
    const qint64 n = inteiroDe(v, &ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

// Reads by column name and so needs a query over kColunasProduto standing on a row. The tax
// situation is not taken here; Registro74 reads it from the query itself.
ProdutoSintegra produtoDe(const QSqlQuery& q) {
    ProdutoSintegra p;
    p.codigo = codigoTexto74(q.value(QStringLiteral("CODIGO")));
    p.quantidade = Decimal::escalado(Exato::doBanco(q.value(QStringLiteral("QD")), 3), 3);
    p.preco = Decimal::escalado(Exato::doBanco(q.value(QStringLiteral("PRECO")), 2), 2);
    p.descricao = q.value(QStringLiteral("DESCRICAO")).toString();
    p.unidade = q.value(QStringLiteral("UN")).toString().trimmed();
    p.ncm = q.value(QStringLiteral("Cod_NCM")).toString().trimmed();
    return p;
}

// The product master: the server in network mode (the run has it answering), the local file
// stand-alone.
FonteDados fonteProdutos(const ExecucaoSintegra& e) {
    // Both conditions are needed: network mode without a server source in this run falls through
    // to the local file.
    if (e.ctx.g->ModoRede && e.origem.servidor)
        return *e.origem.servidor;
    return Funcoes_Genericas::FonteLocal(e.ctx);
}

// ST has to stay the seventh column, because Registro74 reads it as value(6). A new column belongs
// at the end.
const QString kColunasProduto = QStringLiteral("CODIGO, QD, PRECO, DESCRICAO, UN, Cod_NCM, ST");

QString semAliquota(const ProdutoSintegra& p, const QString& st) {
    return QStringLiteral("Produto Código: %1: situação tributária \"%2\" sem alíquota cadastrada. "
                          "Arquivo Sintegra não gerado.")
        .arg(p.codigo, st.trimmed());
}

// Escritor75 also uses this for its text alone, taking `mensagem` from the result, so database
// errors read the same on both paths.
ResultadoRegistros falhaBanco74(const QString& detalhe) {
    return ResultadoRegistros::falha(QStringLiteral("Erro ao ler os produtos: %1. Arquivo Sintegra não gerado.").arg(detalhe));
}

} // namespace

// The fields follow one another without a gap and end at 82 + 45 - 1 = 126. The value list in
// escreveRegistro74 has to keep this order.
const LayoutRegistro kRegistro74{"74",
                                 kComprimentoSintegra,
                                 {{"tipo", 1, 2, T::Texto, X74},
                                  {"data do inventário", 3, 8, T::Data, N74},
                                  {"código do produto", 11, 14, T::Texto, X74},
                                  {"quantidade", 25, 13, T::Quantidade, N74},
                                  {"valor do produto", 38, 13, T::Dinheiro, N74},
                                  {"código de posse", 51, 1, T::Texto, X74},
                                  {"CNPJ do possuidor", 52, 14, T::Contador, N74},
                                  {"inscrição estadual do possuidor", 66, 14, T::Texto, X74},
                                  {"unidade da federação", 80, 2, T::Texto, X74},
                                  {"brancos", 82, 45, T::Texto, X74}}};

// The ICMS rate is a text field, so its four digits go out just as escreveRegistro75 passes them,
// leading zeros included.
const LayoutRegistro kRegistro75{"75",
                                 kComprimentoSintegra,
                                 {{"tipo", 1, 2, T::Texto, X74},
                                  {"data inicial", 3, 8, T::Data, N74},
                                  {"data final", 11, 8, T::Data, N74},
                                  {"código do produto", 19, 14, T::Texto, X74},
                                  {"código NCM", 33, 8, T::Texto, X74},
                                  {"descrição", 41, 53, T::Texto, X74},
                                  {"unidade de medida", 94, 6, T::Texto, X74},
                                  {"alíquota do IPI", 100, 5, T::Contador, N74},
                                  {"alíquota do ICMS", 105, 4, T::Texto, X74},
                                  {"redução da base de cálculo", 109, 5, T::Contador, N74},
                                  {"base de cálculo do ICMS ST", 114, 13, T::Dinheiro, N74}}};

bool escreveRegistro74(EscritorArquivoFiscal& arq, const QDate& dataInventario, const ProdutoSintegra& p,
                       const QString& ufEmpresa) {
    // Stock below zero is reported as zero, and as the value below is worked out from this
    // quantity, it becomes zero too.
    const Decimal quantidade = p.quantidade.sinal() < 0 ? Decimal() : p.quantidade;
    // The product is rounded to cents once, at the end: 2.99 x 1.335 = 3.99165 gives 3.99.
    const Dinheiro valor = Dinheiro::arredondado(p.preco * quantidade);
    return arq.escrever(kRegistro74, {QStringLiteral("74"), dataInventario, p.codigo, quantidade, valor,
                                      QStringLiteral("1"), std::monostate{}, QString(), ufEmpresa.trimmed(), QString()});
}

bool escreveRegistro75(EscritorArquivoFiscal& arq, const QDate& inicio, const QDate& fim, const ProdutoSintegra& p,
                       const QString& aliquota) {
    const QString a = aliquota.trimmed();
    // Just four digits count as a rate. "1800" is written as it is, while a text such as "F" or
    // "18" becomes "0000", so a rate has to arrive already padded.
    const bool taxa = a.size() == 4 && std::all_of(a.begin(), a.end(), [](QChar c) { return c.isDigit(); });
    return arq.escrever(kRegistro75, {QStringLiteral("75"), inicio, fim, p.codigo, p.ncm.trimmed(), p.descricao,
                                      p.unidade, std::monostate{}, taxa ? a : QStringLiteral("0000"), std::monostate{},
                                      std::monostate{}});
}

// Any failure ends the run of this writer at once. A situation without a rate is noticed in the
// second pass, when the 74 lines have already gone to the writer.
ResultadoRegistros Registro74::escrever(ExecucaoSintegra& e) {
    e.mostraProgresso(QStringLiteral("Registro 74"));
    ErroBanco erro;
    QSqlDatabase db = Banco::conexao(fonteProdutos(e), &erro);
    if (!db.isOpen())
        return falhaBanco74(erro.descricao);
    const QString uf = e.ctx.g->EmitenteUF;
    // Two passes over the table, each streamed: every 74, then every 75, in code order.
    for (const int tipo : {74, 75}) {
        // A new query for each pass, since a forward-only result cannot be rewound.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM PRODUTOS ORDER BY CODIGO").arg(kColunasProduto)))
            return falhaBanco74(q.lastError().text());
        // Remembers the last situation and its rate, so that consecutive products with the same
        // situation need one lookup between them.
        QString ultimoSt;
        std::optional<QString> ultimaTaxa;
        // Needed when the first product has an empty situation: that equals the initial ultimoSt,
        // the lookup would be skipped, and the product would be refused for having no rate.
        bool primeiro = true;
        while (q.next()) {
            const ProdutoSintegra p = produtoDe(q);
            if (tipo == 74) {
                // The stock is dated on the last day of the period.
                if (!escreveRegistro74(e.arquivo, e.periodo.DataFinal, p, uf))
                    return ResultadoRegistros::falha(e.arquivo.erro());
            } else {
                const QString st = q.value(6).toString();
                if (primeiro || st != ultimoSt) {
                    ultimoSt = st;
                    ultimaTaxa = PAF::textoAliquotaProduto(*e.ctx.g, st);
                    primeiro = false;
                }
                // Tested on each product and not just after a lookup, so the message names the
                // product at hand.
                if (!ultimaTaxa)
                    return ResultadoRegistros::falha(semAliquota(p, st));
                if (!escreveRegistro75(e.arquivo, e.periodo.DataInicial, e.periodo.DataFinal, p, *ultimaTaxa))
                    return ResultadoRegistros::falha(e.arquivo.erro());
            }
            e.contadores.mais(tipo);
        }
        // The loop also ends on a read error, which would otherwise look like the end of the table
        // and cut the list short.
        if (q.lastError().isValid())
            return falhaBanco74(q.lastError().text());
    }
    return ResultadoRegistros::sucesso();
}

namespace {

// Gathers the codes of the run into Tb_75 and writes their 75 lines.
class Escritor75 {
public:
    // Keeps references to the run and its global state, so both must outlive the object; here it
    // lives for a single call.
    explicit Escritor75(ExecucaoSintegra& e) : m_e(e), m_g(*e.ctx.g) {}

    // The table is emptied beforehand because escreve reads all of Tb_75 with no filter by period:
    // a row left behind would become an extra 75 line.
    ResultadoRegistros rodar() {
        m_e.mostraProgresso(QStringLiteral("Registro 75"));
        if (!PAF::Limpa_Tb_75(m_e.ctx))
            return falhaBanco74(QStringLiteral("Tb_75"));
        const ResultadoRegistros r = gerar();
        // Emptied on every way out: nothing of this run is listed by a later one.
        (void)PAF::Limpa_Tb_75(m_e.ctx);
        return r;
    }

private:
    // The sources are gathered in a fixed order: 60D and receipt items, then purchases, then
    // model-2 items. A code already held is skipped, so one sold at 1800 and bought at 1200 keeps
    // 1800.
    ResultadoRegistros gerar() {
        // The flag says whether the source is the server, which juntaItens needs to match the list
        // left by record 60. The server, when there is one, is read before the local file and so
        // has precedence.
        std::vector<std::pair<FonteDados, bool>> fontes;
        if (m_e.origem.servidor)
            fontes.emplace_back(*m_e.origem.servidor, true);
        fontes.emplace_back(m_e.origem.local, false);
        // Any of the three options needs the 60D codes. The query takes closed printer days alone,
        // by way of its EXISTS on Tb_Z, and its order makes the earliest day the one that sets a
        // code's rate.
        if (m_e.opcoes.registro60D || m_e.opcoes.registro60R || m_e.opcoes.registro60I)
            for (const auto& [f, servidor] : fontes) {
                // The 60D codes, and with 60I every item's code (an item cancelled whole has no 60D).
                if (!junta(f,
                           QStringLiteral("SELECT d.Cod_Prod, d.ST FROM Tb_60D d WHERE d.Data_Mov BETWEEN :ini AND :fim "
                                          "AND EXISTS (SELECT 1 FROM Tb_Z z WHERE z.Data_Mov = d.Data_Mov AND "
                                          "z.Serie_IF = d.Serie_IF AND z.COO_Fin IS NOT NULL AND "
                                          "COALESCE(z.Serie_NFCe, '') = '') ORDER BY d.Cod_Prod, d.Data_Mov, d.Serie_IF"),
                           true))
                    return ResultadoRegistros::falha(m_erro);
                if (m_e.opcoes.registro60I && !juntaItens(f, servidor))
                    return ResultadoRegistros::falha(m_erro);
            }
        // The last argument marks ST_Compra as a percentage, which junta converts itself instead
        // of looking it up as a tax situation.
        if (m_e.opcoes.registro54 &&
            !junta(fonteCompras(),
                   // The items of the invoices records 50 and 54 take: booked in the month.
                   QStringLiteral("SELECT i.Codigo, i.ST_Compra FROM Tb_EntradaXItem i JOIN Tb_Entrada e ON e.NF = i.NF "
                                  "AND e.CNPJ = i.CNPJ WHERE %1 BETWEEN :ini AND :fim AND i.Codigo IS NOT NULL "
                                  "ORDER BY i.Codigo, i.ID_Item")
                       .arg(SqlDataLivroCompra(QStringLiteral("e"))),
                   false, true))
            return ResultadoRegistros::falha(m_erro);
        // The codes of 61R: the valid model-2 items, each with its rate.
        if (m_e.opcoes.registro61 &&
            !junta(FonteNotasModelo2(m_e.origem),
                   QStringLiteral("SELECT CODIGO, ST FROM Tb_NF2XItem WHERE Data BETWEEN :ini AND :fim AND Status = 0 "
                                  "AND CODIGO IS NOT NULL ORDER BY CODIGO, ID"),
                   false, true))
            return ResultadoRegistros::falha(m_erro);
        // Comes after all the gathering, so Tb_75 gets one final row per code.
        if (!grava())
            return ResultadoRegistros::falha(m_erro);
        return escreve();
    }

    // In network mode purchases are read from the data folder, not from the server source that
    // fonteProdutos may choose.
    FonteDados fonteCompras() const {
        return m_g.ModoRede ? Funcoes_Genericas::FontePastaDados(m_e.ctx) : Funcoes_Genericas::FonteLocal(m_e.ctx);
    }

    // Returns false so that a step can both record its message and leave in one statement; gerar
    // turns m_erro into the result.
    bool falha(const QString& m) {
        m_erro = m;
        return false;
    }

    // `sql` run on `f` over the period (:ini, :fim), forward only; nothing when it cannot (m_erro
    // then says why).
    std::optional<QSqlQuery> consultaPeriodo(const FonteDados& f, const QString& sql) {
        // The SQL has to contain :ini and :fim, which are bound here to the first and last day of
        // the period.
        ErroBanco erro;
        QSqlDatabase db = Banco::conexao(f, &erro);
        if (!db.isOpen()) {
            falha(falhaBanco74(erro.descricao).mensagem);
            return std::nullopt;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":ini"), m_e.periodo.DataInicial);
        q.bindValue(QStringLiteral(":fim"), m_e.periodo.DataFinal);
        if (!q.exec()) {
            falha(falhaBanco74(q.lastError().text()).mensagem);
            return std::nullopt;
        }
        return q;
    }

    // Expects the code in the first column and the tax situation or rate in the second. `slot` is
    // handed on to situacaoTributaria and has no effect when `compra` is set.
    bool junta(const FonteDados& f, const QString& sql, bool slot, bool compra = false) {
        auto consulta = consultaPeriodo(f, sql);
        if (!consulta)
            return false;
        QSqlQuery& q = *consulta;
        while (q.next()) {
            bool ok = false;
            const qint64 codigo = inteiroDe(q.value(0), &ok);
            // Codes that are not integers are passed over, as Tb_75 is filled from integer keys.
            // Known codes are passed over before their rate is examined, so a later row with an
            // unusable rate does not stop the run.
            if (!ok || m_codigos.contains(codigo))
                continue;
            const QString st = q.value(1).toString();
            std::optional<QString> taxa;
            if (compra) {
                // A rate in percent (purchase, model-2 item); none is 0 %, as records 50, 54 and
                // 61R take it.
                const qint64 c = Exato::doBanco(q.value(1), 2);
                // Keeps the rate within four digits: 18 gives "1800" and 7 gives "0700", whereas
                // 100 would be 10000 and ends in the message below.
                if (c >= 0 && c <= 9999)
                    taxa = QString::number(c).rightJustified(4, u'0');
            } else
                taxa = situacaoTributaria(st, m_g, slot);
            if (!taxa)
                return falha(QStringLiteral("Produto Código: %1: situação tributária \"%2\" sem alíquota cadastrada. "
                                            "Arquivo Sintegra não gerado.")
                                 .arg(codigo)
                                 .arg(st.trimmed()));
            m_codigos.emplace(codigo, *taxa);
        }
        // True when the rows ended without an error; otherwise falha records the text and supplies
        // the false.
        return !q.lastError().isValid() || falha(falhaBanco74(q.lastError().text()).mensagem);
    }

    // The codes of the items of the closed days, each with the tax code of its first item by day,
    // then item number. Record 60 leaves them when its 60I lines read exactly these items; else
    // the database gives one row per code, tax code and day (its least item number), not a
    // million item rows to sort.
    bool juntaItens(const FonteDados& f, bool servidor) {
        std::map<qint64, PrimeiroItem> lidos;
        // Points either at the list read here or at the one record 60 left, so the latter is used
        // without copying it.
        const std::map<qint64, PrimeiroItem>* primeiros = &lidos;
        if (m_e.primeirosItens) {
            // The other side has no closed day, so none of its items.
            if (m_e.primeirosItens->servidor != servidor)
                return true;
            primeiros = &m_e.primeirosItens->itens;
        } else if (!leItens(f, lidos))
            return false;
        for (const auto& [codigo, p] : *primeiros) {
            if (m_codigos.contains(codigo))
                continue;
            const std::optional<QString> taxa = situacaoTributaria(p.st, m_g, false);
            if (!taxa)
                return falha(QStringLiteral("Produto Código: %1: situação tributária \"%2\" sem alíquota cadastrada. "
                                            "Arquivo Sintegra não gerado.")
                                 .arg(codigo)
                                 .arg(p.st.trimmed()));
            m_codigos.emplace(codigo, *taxa);
        }
        return true;
    }

    // The query returns a row per code, tax code and day in no set order, so the loop keeps the
    // best row seen so far for each code.
    bool leItens(const FonteDados& f, std::map<qint64, PrimeiroItem>& primeiros) {
        auto consulta = consultaPeriodo(f, QStringLiteral("SELECT i.Cod_Produto, i.ST, c.Data, MIN(i.Id_Item) FROM Tb_Cupom c JOIN Tb_ItemXCupom i "
                                 "ON i.Cod_Cupom = c.Cod_Cupom WHERE c.Data BETWEEN :ini AND :fim AND EXISTS (SELECT 1 "
                                 "FROM Tb_Z z WHERE z.Data_Mov = c.Data AND z.Serie_IF = c.S_Fiscal AND z.COO_Fin IS "
                                 "NOT NULL AND COALESCE(z.Serie_NFCe, '') = '') GROUP BY i.Cod_Produto, i.ST, c.Data"));
        if (!consulta)
            return false;
        QSqlQuery& q = *consulta;
        // Dates compared as the engine orders them (text in the local file); a missing item
        // number first in SQLite, last in PostgreSQL.
        const qint64 semNumero =
            f.ehServidor() ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        // The day belonging to the row now held for each code. It has to change together with
        // `primeiros`, or later rows would be compared with the wrong day.
        std::map<qint64, QVariant> datas;
        while (q.next()) {
            bool ok = false;
            const qint64 codigo = inteiroDe(q.value(0), &ok);
            if (!ok)
                continue;
            const QVariant data = q.value(2);
            const QVariant n = q.value(3);
            const qint64 item = n.isNull() ? semNumero : n.toLongLong();
            const auto it = primeiros.find(codigo);
            if (it != primeiros.end()) {
                // The earlier day wins, then the lower item number. With item 40 of day 3 held,
                // item 90 of day 2 replaces it, and item 95 of day 2 then does not.
                const QPartialOrdering c = QVariant::compare(data, datas[codigo]);
                if (c == QPartialOrdering::Greater || (c == QPartialOrdering::Equivalent && item >= it->second.item))
                    continue;
            }
            primeiros[codigo] = PrimeiroItem{0, item, q.value(1).toString()};
            datas[codigo] = data;
        }
        return !q.lastError().isValid() || falha(falhaBanco74(q.lastError().text()).mensagem);
    }

    // Writes all codes in one transaction, so a failed insert leaves none of them in the table.
    bool grava() {
        ErroBanco erro;
        QSqlDatabase db = Banco::conexao(PAF::FonteTb75(m_e.ctx), &erro);
        if (!db.isOpen())
            return falha(falhaBanco74(erro.descricao).mensagem);
        if (!db.transaction())
            return falha(falhaBanco74(db.lastError().text()).mensagem);
        QSqlQuery i(db);
        i.prepare(QStringLiteral("INSERT INTO Tb_75 (CODIGO, ST) VALUES (?, ?)"));
        for (const auto& [codigo, st] : m_codigos) {
            // Positional values: the order of these two calls has to follow the column list of the
            // INSERT.
            i.addBindValue(codigo);
            i.addBindValue(st);
            if (!i.exec()) {
                const QString m = i.lastError().text();
                db.rollback();
                return falha(falhaBanco74(m).mensagem);
            }
        }
        return db.commit() || falha(falhaBanco74(db.lastError().text()).mensagem);
    }

    // Walks Tb_75 in code order and runs one prepared product lookup for each row.
    ResultadoRegistros escreve() {
        ErroBanco erro;
        QSqlDatabase tb75 = Banco::conexao(PAF::FonteTb75(m_e.ctx), &erro);
        if (!tb75.isOpen())
            return falhaBanco74(erro.descricao);
        QSqlDatabase produtos = Banco::conexao(fonteProdutos(m_e), &erro);
        if (!produtos.isOpen())
            return falhaBanco74(erro.descricao);
        QSqlQuery linhas(tb75);
        linhas.setForwardOnly(true);
        if (!linhas.exec(QStringLiteral("SELECT CODIGO, ST FROM Tb_75 ORDER BY CODIGO")))
            return falhaBanco74(linhas.lastError().text());
        QSqlQuery p(produtos);
        p.setForwardOnly(true);
        p.prepare(QStringLiteral("SELECT %1 FROM PRODUTOS WHERE CODIGO = ?").arg(kColunasProduto));
        while (linhas.next()) {
            const qint64 codigo = linhas.value(0).toLongLong();
            p.addBindValue(codigo);
            if (!p.exec())
                return falhaBanco74(p.lastError().text());
            // A code used by the other records but absent from the product table stops the file,
            // since there would be no description or unit to write.
            if (!p.next())
                return ResultadoRegistros::falha(QStringLiteral("Produto Código: %1  Não Encontrado").arg(codigo));
            const ProdutoSintegra produto = produtoDe(p);
            // Releases the result before the next execution of the same query; the product's data
            // has been copied out by then.
            p.finish();
            // The rate is the one stored in Tb_75, not the ST that the product query also returns,
            // so the line follows the movement and not the product's present setting.
            if (!escreveRegistro75(m_e.arquivo, m_e.periodo.DataInicial, m_e.periodo.DataFinal, produto,
                                   linhas.value(1).toString()))
                return ResultadoRegistros::falha(m_e.arquivo.erro());
            m_e.contadores.mais(75);
        }
        if (linhas.lastError().isValid())
            return falhaBanco74(linhas.lastError().text());
        return ResultadoRegistros::sucesso();
    }

    ExecucaoSintegra& m_e;
    const EstadoGlobal& m_g;
    // Code to rate, holding the first rate found for each code.
    std::map<qint64, QString> m_codigos;
    QString m_erro;
};

} // namespace

ResultadoRegistros Registro75::escrever(ExecucaoSintegra& e) { return Escritor75(e).rodar(); }

} // namespace lumivo::Sintegra
