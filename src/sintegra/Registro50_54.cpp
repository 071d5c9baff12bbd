/*
 * Writes the type 50 and type 54 records of a month from the purchase invoices and their items.
 * LeitorNotas streams one joined query and cadaNota hands each complete Nota to the writer's
 * lambda, so both record types see the same invoices in the same order. Registro50 groups the
 * items by CFOP and rate through linhasRegistro50 and checks the result against the invoice total,
 * while Registro54 lists the items one by one and adds a line for freight. The first failure, in
 * reading or in writing, ends the pass and comes back as a failed ResultadoRegistros.
 */
#include "sintegra/Registro50_54.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/NumeroBrasil.h"
#include "base/Variaveis_Globais.h"
#include "purchases/NotaEntrada.h"
#include "sintegra/LeiauteSintegra.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <map>

namespace lumivo::Sintegra {

using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::Preenchimento;
using ArquivoFiscal::TipoCampo;
using ArquivoFiscal::Valor;
using ArquivoFiscal::inteiroDe;
using ArquivoFiscal::semPontuacao;

namespace {

using T = ArquivoFiscal::TipoCampo;
constexpr auto X5 = Preenchimento::BrancosDireita;
constexpr auto N5 = Preenchimento::ZerosEsquerda;

const QString kCancelada = QStringLiteral("CANCELADA");
const QString kSaidaCupom = QStringLiteral("SAÍDA COM CUPOM FISCAL");

// Reads the column at two decimals into whole cents, so the sums and comparisons below are exact.
Dinheiro dinheiro(const QVariant& v) { return Dinheiro::centavos(Exato::doBanco(v, 2)); }

// ST_Compra in whole percent (17, 17.00, 7.5) as four digits with two implied decimals.
std::optional<QString> aliquotaCompra(const QVariant& v) {
    // A blank rate counts as zero, not as an error; only a rate that is out of range stops the
    // file.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QStringLiteral("0000");
    const qint64 c = Exato::doBanco(v, 2);
    // The value is in hundredths here: 17 is 1700 and 7.5 is 750, padded to "0750". Anything above
    // 9999 would not fit the four digits.
    if (c < 0 || c > 9999)
        return std::nullopt;
    return QString::number(c).rightJustified(4, u'0');
}

// A numeric field from a stored text: its digits, or zeros when it has none.
Valor digitos50(const QString& texto) {
    if (texto.isEmpty())
        return std::monostate{};
    return texto;
}

// Tb_Entrada.Modelo as the purchase window stores it ("1", "NF-e") as the layout's model code.
qint64 modeloNota(const QString& modelo) {
    // "NF-e" in any letter case gives 55 and a positive number stays as it is; a blank, zero or
    // other text falls back to 1.
    const QString m = modelo.trimmed();
    if (m.compare(QLatin1String("NF-e"), Qt::CaseInsensitive) == 0)
        return 55;
    bool ok = false;
    const qint64 n = m.toLongLong(&ok);
    return ok && n > 0 ? n : 1;
}

// A code that reads as an integer is written back as plain digits, any other keeps its trimmed
// text, so a code does not change with the column's type.
QString codigoTexto(const QVariant& v) {
    bool ok = false;
    const qint64 n = inteiroDe(v, &ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

// One invoice with its items, read from one ordered query of the month.
struct Item {
    QString codigo, cfop, aliquota, cst;
    Decimal quantidade;
    Dinheiro total, desconto, base, icms, baseSt, icmsSt, ipi;
};

struct Nota {
    // Kept whole so that error messages name the full number; numero() cuts it for the records,
    // 123456789 to 456789.
    qint64 nf = 0;
    QString cnpj, ie, uf, cfop, status, tipo;
    QDate data;    // issue
    QDate entrada; // receipt
    qint64 modelo = 1;
    QString serie;
    bool proprio = false;
    Dinheiro valorSt, frete; // Tb_Entrada.IF holds the invoice's ICMS-ST value
    Dinheiro ipi, outras, seguro, desconto;
    std::vector<Item> itens;

    // The date the invoice is booked on: its receipt for an entry, its issue otherwise.
    QDate dataLivro() const {
        // Has to follow the same rule as SqlDataLivroCompra, which selects the month: if the two
        // drift apart, a record can carry a date outside the period. An entry without a valid
        // receipt date falls back to its issue date.
        return tipo.trimmed() == TipoNotaEntrada::Entrada && entrada.isValid() ? entrada : data;
    }
    // What the invoice charges, as the purchase window totals it.
    Dinheiro total() const {
        // The items go in at their gross totals; an item's own discount is not taken off here,
        // only the invoice's desconto is passed on.
        Dinheiro produtos;
        for (const Item& i : itens)
            produtos += i.total;
        return ParcelasNotaEntrada{produtos, ipi, valorSt, frete, outras, seguro, desconto}.total();
    }

    // The layout keeps the number's last 6 digits (NF-e numbers have 9).
    qint64 numero() const { return nf % 1000000; }

    // The status is compared without regard to letter case, the type in saidaCupom() exactly.
    bool cancelada() const { return status.trimmed().compare(kCancelada, Qt::CaseInsensitive) == 0; }
    bool saidaCupom() const { return tipo.trimmed() == kSaidaCupom; }
};

// Streams the month's invoices in (NF, CNPJ) order, each with its own items (same NF and CNPJ).
class LeitorNotas {
public:
    LeitorNotas(const FonteDados& fonte, const PeriodoSintegra& periodo) : m_fonte(fonte), m_periodo(periodo) {}

    // Must run before proxima(): it leaves the query on the first row, and until then m_tem is
    // false and proxima() reports the end at once.
    bool abrir() {
        ErroBanco erro;
        QSqlDatabase db = Banco::conexao(m_fonte, &erro);
        if (!db.isOpen())
            return falha(erro.descricao);
        m_q = QSqlQuery(db);
        // The reader only moves on with next(), so the driver need not keep rows already passed.
        m_q.setForwardOnly(true);
        // The LEFT JOIN keeps invoices without items, which come as one row with a null ID_Item.
        // The ORDER BY puts the rows of one NF and CNPJ together, and proxima() depends on that to
        // build an invoice. It also reads the columns by position, so a new column belongs at the
        // end of the list, after index 30.
        m_q.prepare(QStringLiteral(
                        "SELECT e.NF, e.CNPJ, e.IE, e.Data, e.UF, e.CFOP, e.Emitente, e.Status, e.Tipo, e.IF AS Valor_ST, "
                        "e.Frete, i.ID_Item, i.Codigo, i.QD, i.Valor_Total, i.ST_Compra, i.CFOP AS CFOP_Item, "
                        "i.B_Calc_ICMS, i.Valor_ICMS, i.B_Calc_ICMS_ST, i.Valor_IPI, i.VL_Desconto, e.Modelo, e.Serie, "
                        "e.Data_Entrada, e.IPI, e.Outras_Desp, e.Valor_Seguro, e.Desconto, i.CST, i.Valor_ICMS_ST "
                        "FROM Tb_Entrada e LEFT JOIN Tb_EntradaXItem i ON i.NF = e.NF AND i.CNPJ = e.CNPJ WHERE ") +
                    SqlDataLivroCompra(QStringLiteral("e")) +
                    QStringLiteral(" BETWEEN :ini AND :fim ORDER BY e.NF, e.CNPJ, e.ID_Entrada, i.N_Item, i.ID_Item"));
        m_q.bindValue(QStringLiteral(":ini"), m_periodo.DataInicial);
        m_q.bindValue(QStringLiteral(":fim"), m_periodo.DataFinal);
        if (!m_q.exec())
            return falha(m_q.lastError().text());
        // next() gives false both for an empty month and for a failure, and lastError() tells them
        // apart: an empty month opens successfully and simply yields no invoice.
        m_tem = m_q.next();
        return !m_q.lastError().isValid() || falha(m_q.lastError().text());
    }

    // The next invoice; false at the end or on a failure (erro() then set).
    bool proxima(Nota& n) {
        if (!m_tem)
            return false;
        // The caller reuses one Nota, so it is reset first; otherwise the previous invoice's items
        // would stay in the list.
        n = Nota{};
        n.nf = m_q.value(0).toLongLong();
        n.cnpj = soDigitos(m_q.value(1).toString());
        n.ie = semPontuacao(m_q.value(2).toString());
        n.data = m_q.value(3).toDate();
        n.uf = m_q.value(4).toString().trimmed();
        n.cfop = soDigitos(m_q.value(5).toString());
        n.proprio = m_q.value(6).toString().trimmed() == QLatin1String("PROPRIO");
        n.status = m_q.value(7).toString();
        n.tipo = m_q.value(8).toString();
        n.valorSt = dinheiro(m_q.value(9));
        n.frete = dinheiro(m_q.value(10));
        n.modelo = modeloNota(m_q.value(22).toString());
        n.serie = m_q.value(23).toString().trimmed();
        n.entrada = m_q.value(24).toDate();
        n.ipi = dinheiro(m_q.value(25));
        n.outras = dinheiro(m_q.value(26));
        n.seguro = dinheiro(m_q.value(27));
        n.desconto = dinheiro(m_q.value(28));
        // The key is the stored NF and CNPJ, not the cleaned digits, and is copied before the loop
        // moves the query to other rows.
        const QVariant chaveNf = m_q.value(0);
        const QString chaveCnpj = m_q.value(1).toString();
        // Reads one row ahead: the loop stops on the first row of the next invoice and leaves it
        // current for the next call.
        while (m_tem && m_q.value(0) == chaveNf && m_q.value(1).toString() == chaveCnpj) {
            // A null ID_Item is the joined row of an invoice without items; itens then stays empty
            // and the writers decide what that means.
            if (!m_q.value(11).isNull()) {
                Item i;
                i.codigo = codigoTexto(m_q.value(12));
                // Quantities are read and scaled with three decimals, the amounts with two.
                i.quantidade = Decimal::escalado(Exato::doBanco(m_q.value(13), 3), 3);
                i.total = dinheiro(m_q.value(14));
                const auto a = aliquotaCompra(m_q.value(15));
                // The text is already complete and contains "Arquivo Sintegra", the words by which
                // falhaLeitura() knows not to wrap it again.
                if (!a) {
                    m_erro = QStringLiteral("NF %1 do CNPJ %2: alíquota \"%3\" inválida no item %4. Arquivo Sintegra "
                                            "não gerado.")
                                 .arg(n.nf)
                                 .arg(n.cnpj, m_q.value(15).toString(), i.codigo);
                    // Ends the stream, so a further call returns false instead of going on in the
                    // middle of this invoice.
                    m_tem = false;
                    return false;
                }
                i.aliquota = *a;
                const QString cfop = soDigitos(m_q.value(16).toString());
                // An item without a CFOP of its own takes the invoice's.
                i.cfop = cfop.isEmpty() ? n.cfop : cfop;
                i.base = dinheiro(m_q.value(17));
                i.icms = dinheiro(m_q.value(18));
                i.baseSt = dinheiro(m_q.value(19));
                i.ipi = dinheiro(m_q.value(20));
                i.desconto = dinheiro(m_q.value(21));
                i.cst = m_q.value(29).toString().trimmed();
                i.icmsSt = dinheiro(m_q.value(30));
                n.itens.push_back(std::move(i));
            }
            m_tem = m_q.next();
        }
        // The loop also ends when next() fails. Without this check an invoice cut off halfway
        // would be handed on as complete, with items missing.
        if (m_q.lastError().isValid()) {
            m_erro = m_q.lastError().text();
            return false;
        }
        return true;
    }

    const QString& erro() const { return m_erro; }

private:
    bool falha(const QString& e) {
        m_erro = e;
        return false;
    }
    FonteDados m_fonte;
    // Held by reference, so the period must outlive the reader; cadaNota() passes the one of the
    // running execution.
    const PeriodoSintegra& m_periodo;
    QSqlQuery m_q;
    bool m_tem = false;
    QString m_erro;
};

QString semItens(const Nota& n) { return QStringLiteral("Erro! Não existe Produtos Cadastrados para a NF: %1").arg(n.nf); }

// A message that already contains "Arquivo Sintegra" passes unchanged; a database error text gets
// the sentence around it that says what was being read.
ResultadoRegistros falhaLeitura(const QString& e) {
    return ResultadoRegistros::falha(
        e.contains(QLatin1String("Arquivo Sintegra")) ? e
                                                      : QStringLiteral("Erro ao ler as notas de entrada: %1. Arquivo Sintegra "
                                                                       "não gerado.")
                                                            .arg(e));
}

// Runs f on each invoice in turn and stops at the first result that is not ok. f gets a reference
// to an object that the next read overwrites, so it must not keep it.
template <typename F>
ResultadoRegistros cadaNota(ExecucaoSintegra& e, F&& f) {
    LeitorNotas r(FonteCompras(e.ctx), e.periodo);
    if (!r.abrir())
        return falhaLeitura(r.erro());
    Nota n;
    while (r.proxima(n))
        if (const ResultadoRegistros res = f(n); !res.ok)
            return res;
    // proxima() returns false at the end and on failure alike; skipping this test would turn a
    // broken read into a short file reported as a success.
    if (!r.erro().isEmpty())
        return falhaLeitura(r.erro());
    return ResultadoRegistros::sucesso();
}

} // namespace

// The booking date as an SQL expression over the table alias given in tabela: the receipt date for
// an entry, or the issue date when the receipt is null, and the issue date for the other types.
QString SqlDataLivroCompra(const QString& tabela) {
    return QStringLiteral("(CASE WHEN %1.Tipo = '%2' THEN COALESCE(%1.Data_Entrada, %1.Data) ELSE %1.Data END)")
        .arg(tabela, TipoNotaEntrada::Entrada);
}

// Works in two passes: each item is added to the line of its CFOP and rate, then the difference
// between totalNota and those lines is spread over them in whole cents. The map sorts by CFOP and
// then rate, so "last line" below means last in key order, not the line of the last item.
std::map<std::pair<QString, QString>, ValoresRegistro50> linhasRegistro50(const std::vector<ItemRegistro50>& itens,
                                                                          Dinheiro totalNota) {
    std::map<std::pair<QString, QString>, ValoresRegistro50> linhas;
    std::map<std::pair<QString, QString>, Dinheiro> produtos;
    Dinheiro somaLinhas, somaProdutos;
    for (const ItemRegistro50& i : itens) {
        const auto chave = std::pair{i.cfop, i.aliquota};
        // Creates the line on the first item with this key; later items with the same CFOP and
        // rate add to it.
        ValoresRegistro50& v = linhas[chave];
        // The goods (less the item's own discount) outside the ICMS base: exempt or untaxed (and
        // the part a reduced base leaves out) as "isenta", anything else as "outras"; the taxes
        // added on top (ICMS-ST, IPI) confer no credit here: "outras" of the item's own line.
        const QString cst = i.cst.right(2);
        const bool isenta = cst == QLatin1String("30") || cst == QLatin1String("40") || cst == QLatin1String("41") ||
                            cst == QLatin1String("20") || cst == QLatin1String("70");
        // Goods of 100.00 with a discount of 10.00 and a base of 60.00 leave 30.00 outside the
        // base: "isenta" with CST 20, "outras" with CST 00.
        const Dinheiro mercadoria = i.total - i.desconto;
        (isenta ? v.isenta : v.outras) += mercadoria - i.base;
        v.outras += i.icmsSt + i.ipi;
        v.base += i.base;
        v.icms += i.icms;
        // Keeps total equal to base + isenta + outras on the line. Both ways of spreading below
        // change total by the same amount as those fields, so the equality lasts to the end.
        v.total += mercadoria + i.icmsSt + i.ipi;
        produtos[chave] += mercadoria;
        somaLinhas += mercadoria + i.icmsSt + i.ipi;
        somaProdutos += mercadoria;
    }
    // What the invoice charges besides its items (freight, insurance, other costs, less a
    // discount the items do not carry) is spread over the lines by their goods, the last line taking the cents left,
    // so the lines add up to the invoice total. A line of exempt goods only takes it as exempt.
    const qint64 resto = (totalNota - somaLinhas).emCentavos();
    if (resto < 0) {
        // Less than the items (a discount on the invoice, a header short of the items' taxes):
        // taken from what each line has outside its base, by that amount, so no field goes
        // negative and the bases and ICMS stay the items'; the cents left on the last lines.
        std::map<std::pair<QString, QString>, qint64> tirado;
        // Sum of what the lines hold outside their bases, the most that can be taken away.
        qint64 fora = 0;
        for (const auto& [chave, v] : linhas)
            fora += (v.isenta + v.outras).emCentavos();
        // Capped, so the bases are never touched. When the cap applies, the lines still add up to
        // more than totalNota, and Registro50::escrever finds that by comparing the sums.
        const qint64 falta = std::min(-resto, fora);
        qint64 dado = 0;
        for (const auto& [chave, v] : linhas) {
            // Division rounds down: 100 cents over lines holding 50, 101 and 149 gives 16, 33 and
            // 49, which leaves 2. The 128-bit product keeps cents times cents from overflowing,
            // and the test for zero avoids dividing by it.
            const qint64 parte = fora == 0 ? 0
                                           : static_cast<qint64>(static_cast<__int128>(falta) *
                                                                 (v.isenta + v.outras).emCentavos() / fora);
            tirado[chave] = parte;
            dado += parte;
        }
        // Hands out the cents left from the last line backwards, each line giving no more than it
        // still holds; in the example the last one goes from 49 to 51.
        for (auto it = linhas.rbegin(); it != linhas.rend() && dado < falta; ++it) {
            const qint64 mais =
                std::min(falta - dado, (it->second.isenta + it->second.outras).emCentavos() - tirado[it->first]);
            tirado[it->first] += mais;
            dado += mais;
        }
        for (auto& [chave, v] : linhas) {
            const Dinheiro parte = Dinheiro::centavos(tirado[chave]);
            // Takes from "outras" first and only the remainder from "isenta": a share of 50 with
            // 30 in "outras" and 40 in "isenta" leaves 0 and 20.
            const Dinheiro deOutras = std::min(parte, v.outras);
            v.outras -= deOutras;
            v.isenta -= parte - deOutras;
            v.total -= parte;
        }
        return linhas;
    }
    // Also reached when the difference is zero, and then adds nothing.
    qint64 dado = 0;
    size_t n = 0;
    for (auto& [chave, v] : linhas) {
        ++n;
        // The last line keeps this value, which is whatever the others did not take. With 2000
        // cents over goods of 30.00 and 60.00, the first line gets 666 and the last 1334.
        qint64 parte = resto - dado;
        // Lines before the last take a share by their goods. If the goods add up to zero they take
        // nothing, and the whole difference falls on the last line.
        if (n < linhas.size())
            parte = somaProdutos.emCentavos() == 0
                        ? 0
                        : static_cast<qint64>(static_cast<__int128>(resto) * produtos[chave].emCentavos() /
                                              somaProdutos.emCentavos());
        dado += parte;
        // Judged by the amounts, not the CST: a fully taxed line has both fields at zero and takes
        // its share in "outras".
        const bool soIsenta = v.outras == Dinheiro() && v.isenta > Dinheiro();
        (soIsenta ? v.isenta : v.outras) += Dinheiro::centavos(parte);
        v.total += Dinheiro::centavos(parte);
    }
    return linhas;
}

// Each entry gives a start position and a length, and the fields follow one another without gaps
// up to position 126. Registro50::escrever passes its values in this same order, so a field added
// or moved here must change there too.
const LayoutRegistro kRegistro50{"50",
                                 kComprimentoSintegra,
                                 {{"tipo", 1, 2, T::Texto, X5},
                                  {"CNPJ", 3, 14, T::Contador, N5},
                                  {"inscrição estadual", 17, 14, T::Texto, X5},
                                  {"data de emissão ou recebimento", 31, 8, T::Data, N5},
                                  {"unidade da federação", 39, 2, T::Texto, X5},
                                  {"modelo", 41, 2, T::Contador, N5},
                                  {"série", 43, 3, T::Texto, X5},
                                  {"número", 46, 6, T::Contador, N5},
                                  {"CFOP", 52, 4, T::Contador, N5},
                                  {"emitente", 56, 1, T::Texto, X5},
                                  {"valor total", 57, 13, T::Dinheiro, N5},
                                  {"base de cálculo do ICMS", 70, 13, T::Dinheiro, N5},
                                  {"valor do ICMS", 83, 13, T::Dinheiro, N5},
                                  {"isenta ou não tributada", 96, 13, T::Dinheiro, N5},
                                  {"outras", 109, 13, T::Dinheiro, N5},
                                  {"alíquota", 122, 4, T::Contador, N5},
                                  {"situação", 126, 1, T::Texto, X5}}};

// The amounts are 12 wide here against 13 in record 50. As there, the order of the fields is the
// order of the values in both calls of Registro54::escrever.
const LayoutRegistro kRegistro54{"54",
                                 kComprimentoSintegra,
                                 {{"tipo", 1, 2, T::Texto, X5},
                                  {"CNPJ", 3, 14, T::Contador, N5},
                                  {"modelo", 17, 2, T::Contador, N5},
                                  {"série", 19, 3, T::Texto, X5},
                                  {"número", 22, 6, T::Contador, N5},
                                  {"CFOP", 28, 4, T::Contador, N5},
                                  {"CST", 32, 3, T::Contador, N5},
                                  {"número do item", 35, 3, T::Contador, N5},
                                  {"código do produto", 38, 14, T::Texto, X5},
                                  {"quantidade", 52, 11, T::Quantidade, N5},
                                  {"valor do produto", 63, 12, T::Dinheiro, N5},
                                  {"desconto ou despesa acessória", 75, 12, T::Dinheiro, N5},
                                  {"base de cálculo do ICMS", 87, 12, T::Dinheiro, N5},
                                  {"base de cálculo do ICMS ST", 99, 12, T::Dinheiro, N5},
                                  {"valor do IPI", 111, 12, T::Dinheiro, N5},
                                  {"alíquota do ICMS", 123, 4, T::Contador, N5}}};

// The reader opens this source itself, so what Form2.BD points at plays no part: the data folder
// in network mode, the local source otherwise.
FonteDados FonteCompras(const Contexto& ctx) {
    return ctx.g->ModoRede ? Funcoes_Genericas::FontePastaDados(ctx) : Funcoes_Genericas::FonteLocal(ctx);
}

ResultadoRegistros Registro50::escrever(ExecucaoSintegra& e) {
    e.mostraProgresso(QStringLiteral("Registro 50"));
    return cadaNota(e, [&](const Nota& n) -> ResultadoRegistros {
        // Writes one line and counts it only once the writer has accepted it, so the counter does
        // not run ahead of the file. On false the reason is in e.arquivo.erro().
        const auto linha = [&](const QString& cfop, const ValoresRegistro50& v, const QString& aliquota,
                               const char* situacao) {
            if (!e.arquivo.escrever(kRegistro50, {QStringLiteral("50"), digitos50(n.cnpj), n.ie, n.dataLivro(), n.uf,
                                                  n.modelo, n.serie, n.numero(), digitos50(cfop),
                                                  n.proprio ? QStringLiteral("P") : QStringLiteral("T"), v.total,
                                                  v.base, v.icms, v.isenta, v.outras, aliquota,
                                                  QString::fromLatin1(situacao)}))
                return false;
            e.contadores.mais(50);
            return true;
        };
        // Tested before the receipt type and before the items: a cancelled invoice gets its single
        // "S" line with zero amounts even if it has no items or was covered by a receipt.
        if (n.cancelada()) {
            if (!linha(n.cfop, {}, QStringLiteral("0000"), "S"))
                return ResultadoRegistros::falha(e.arquivo.erro());
            return ResultadoRegistros::sucesso();
        }
        // Covered by the receipts of 60: listed, with no amount of its own.
        if (n.saidaCupom()) {
            if (!linha(n.cfop, {}, QStringLiteral("0000"), "N"))
                return ResultadoRegistros::falha(e.arquivo.erro());
            return ResultadoRegistros::sucesso();
        }
        if (n.itens.empty())
            return ResultadoRegistros::falha(semItens(n));
        std::vector<ItemRegistro50> itens;
        itens.reserve(n.itens.size());
        // Filled by position, and the last six members are all amounts, so two swapped values
        // would compile and give wrong lines.
        for (const Item& i : n.itens)
            itens.push_back({i.cfop, i.aliquota, i.cst, i.total, i.desconto, i.base, i.icms, i.icmsSt, i.ipi});
        const auto linhas = linhasRegistro50(itens, n.total());
        Dinheiro soma;
        for (const auto& [chave, v] : linhas)
            soma += v.total;
        // The sums differ when the invoice total is below what the bases allow: an item with a
        // base of 90.00 in an invoice of 80.00 has nothing outside its base to give up, so the
        // lines stay at 90.00. The check comes before the first line, so none of this invoice is
        // written.
        if (soma != n.total())
            return ResultadoRegistros::falha(
                QStringLiteral("NF %1 do CNPJ %2: o total da nota (%3) é menor que as bases de cálculo dos itens. "
                               "Arquivo Sintegra não gerado.")
                    .arg(n.nf)
                    .arg(n.cnpj, textoBrasil(n.total())));
        for (const auto& [chave, v] : linhas)
            if (!linha(chave.first, v, chave.second, "N"))
                return ResultadoRegistros::falha(e.arquivo.erro());
        return ResultadoRegistros::sucesso();
    });
}

// Writes nothing for an invoice covered by a fiscal receipt. For the others each item gives one
// line, followed by the freight line if there is freight.
ResultadoRegistros Registro54::escrever(ExecucaoSintegra& e) {
    e.mostraProgresso(QStringLiteral("Registro 54"));
    return cadaNota(e, [&](const Nota& n) -> ResultadoRegistros {
        if (n.saidaCupom())
            return ResultadoRegistros::sucesso();
        // Having no items is an error unless the invoice is cancelled, in which case there is
        // simply nothing to list.
        if (n.itens.empty()) {
            if (n.cancelada())
                return ResultadoRegistros::sucesso();
            return ResultadoRegistros::falha(semItens(n));
        }
        // Counts from 1 again in each invoice, in the query's item order; the stored N_Item sets
        // the order but is not the number written.
        qint64 numero = 0;
        for (const Item& i : n.itens) {
            // The product value is the gross total with the discount in its own field, whereas
            // record 50 nets the two.
            if (!e.arquivo.escrever(kRegistro54, {QStringLiteral("54"), digitos50(n.cnpj), n.modelo, n.serie, n.numero(),
                                                  digitos50(i.cfop),
                                                  std::monostate{}, ++numero, i.codigo, i.quantidade, i.total,
                                                  i.desconto, i.base, i.baseSt, i.ipi, i.aliquota}))
                return ResultadoRegistros::falha(e.arquivo.erro());
            e.contadores.mais(54);
        }
        // Freight belongs to the whole invoice, so it gets one line with item number 991 and the
        // invoice's own CFOP. Its amount goes in the discount or expense field and the product
        // code stays blank; without freight there is no such line.
        if (n.frete > Dinheiro()) {
            if (!e.arquivo.escrever(kRegistro54, {QStringLiteral("54"), digitos50(n.cnpj), n.modelo, n.serie, n.numero(),
                                                  digitos50(n.cfop),
                                                  std::monostate{}, qint64{991}, QString(), std::monostate{},
                                                  std::monostate{}, n.frete, std::monostate{}, std::monostate{},
                                                  std::monostate{}, std::monostate{}}))
                return ResultadoRegistros::falha(e.arquivo.erro());
            e.contadores.mais(54);
        }
        return ResultadoRegistros::sucesso();
    });
}

} // namespace lumivo::Sintegra
