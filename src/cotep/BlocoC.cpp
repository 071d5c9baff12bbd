/*
 * Frames block C and supplies the value helpers its register writers share. escreveBlocoC runs
 * purchases, model-2 invoices and fiscal devices in that order through one LinhasBlocoC, which
 * holds the opened state and emits C001 before the first register, then closes with C990. Any step
 * returning false stops the chain, so C990 is written only after all three succeed. The helpers
 * turn database variants into layout values, and UnidadesProdutos looks up product units on demand
 * and remembers them.
 */
#include "cotep/BlocoC.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Variaveis_Globais.h"
#include "cotep/BlocoCInterno.h"
#include "cotep/EscritaEfd.h"
#include "fiscalmenu/LeituraPeriodo.h"

#include <QSqlError>

namespace lumivo::Cotep {

namespace BlocoCInterno {

namespace {
const LayoutDelimitado kC001{"C001", {{"IND_MOV", ArquivoFiscal::TipoCampo::Texto}}};
const LayoutDelimitado kC990{"C990", {{"QTD_LIN_C", ArquivoFiscal::TipoCampo::Contador}}};
} // namespace

bool LinhasBlocoC::escrever(const LayoutDelimitado& layout, const std::vector<Valor>& valores,
                            const QString& documento) {
    // C001 waits for the first real register because its IND_MOV depends on whether one exists:
    // "0" here, "1" when fechar finds the block still unopened.
    if (!m_abriu) {
        m_abriu = true;
        if (!m_efd.escrever(kC001, {QStringLiteral("0")}))
            return false;
    }
    if (m_efd.escrever(layout, valores))
        return true;
    // The writer's message names register, field and value; the document completes it. The
    // writer has given the file up already: the message is only made whole here.
    return m_efd.recusar(QStringLiteral("%1 %2. Arquivo não gerado.").arg(m_efd.erro(), documento));
}

bool LinhasBlocoC::fechar() {
    if (!m_abriu) {
        m_abriu = true;
        if (!m_efd.escrever(kC001, {QStringLiteral("1")}))
            return false;
    }
    // The + 1 counts the C990 line itself, which is not yet written: an empty block has only C001,
    // so 1 + 1 gives "|C990|2|".
    return m_efd.escrever(kC990, {m_efd.linhasDoBloco('C') + 1});
}

QString texto(const QVariant& v) {
    return v.isNull() ? QString() : textoEfd(v.toString()).trimmed();
}

Dinheiro dinheiro(const QVariant& v) {
    return Dinheiro::centavos(v.isNull() ? 0 : Exato::doBanco(v, 2));
}

// Unlike dinheiro, keeps Null as an empty field instead of "0,00".
Valor dinheiroOuVazio(const QVariant& v) {
    if (v.isNull())
        return std::monostate{};
    return dinheiro(v);
}

Decimal decimal(const QVariant& v, int casas) {
    return Decimal::escalado(v.isNull() ? 0 : Exato::doBanco(v, casas), casas);
}

// Refuses a number that does not fit rather than cutting it: with largura 3, 7 gives "007" while
// 1234 and -1 give nullopt.
std::optional<QString> zeros(qint64 numero, int largura) {
    if (numero < 0)
        return std::nullopt;
    QString s = QString::number(numero);
    if (s.size() > largura)
        return std::nullopt;
    return s.rightJustified(largura, u'0');
}

std::optional<QString> zerosDe(const QVariant& v, int largura) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = ArquivoFiscal::inteiroDe(v, &ok);
    if (!ok)
        return std::nullopt;
    return zeros(n, largura);
}

FonteDados fonteProdutos(const Contexto& ctx, const ArquivoFiscal::OrigemPeriodo& origem) {
    if (ctx.g->ModoRede && origem.servidor)
        return *origem.servidor;
    return Funcoes_Genericas::FonteLocal(ctx);
}

// An empty result means a database failure, explained by erro(). An unreadable code or a product
// without a row yields padrao instead.
std::optional<QString> UnidadesProdutos::de(const QVariant& codigo, const QString& padrao) {
    bool ok = false;
    const qint64 c = ArquivoFiscal::inteiroDe(codigo, &ok);
    if (!ok)
        return padrao;
    if (const auto it = m_unidades.constFind(c); it != m_unidades.cend())
        return it->value_or(padrao);
    if (!m_preparado) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(m_produtos, &e);
        if (!db.isOpen()) {
            m_erro = e.descricao;
            return std::nullopt;
        }
        m_produto = QSqlQuery(db);
        m_produto.setForwardOnly(true);
        if (!m_produto.prepare(QStringLiteral("SELECT UN FROM PRODUTOS WHERE CODIGO = :c"))) {
            m_erro = m_produto.lastError().text();
            return std::nullopt;
        }
        // Set only once the prepare succeeds, so a failed attempt is tried again on the next call.
        m_preparado = true;
    }
    m_produto.bindValue(QStringLiteral(":c"), c);
    if (!m_produto.exec()) {
        m_erro = m_produto.lastError().text();
        return std::nullopt;
    }
    const std::optional<QString> un = m_produto.next() ? std::optional(texto(m_produto.value(0))) : std::nullopt;
    // Releases the result so the same prepared query can run for the next code.
    m_produto.finish();
    // A missing product is stored as nullopt, not as padrao, so a later call may pass a different
    // default.
    m_unidades.insert(c, un);
    return un.value_or(padrao);
}

QString recusa(const char* registro, const char* campo, const QString& valor, const QString& documento,
               const char* motivo) {
    // All five values go in one arg call, so a "%1" inside valor is not substituted again.
    return QStringLiteral("Registro %1, campo %2: valor \"%3\" %4. %5. Arquivo não gerado.")
        .arg(QLatin1String(registro), QLatin1String(campo), valor, QString::fromUtf8(motivo), documento);
}

} // namespace BlocoCInterno

bool escreveBlocoC(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim,
                   const ArquivoFiscal::OrigemPeriodo& origem) {
    BlocoCInterno::LinhasBlocoC linhas(efd);
    return BlocoCInterno::escreveCompras(ctx, linhas, inicio, fim, origem) &&
           BlocoCInterno::escreveModelo2(ctx, linhas, inicio, fim, origem) &&
           BlocoCInterno::escreveEcf(ctx, linhas, inicio, fim, origem) && linhas.fechar();
}

bool escreveBlocoC(Contexto& ctx, EscritaEfd& efd, const QDate& inicio, const QDate& fim) {
    const ArquivoFiscal::ResultadoOrigem o = ArquivoFiscal::origemPeriodo(ctx);
    if (!o.origem)
        return efd.recusar(o.erro);
    return escreveBlocoC(ctx, efd, inicio, fim, *o.origem);
}

} // namespace lumivo::Cotep
