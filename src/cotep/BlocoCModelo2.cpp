// Block C, the hand-written consumer invoices of model 2: per valid invoice of the period its
// C350, its C370 items numbered 1 to n, then its C390 lines, one per (CST, CFOP, rate) of its
// items. Cancelled invoices (STATUS 1, their items Status 1) are not sales and are left out.
//
// Amounts carry their pattern's decimals ("#0.00", quantities "#0.000"); the layout's PIS and
// COFINS fields of C350 are "0,00", as nothing computes them. A C390 line at rate 0 (exempt, not
// taxed, substitution) has no ICMS base; COD_OBS is empty, as block 0 lists no observation (0460)
// for it to point at.
#include "cotep/BlocoCInterno.h"

#include "base/Banco.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "nfmodel2/FontesModelo2.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <vector>

namespace lumivo::Cotep::BlocoCInterno {

namespace {

using T = ArquivoFiscal::TipoCampo;

const LayoutDelimitado kC350{"C350",
                             {{"SER", T::Texto},
                              {"SUB_SER", T::Texto},
                              {"NUM_DOC", T::Contador},
                              {"DT_DOC", T::Data},
                              {"CNPJ_CPF", T::Texto},
                              {"VL_MERC", T::Dinheiro, 2},
                              {"VL_DOC", T::Dinheiro, 2},
                              {"VL_DESC", T::Dinheiro, 2},
                              {"VL_PIS", T::Dinheiro, 2},
                              {"VL_COFINS", T::Dinheiro, 2},
                              {"COD_CTA", T::Texto}}};

const LayoutDelimitado kC370{"C370",
                             {{"NUM_ITEM", T::Contador},
                              {"COD_ITEM", T::Texto},
                              {"QTD", T::Quantidade, 3},
                              {"UNID", T::Texto},
                              {"VL_ITEM", T::Dinheiro, 2},
                              {"VL_DESC", T::Dinheiro, 2}}};

const LayoutDelimitado kC390{"C390",
                             {{"CST_ICMS", T::Texto},
                              {"CFOP", T::Texto},
                              {"ALIQ_ICMS", T::Dinheiro, 2},
                              {"VL_OPR", T::Dinheiro, 2},
                              {"VL_BC_ICMS", T::Dinheiro, 2},
                              {"VL_ICMS", T::Dinheiro, 2},
                              {"VL_RED_BC", T::Dinheiro, 2},
                              {"COD_OBS", T::Texto}}};

// The item's CST from its rate and tax kind: a rate is taxed; at 0, I1 exempt, N1 not taxed,
// anything else substitution.
QString cstModelo2(qint64 aliquota, const QString& tpSt) {
    if (aliquota != 0)
        return QStringLiteral("000");
    if (tpSt == QLatin1String("I1"))
        return QStringLiteral("040");
    if (tpSt == QLatin1String("N1"))
        return QStringLiteral("041");
    return QStringLiteral("060");
}

bool falhaBanco(LinhasBlocoC& linhas, const QString& e) {
    return linhas.recusar(
        QStringLiteral("Erro ao ler as notas fiscais modelo 2: %1. Arquivo não gerado.").arg(e));
}

} // namespace

bool escreveModelo2(Contexto& ctx, LinhasBlocoC& linhas, const QDate& inicio, const QDate& fim,
                    const ArquivoFiscal::OrigemPeriodo& origem) {
    // C370 names the product's unit, the one 0190 lists, not the invoice item's copy of it.
    UnidadesProdutos unidades(fonteProdutos(ctx, origem));
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Sintegra::FonteNotasModelo2(origem), &e);
    if (!db.isOpen())
        return falhaBanco(linhas, e.descricao);
    {
        // The products' units are read before the invoices stream: one connection may hold one
        // open result.
        QSqlQuery c(db);
        c.setForwardOnly(true);
        if (!c.prepare(QStringLiteral("SELECT DISTINCT i.CODIGO FROM Tb_NF2 n JOIN Tb_NF2XItem i ON i.NF = n.NF AND "
                                      "i.Status = 0 WHERE n.DATA BETWEEN :ini AND :fim AND n.STATUS = 0")))
            return falhaBanco(linhas, c.lastError().text());
        c.bindValue(QStringLiteral(":ini"), inicio);
        c.bindValue(QStringLiteral(":fim"), fim);
        if (!c.exec())
            return falhaBanco(linhas, c.lastError().text());
        std::vector<QVariant> codigos;
        while (c.next())
            codigos.push_back(c.value(0));
        if (c.lastError().isValid() && c.lastError().type() != QSqlError::NoError)
            return falhaBanco(linhas, c.lastError().text());
        c.finish();
        for (const QVariant& codigo : codigos)
            if (!unidades.de(codigo, QString()))
                return falhaBanco(linhas, unidades.erro());
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT n.NF, n.DATA, n.Doc, n.TOTAL_NF, n.VALOR_NF, n.DESCONTO, i.ID, i.CODIGO, i.QD, "
            "i.UN, i.Valor_Total, i.ST, i.Tp_ST FROM Tb_NF2 n LEFT JOIN Tb_NF2XItem i ON i.NF = n.NF "
            "AND i.Status = 0 WHERE n.DATA BETWEEN :ini AND :fim AND n.STATUS = 0 "
            "ORDER BY n.NF, i.ID")))
        return falhaBanco(linhas, q.lastError().text());
    q.bindValue(QStringLiteral(":ini"), inicio);
    q.bindValue(QStringLiteral(":fim"), fim);
    if (!q.exec())
        return falhaBanco(linhas, q.lastError().text());
    const std::monostate vazio;
    const Dinheiro zero;
    bool tem = q.next();
    while (tem) {
        const QVariant nf = q.value(0);
        const QString documento = QStringLiteral("NF modelo 2 número %1").arg(texto(nf));
        const Dinheiro desconto = dinheiro(q.value(5));
        if (!linhas.escrever(kC350,
                             {QStringLiteral("D1"), QStringLiteral("2"), nf.toLongLong(), q.value(1).toDate(),
                              digitosEfd(texto(q.value(2))), dinheiroOuVazio(q.value(3)),
                              dinheiroOuVazio(q.value(4)), desconto.zero() ? Valor(vazio) : Valor(desconto),
                              zero, zero, vazio},
                             documento))
            return false;
        struct Grupo {
            Dinheiro operacao;
        };
        std::map<std::pair<QString, qint64>, Grupo> grupos;
        qint64 numeroItem = 0;
        while (tem && q.value(0) == nf) {
            if (!q.value(6).isNull()) {
                ++numeroItem;
                const QString doItem = QStringLiteral("%1, item %2").arg(documento).arg(numeroItem);
                std::optional<QString> codigo;
                if (!q.value(7).isNull() && !(codigo = zerosDe(q.value(7), 14)))
                    return linhas.recusar(
                        recusa("C370", "COD_ITEM", texto(q.value(7)), doItem, "não é um código de produto"));
                const Dinheiro valor = dinheiro(q.value(10));
                const auto unidade = unidades.de(q.value(7), texto(q.value(9)));
                if (!unidade)
                    return falhaBanco(linhas, unidades.erro());
                if (!linhas.escrever(kC370,
                                     {numeroItem, codigo ? Valor(*codigo) : Valor(vazio),
                                      decimal(q.value(8), 3), *unidade, valor, vazio},
                                     doItem))
                    return false;
                const qint64 aliquota = decimal(q.value(11), 2).arredondado(2);
                grupos[{cstModelo2(aliquota, texto(q.value(12))), aliquota}].operacao += valor;
            }
            tem = q.next();
        }
        for (const auto& [chave, g] : grupos) {
            const auto& [cst, aliquota] = chave;
            const Dinheiro base = aliquota != 0 ? g.operacao : Dinheiro();
            const Dinheiro icms =
                Dinheiro::arredondado(base.decimal() * Decimal::escalado(aliquota, 2).porDezElevado(2));
            if (!linhas.escrever(kC390,
                                 {cst, QStringLiteral("5102"), Decimal::escalado(aliquota, 2), g.operacao,
                                  base, icms, vazio, vazio},
                                 documento))
                return false;
        }
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
        return falhaBanco(linhas, q.lastError().text());
    return true;
}

} // namespace lumivo::Cotep::BlocoCInterno
