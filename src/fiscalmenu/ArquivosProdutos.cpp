#include "fiscalmenu/ArquivosProdutos.h"

#include "base/AbreArquivo.h"
#include "base/Contexto.h"
#include "base/Emitente.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace lumivo::PAF {

using namespace ArquivoFiscal;

namespace LayoutProdutos {

namespace {
constexpr auto T = TipoCampo::Texto;
constexpr auto C = TipoCampo::Contador;
constexpr auto D = TipoCampo::Dinheiro; // x100: money and the stock's hundredths alike
constexpr auto Dt = TipoCampo::Data;
constexpr auto B = Preenchimento::BrancosDireita;
constexpr auto Z = Preenchimento::ZerosEsquerda;
} // namespace

const LayoutRegistro E1{"E1", 94,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"IE", 17, 14, T, B},
                         {"brancos", 31, 14, T, B},
                         {"razao social", 45, 50, T, B}}};
const LayoutRegistro E2{"E2", 103,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"codigo", 17, 14, C, Z},
                         {"descricao", 31, 50, T, B},
                         {"unidade", 81, 6, T, B},
                         {"quantidade", 87, 9, D, Z},
                         {"data", 96, 8, Dt, Z}}};
const LayoutRegistro E9{"E9", 36,
                        {{"tipo", 1, 2, T, B}, {"CNPJ", 3, 14, C, Z}, {"IE", 17, 14, T, B}, {"total", 31, 6, C, Z}}};
const LayoutRegistro P1{"P1", 94,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"IE", 17, 14, T, B},
                         {"brancos", 31, 14, T, B},
                         {"razao social", 45, 50, T, B}}};
const LayoutRegistro P2{"P2", 105,
                        {{"tipo", 1, 2, T, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"codigo", 17, 14, C, Z},
                         {"descricao", 31, 50, T, B},
                         {"unidade", 81, 6, T, B},
                         {"IAT", 87, 1, T, B},
                         {"IPPT", 88, 1, T, B},
                         {"situacao tributaria", 89, 1, T, B},
                         {"aliquota", 90, 4, C, Z},
                         {"valor unitario", 94, 12, D, Z}}};
const LayoutRegistro P9{"P9", 36,
                        {{"tipo", 1, 2, T, B}, {"CNPJ", 3, 14, C, Z}, {"IE", 17, 14, T, B}, {"total", 31, 6, C, Z}}};

} // namespace LayoutProdutos

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kErroExecucao = QStringLiteral("Erro de execução!");
const QString kSemProdutos = QStringLiteral("Tabela Cadastro de Produtos sem Registro!");
const QString kSemServidor = QStringLiteral("PDV Sem Comunicação com Servidor Banco de Dados!");

QString digitos(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

// The company as the header and trailer carry it: CNPJ and IE as digits (a CNPJ of no digits
// is written as zeros), the name as it is.
struct Empresa {
    Valor cnpj;
    QString ie;
    QString razao;
};

Empresa empresa(const EstadoGlobal& g) {
    const QString cnpj = digitos(g.EmitenteCNPJ);
    // Read once as a number (every line carries it); more digits than a number holds go as text,
    // for the writer to refuse with its message.
    bool ok = false;
    const qint64 n = cnpj.size() <= 18 ? cnpj.toLongLong(&ok) : 0;
    return {cnpj.isEmpty() ? Valor{} : (ok ? Valor{n} : Valor{cnpj}), digitos(g.EmitenteIE), g.EmitenteRazaoSocial};
}

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The forward-only query of the product rows; on the server on a connection of its own, so the
// stream does not share its connection with the cursors.
class LeitorProdutos {
public:
    explicit LeitorProdutos(const FonteProdutos& f) : m_fonte(f) {}
    ~LeitorProdutos() {
        m_q.reset();
        if (!m_conexao.isEmpty())
            QSqlDatabase::removeDatabase(m_conexao);
    }
    LeitorProdutos(const LeitorProdutos&) = delete;
    LeitorProdutos& operator=(const LeitorProdutos&) = delete;

    bool abrir(const QString& sql) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(m_fonte.fonte, &e);
        if (!db.isOpen()) {
            m_erro = e.descricao.isEmpty() ? db.lastError().text() : e.descricao;
            return false;
        }
        if (m_fonte.servidor) {
            static int numero = 0;
            m_conexao = QStringLiteral("arquivo-produtos-%1").arg(++numero);
            db = QSqlDatabase::cloneDatabase(db, m_conexao);
            if (!db.open()) {
                m_erro = db.lastError().text();
                return false;
            }
        }
        m_q = std::make_unique<QSqlQuery>(db);
        m_q->setForwardOnly(true);
        if (!m_q->exec(sql)) {
            m_erro = m_q->lastError().text();
            return false;
        }
        return true;
    }
    bool proximo() {
        if (m_q->next())
            return true;
        if (m_q->lastError().type() != QSqlError::NoError)
            m_erro = m_q->lastError().text();
        return false;
    }
    QVariant valor(int i) const { return m_q->value(i); }
    const QString& erro() const { return m_erro; }

private:
    FonteProdutos m_fonte;
    std::unique_ptr<QSqlQuery> m_q;
    QString m_conexao;
    QString m_erro;
};

ResultadoArquivoProdutos falhou(const QString& erro) {
    ResultadoArquivoProdutos r;
    r.erro = erro;
    return r;
}

QString erroLeitura(const QString& detalhe) { return QStringLiteral("Erro ao ler os produtos!\r\n") + detalhe; }

// The rows of either file, between its header and trailer. `linha` builds and writes one row's
// record and answers false (with `erro`) to stop.
template <typename FnLinha>
ResultadoArquivoProdutos gravar(Contexto& ctx, const FonteProdutos& fonte, const QString& caminho, const QString& sql,
                                const LayoutRegistro& cabecalho, const LayoutRegistro& rodape, FnLinha linha) {
    const Empresa e = empresa(*ctx.g);
    EscritorArquivoFiscal arq(caminho, Codificacao::Ascii);
    if (!arq.abrir())
        return falhou(arq.erro());
    LeitorProdutos leitor(fonte);
    if (!leitor.abrir(sql))
        return falhou(erroLeitura(leitor.erro()));
    if (!arq.escrever(cabecalho, {QString::fromLatin1(cabecalho.registro), e.cnpj, e.ie, QString(), e.razao}))
        return falhou(arq.erro());
    qint64 n = 0;
    QString erro;
    while (leitor.proximo()) {
        if (!linha(leitor, arq, e, erro))
            return falhou(erro.isEmpty() ? arq.erro() : erro);
        ++n;
    }
    if (!leitor.erro().isEmpty())
        return falhou(erroLeitura(leitor.erro()));
    ResultadoArquivoProdutos r;
    r.caminho = caminho;
    if (n == 0) {
        r.fim = FimArquivoProdutos::SemProdutos;
        r.erro = kSemProdutos;
        return r;
    }
    if (!arq.escrever(rodape, {QString::fromLatin1(rodape.registro), e.cnpj, e.ie, n}) ||
        !arq.concluir(&ctx, Assinatura::QualquerNaoZero))
        return falhou(arq.erro());
    r.fim = FimArquivoProdutos::Gerado;
    r.registros = n;
    return r;
}

Valor codigoDe(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? Valor{n} : Valor{texto(v)};
}

// The stock in thousandths and the price in hundredths as whole numbers, rounded by the database
// (halves away from zero on both engines), so no decimal text is parsed per row. Null stays Null.
QString milesimosSql(const char* coluna) { return QStringLiteral("CAST(ROUND(%1 * 1000) AS BIGINT)").arg(QLatin1String(coluna)); }
QString centavosSql(const char* coluna) { return QStringLiteral("CAST(ROUND(%1 * 100) AS BIGINT)").arg(QLatin1String(coluna)); }

QString nomeProduto(const QVariant& codigo, const QVariant& descricao) {
    return texto(codigo) + QStringLiteral(" - ") + texto(descricao).trimmed();
}

// Where the products come from; nothing (after the box) when the server does not answer. In
// network mode the company record is loaded when its name is blank; still blank: a silent stop.
std::optional<FonteProdutos> origem(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    EstadoGlobal& g = *ctx.g;
    if (!g.ModoRede)
        return FonteProdutos{FonteDados::local(ctx.amb->pastaPrograma), false};
    Mod_ICMP::VerificaServidor(ctx, sonda);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS) {
        ctx.msg->erro(kSemServidor, g.TituloSistema);
        return std::nullopt;
    }
    if (g.EmitenteRazaoSocial.trimmed().isEmpty()) {
        (void)Funcoes_Genericas::LeEmitente(ctx, sonda);
        if (g.EmitenteRazaoSocial.trimmed().isEmpty())
            return std::nullopt;
    }
    return FonteProdutos{FonteDados::doServidor(g.ServidorBD), true};
}

void anuncia(Contexto& ctx, const ResultadoArquivoProdutos& r, const char* arquivo) {
    const EstadoGlobal& g = *ctx.g;
    switch (r.fim) {
    case FimArquivoProdutos::Gerado:
        ctx.msg->aviso(QStringLiteral("Arquivo Gerado com Sucesso!\r\n") + QDir::toNativeSeparators(r.caminho), kAtencao,
                       Icone::Informacao);
        if (ctx.abreArquivo)
            ctx.abreArquivo->abrir(r.caminho);
        return;
    case FimArquivoProdutos::SemProdutos:
        ctx.msg->erro(kSemProdutos, g.TituloSistema);
        return;
    case FimArquivoProdutos::Falhou:
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("%1 não gerado: %2").arg(QLatin1String(arquivo), r.erro));
        if (r.erro == kErroExecucao)
            ctx.msg->aviso(kErroExecucao, kAtencao, Icone::Informacao);
        else
            ctx.msg->erro(r.erro, g.TituloSistema);
        return;
    }
}

} // namespace

std::optional<QString> taxaQuatroDigitos(const QString& valorAliquota) {
    const QString s = FormaFiscal::situacao(valorAliquota);
    if (s.size() != 4 || s == QLatin1String("0000"))
        return std::nullopt;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return s;
}

QString ArquivoEstoque(const Contexto& ctx) { return ctx.amb->caminhoWindows(QStringLiteral("Estoque.TXT")); }
QString ArquivoTabelaProdutos(const Contexto& ctx) { return ctx.amb->caminhoWindows(QStringLiteral("Produtos.TXT")); }

ResultadoArquivoProdutos gravaArquivoEstoque(Contexto& ctx, const FonteProdutos& fonte) {
    const QString sql =
        fonte.servidor
            ? QStringLiteral("SELECT P.CODIGO, P.DESCRICAO, P.UN, %1 FROM PRODUTOS P JOIN Tb_Estoque E "
                             "ON P.CODIGO = E.Codigo ORDER BY P.CODIGO")
                  .arg(milesimosSql("E.QD"))
            : QStringLiteral("SELECT CODIGO, DESCRICAO, UN, %1 FROM PRODUTOS ORDER BY CODIGO").arg(milesimosSql("QD"));
    const QDate hoje = ctx.relogio->hoje();
    // One list of values for every row: no allocation per line.
    std::vector<Valor> v{QStringLiteral("E2"), Valor{}, Valor{}, Valor{}, Valor{}, Valor{}, hoje};
    return gravar(ctx, fonte, ArquivoEstoque(ctx), sql, LayoutProdutos::E1, LayoutProdutos::E9,
                  [&](const LeitorProdutos& r, EscritorArquivoFiscal& arq, const Empresa& e, QString&) {
                      v[1] = e.cnpj;
                      v[2] = codigoDe(r.valor(0));
                      v[3] = texto(r.valor(1));
                      v[4] = texto(r.valor(2));
                      // The field has no sign: a stock below zero is written as none.
                      v[5] = Decimal::escalado(std::max<qint64>(0, Exato::doBanco(r.valor(3), 0)), 3);
                      return arq.escrever(LayoutProdutos::E2, v);
                  });
}

ResultadoArquivoProdutos gravaTabelaProdutos(Contexto& ctx, const FonteProdutos& fonte) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::RetornoAliquotas(ctx);
    const QString sql = QStringLiteral("SELECT CODIGO, DESCRICAO, UN, IAT, IPPT, ST, Tp_ST, %1 FROM PRODUTOS ORDER BY CODIGO")
                            .arg(centavosSql("PRECO"));
    std::vector<Valor> v(10);
    v[0] = QStringLiteral("P2");
    return gravar(
        ctx, fonte, ArquivoTabelaProdutos(ctx), sql, LayoutProdutos::P1, LayoutProdutos::P9,
        [&](const LeitorProdutos& r, EscritorArquivoFiscal& arq, const Empresa& e, QString& erro) {
            const QString st = texto(r.valor(5)).trimmed();
            QString letra;
            QString taxa = QStringLiteral("0000");
            if (st == QLatin1String("14"))
                letra = QStringLiteral("F");
            else if (st == QLatin1String("15"))
                letra = QStringLiteral("I");
            else if (st == QLatin1String("16"))
                letra = QStringLiteral("N");
            else {
                bool ok = false;
                const int slot = st.toInt(&ok);
                if (!ok || slot < 1 || slot > 16) {
                    erro = QStringLiteral("Produto %1: a situação tributária \"%2\" não indica uma alíquota de 1 a 16 "
                                          "da impressora fiscal!")
                               .arg(nomeProduto(r.valor(0), r.valor(1)), st);
                    return false;
                }
                const auto quatro = taxaQuatroDigitos(g.ValoresAliquotasECF[static_cast<size_t>(slot)]);
                if (!quatro) {
                    erro = QStringLiteral("Produto %1: Alíquota Não Cadastrada na Impressora Fiscal! (alíquota %2)")
                               .arg(nomeProduto(r.valor(0), r.valor(1)))
                               .arg(slot, 2, 10, QLatin1Char('0'));
                    return false;
                }
                letra = texto(r.valor(6)).trimmed() == QLatin1String("ICMS") ? QStringLiteral("T") : QStringLiteral("S");
                taxa = *quatro;
            }
            v[1] = e.cnpj;
            v[2] = codigoDe(r.valor(0));
            v[3] = texto(r.valor(1));
            v[4] = texto(r.valor(2));
            v[5] = texto(r.valor(3));
            v[6] = texto(r.valor(4));
            v[7] = letra;
            v[8] = taxa;
            v[9] = Dinheiro::centavos(Exato::doBanco(r.valor(7), 0));
            return arq.escrever(LayoutProdutos::P2, v);
        });
}

void Gera_Arquivo_Estoque(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    Gera_Arquivo_Estoque(ctx, sonda);
}

void Gera_Arquivo_Estoque(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    const auto fonte = origem(ctx, sonda);
    if (!fonte)
        return;
    anuncia(ctx, gravaArquivoEstoque(ctx, *fonte), "Estoque.TXT");
}

void Gera_Tabela_Produtos(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    Gera_Tabela_Produtos(ctx, sonda);
}

void Gera_Tabela_Produtos(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    const auto fonte = origem(ctx, sonda);
    if (!fonte)
        return;
    anuncia(ctx, gravaTabelaProdutos(ctx, *fonte), "Produtos.TXT");
}

} // namespace lumivo::PAF
