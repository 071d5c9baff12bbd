#include "fiscalmenu/ArquivosProdutos.h"

#include "base/AbreArquivo.h"
#include "base/BancoLeitura.h"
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

#include <algorithm>
#include <memory>
#include <string_view>

namespace lumivo::PAF {

using ArquivoFiscal::Assinatura;
using ArquivoFiscal::Codificacao;
using ArquivoFiscal::EscritorArquivoFiscal;
using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::Preenchimento;
using ArquivoFiscal::TipoCampo;
using ArquivoFiscal::Valor;
using ArquivoFiscal::asciiNoCampo;
using ArquivoFiscal::digitosNoCampo;
using ArquivoFiscal::montarLinha;
using ArquivoFiscal::semPontuacao;

namespace LayoutProdutos {

namespace {
constexpr auto Tx = TipoCampo::Texto;
constexpr auto C = TipoCampo::Contador;
constexpr auto D = TipoCampo::Dinheiro; // x100: money and the stock's hundredths alike
constexpr auto Dt = TipoCampo::Data;
constexpr auto B = Preenchimento::BrancosDireita;
constexpr auto Z = Preenchimento::ZerosEsquerda;
} // namespace

const LayoutRegistro E1{"E1", 94,
                        {{"tipo", 1, 2, Tx, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"IE", 17, 14, Tx, B},
                         {"brancos", 31, 14, Tx, B},
                         {"razao social", 45, 50, Tx, B}}};
const LayoutRegistro E2{"E2", 103,
                        {{"tipo", 1, 2, Tx, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"codigo", 17, 14, C, Z},
                         {"descricao", 31, 50, Tx, B},
                         {"unidade", 81, 6, Tx, B},
                         {"quantidade", 87, 9, D, Z},
                         {"data", 96, 8, Dt, Z}}};
const LayoutRegistro E9{"E9", 36,
                        {{"tipo", 1, 2, Tx, B}, {"CNPJ", 3, 14, C, Z}, {"IE", 17, 14, Tx, B}, {"total", 31, 6, C, Z}}};
const LayoutRegistro P1{"P1", 94,
                        {{"tipo", 1, 2, Tx, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"IE", 17, 14, Tx, B},
                         {"brancos", 31, 14, Tx, B},
                         {"razao social", 45, 50, Tx, B}}};
const LayoutRegistro P2{"P2", 105,
                        {{"tipo", 1, 2, Tx, B},
                         {"CNPJ", 3, 14, C, Z},
                         {"codigo", 17, 14, C, Z},
                         {"descricao", 31, 50, Tx, B},
                         {"unidade", 81, 6, Tx, B},
                         {"IAT", 87, 1, Tx, B},
                         {"IPPT", 88, 1, Tx, B},
                         {"situacao tributaria", 89, 1, Tx, B},
                         {"aliquota", 90, 4, C, Z},
                         {"valor unitario", 94, 12, D, Z}}};
const LayoutRegistro P9{"P9", 36,
                        {{"tipo", 1, 2, Tx, B}, {"CNPJ", 3, 14, C, Z}, {"IE", 17, 14, Tx, B}, {"total", 31, 6, C, Z}}};

} // namespace LayoutProdutos

namespace {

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

// The company as the header and trailer carry it: CNPJ as digits (a CNPJ of no digits is written
// as zeros), IE without punctuation as R01 writes it ("ISENTO" kept), the name as it is.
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
    return {cnpj.isEmpty() ? Valor{} : (ok ? Valor{n} : Valor{cnpj}), semPontuacao(g.EmitenteIE), g.EmitenteRazaoSocial};
}

QString textoOuNada(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The query of a file's rows; its last column is a decimal read as a whole number of its
// smallest unit (the stock in thousandths, the price in hundredths), halves away from zero.
struct ConsultaProdutos {
    QString sql;        // %1 stands for that column
    const char* coluna; // the decimal column
    int casas;

    // Rounded by the database (both engines round halves away from zero), so no decimal text is
    // parsed per row; Null stays Null.
    QString arredondadaNoBanco() const {
        return sql.arg(
            QStringLiteral("CAST(ROUND(%1 * %2) AS BIGINT)").arg(QLatin1String(coluna)).arg(potencia()));
    }
    // The column as it is stored, for a reader that scales it itself.
    QString comoGuardada() const { return sql.arg(QLatin1String(coluna)); }
    qint64 potencia() const {
        qint64 p = 1;
        for (int i = 0; i < casas; ++i)
            p *= 10;
        return p;
    }
};

// A decimal text as the server writes a numeric ("-12.345", "7") in units of 10^-casas, halves
// away from zero; nothing for any other text or a value past 15 digits before the point.
std::optional<qint64> decimalEscalado(std::string_view t, int casas) {
    const bool negativo = !t.empty() && t.front() == '-';
    if (negativo)
        t.remove_prefix(1);
    const size_t ponto = t.find('.');
    const std::string_view inteira = t.substr(0, ponto);
    const std::string_view fracao =
        ponto == std::string_view::npos ? std::string_view() : t.substr(ponto + 1);
    const auto digitos = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (inteira.empty() || inteira.size() > 15 || !digitos(inteira) || !digitos(fracao) ||
        (ponto != std::string_view::npos && fracao.empty()))
        return std::nullopt;
    qint64 n = 0;
    for (char c : inteira)
        n = n * 10 + (c - '0');
    for (int i = 0; i < casas; ++i)
        n = n * 10 + (size_t(i) < fracao.size() ? fracao[size_t(i)] - '0' : 0);
    if (fracao.size() > size_t(casas) && fracao[size_t(casas)] >= '5')
        ++n;
    return negativo ? -n : n;
}

using Bruto = LeitorLinhas::Bruto;

// A file's rows, forward-only in code order, on the connection they are read on: on the server
// one of its own, so the cursor's transaction shares it with nobody.
class LinhasProdutos {
public:
    LinhasProdutos() = default;
    ~LinhasProdutos() {
        m_leitor.reset();
        m_db = QSqlDatabase();
        if (!m_clone.isEmpty())
            QSqlDatabase::removeDatabase(m_clone);
    }
    LinhasProdutos(const LinhasProdutos&) = delete;
    LinhasProdutos& operator=(const LinhasProdutos&) = delete;

    // False with erro() saying why.
    bool abrir(const FonteProdutos& f, const ConsultaProdutos& consulta) {
        ErroBanco e;
        m_db = Banco::conexao(f.fonte, &e);
        if (!m_db.isOpen()) {
            m_erro = e.descricao.isEmpty() ? m_db.lastError().text() : e.descricao;
            return false;
        }
        if (f.servidor) {
            static int numero = 0;
            m_clone = QStringLiteral("arquivo-produtos-%1").arg(++numero);
            m_db = QSqlDatabase::cloneDatabase(m_db, m_clone);
            if (!m_db.open()) {
                m_erro = m_db.lastError().text();
                return false;
            }
        }
        m_consulta = &consulta;
        // The server's cursor gives the decimal as it is stored, scaled here from its text (the
        // server's numeric arithmetic costs more than the whole reading); any other road has it
        // rounded by the database.
        const bool noCliente = f.leituraDireta && Banco::ehPostgres(m_db);
        if (!executar(f, noCliente ? consulta.comoGuardada() : consulta.arredondadaNoBanco()))
            return false;
        if (noCliente && m_leitor->via() != LeitorLinhas::Via::Postgres)
            return executar(f, consulta.arredondadaNoBanco());
        m_escalaAqui = noCliente;
        return true;
    }
    bool proxima() { return m_leitor->proxima(); }
    const QString& erro() const { return m_leitor && m_erro.isEmpty() ? m_leitor->erro() : m_erro; }

    // Whether the row's values can be read in place (bruto()); else valor() alone reads them.
    bool direta() const { return m_leitor->via() != LeitorLinhas::Via::Qt; }
    Bruto bruto(int i) const { return m_leitor->bruto(i); }
    QVariant valor(int i) const { return m_leitor->valor(i); }

    // The query's decimal column (its last) in its smallest unit, a Null as zero, read in place;
    // nothing when it is no such cell (unidades() then reads it).
    std::optional<qint64> unidadesDiretas(int i) const {
        const Bruto b = bruto(i);
        switch (b.tipo) {
        case Bruto::Tipo::Nulo:
            return 0;
        case Bruto::Tipo::Inteiro:
            return m_escalaAqui ? std::nullopt : std::optional(b.inteiro);
        case Bruto::Tipo::Texto:
            return m_escalaAqui ? decimalEscalado(b.texto, m_consulta->casas) : std::nullopt;
        default:
            return std::nullopt;
        }
    }
    // The same for any cell; nothing for a value that is no number.
    std::optional<qint64> unidades(int i) const {
        if (const auto n = unidadesDiretas(i))
            return n;
        if (m_escalaAqui)
            return std::nullopt;
        return Exato::doBanco(valor(i), 0);
    }

private:
    bool executar(const FonteProdutos& f, const QString& sql) {
        m_leitor = std::make_unique<LeitorLinhas>(m_db, true);
        if (!f.leituraDireta)
            m_leitor->soPeloQt();
        m_leitor->buscaAdiante();
        const bool ok = m_leitor->executar(sql, {});
        m_erro = m_leitor->erro();
        return ok;
    }

    QSqlDatabase m_db;
    QString m_clone;
    std::unique_ptr<LeitorLinhas> m_leitor;
    const ConsultaProdutos* m_consulta = nullptr;
    bool m_escalaAqui = false;
    QString m_erro;
};

ResultadoArquivoProdutos falhou(const QString& erro) {
    ResultadoArquivoProdutos r;
    r.erro = erro;
    return r;
}

QString erroLeitura(const QString& detalhe) { return QStringLiteral("Erro ao ler os produtos!\r\n") + detalhe; }

QString naoNumero(const LinhasProdutos& r, int i) {
    return erroLeitura(QStringLiteral("valor \"%1\" não é um número").arg(r.valor(i).toString()));
}

// The rows of either file, between its header and trailer. `linha` builds and writes one row's
// record and answers false (with `erro`) to stop.
template <typename FnLinha>
ResultadoArquivoProdutos gravar(Contexto& ctx, const FonteProdutos& fonte, const QString& caminho,
                                const ConsultaProdutos& sql, const LayoutRegistro& cabecalho,
                                const LayoutRegistro& rodape, FnLinha linha) {
    const Empresa e = empresa(*ctx.g);
    EscritorArquivoFiscal arq(caminho, Codificacao::Ascii);
    if (!arq.abrir())
        return falhou(arq.erro());
    LinhasProdutos leitor;
    if (!leitor.abrir(fonte, sql))
        return falhou(erroLeitura(leitor.erro()));
    if (!arq.escrever(cabecalho, {QString::fromLatin1(cabecalho.registro), e.cnpj, e.ie, QString(), e.razao}))
        return falhou(arq.erro());
    qint64 n = 0;
    QString erro;
    while (leitor.proxima()) {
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
    return ok ? Valor{n} : Valor{textoOuNada(v)};
}

QString nomeProduto(const QVariant& codigo, const QVariant& descricao) {
    return textoOuNada(codigo) + QStringLiteral(" - ") + textoOuNada(descricao).trimmed();
}

// A detail line built in place over a model line that holds what every row shares (record type,
// CNPJ, date), field by field, and written whole: no value list, no text per field. A value the
// writer would not copy as it stands (a text to fold or cut at a control character, a number
// with a sign or too wide for its field) answers false, and the row then takes the general road,
// which writes the same bytes or stops with the writer's message. Texts are padded with blanks
// on the right and numbers with zeros on the left, as every field of E2 and P2 is.
class LinhaDireta {
public:
    // Nothing when the shared values do not fit the layout: every row then takes the general road.
    static std::optional<LinhaDireta> de(const LayoutRegistro& layout, const std::vector<Valor>& comuns) {
        const auto modelo = montarLinha(layout, comuns, Codificacao::Ascii, nullptr);
        if (!modelo)
            return std::nullopt;
        return LinhaDireta(layout, *modelo);
    }

    bool texto(size_t campo, const Bruto& c) {
        char* p = posicao(campo);
        const int largura = m_layout->campos[campo].largura;
        if (c.tipo == Bruto::Tipo::Nulo) {
            std::fill_n(p, largura, ' ');
            return true;
        }
        return c.tipo == Bruto::Tipo::Texto && asciiNoCampo(p, largura, c.texto);
    }
    // An ASCII text of the program's own (a tax letter).
    void letra(size_t campo, char c) {
        char* p = posicao(campo);
        p[0] = c;
        std::fill_n(p + 1, m_layout->campos[campo].largura - 1, ' ');
    }
    bool numero(size_t campo, qint64 n) { return digitosNoCampo(posicao(campo), m_layout->campos[campo].largura, n); }
    // Every byte is printable ASCII (the model's, digits, and texts checked above): the file's
    // encoding as it stands.
    bool escrever(EscritorArquivoFiscal& arq) const { return arq.escreverCodificada(m_linha); }

private:
    LinhaDireta(const LayoutRegistro& layout, QByteArray modelo) : m_layout(&layout), m_linha(std::move(modelo)) {}
    // The line's own buffer, never shared: written in place.
    char* posicao(size_t campo) { return m_linha.data() + (m_layout->campos[campo].inicio - 1); }

    const LayoutRegistro* m_layout;
    QByteArray m_linha;
};

// A whole number read straight from an integer cell; a Null reads as `nulo`. Nothing for any
// other cell (the general road reads it).
std::optional<qint64> inteiroDireto(const Bruto& c, std::optional<qint64> nulo) {
    if (c.tipo == Bruto::Tipo::Inteiro)
        return c.inteiro;
    if (c.tipo == Bruto::Tipo::Nulo)
        return nulo;
    return std::nullopt;
}

// What a product's ST and Tp_ST (both trimmed) give its P2 line: the letter and the rate's four
// digits, or why the ST names no programmed slot.
struct Tributacao {
    enum class Recusa { Nenhuma, ForaDaFaixa, NaoProgramada };
    char letra = ' ';
    qint64 taxa = 0; // the four digits as a number
    int slot = 0;
    Recusa recusa = Recusa::Nenhuma;
};

Tributacao tributacao(const QString& st, const QString& tpSt, const EstadoGlobal& g) {
    Tributacao t;
    if (st == QLatin1String("14"))
        t.letra = 'F';
    else if (st == QLatin1String("15"))
        t.letra = 'I';
    else if (st == QLatin1String("16"))
        t.letra = 'N';
    else {
        bool ok = false;
        t.slot = st.toInt(&ok);
        if (!ok || t.slot < 1 || t.slot > 16) {
            t.recusa = Tributacao::Recusa::ForaDaFaixa;
            return t;
        }
        const auto quatro = taxaQuatroDigitos(g.ValoresAliquotasECF[static_cast<size_t>(t.slot)]);
        if (!quatro) {
            t.recusa = Tributacao::Recusa::NaoProgramada;
            return t;
        }
        t.letra = tpSt == QLatin1String("ICMS") ? 'T' : 'S';
        t.taxa = quatro->toLongLong();
    }
    return t;
}

// The tax pairs (ST, Tp_ST) met so far in a file, each worked out once: a table holds a few.
class TributacoesVistas {
public:
    TributacoesVistas() { m_vistas.reserve(kMaximo); }
    // The pair's taxes; null when a cell is no text or the pairs are too many (the row then takes
    // the general road).
    const Tributacao* de(const Bruto& st, const Bruto& tpSt, const EstadoGlobal& g) {
        for (const Vista& v : m_vistas)
            if (v.st.igual(st) && v.tpSt.igual(tpSt))
                return &v.tributacao;
        const auto textual = [](const Bruto& c) {
            return c.tipo == Bruto::Tipo::Texto || c.tipo == Bruto::Tipo::Nulo;
        };
        const auto texto = [](const Bruto& c) {
            return c.tipo == Bruto::Tipo::Nulo ? QString()
                                               : QString::fromUtf8(c.texto.data(), qsizetype(c.texto.size()));
        };
        if (!textual(st) || !textual(tpSt) || m_vistas.size() == kMaximo)
            return nullptr;
        m_vistas.push_back({Guardada(st), Guardada(tpSt),
                            tributacao(texto(st).trimmed(), texto(tpSt).trimmed(), g)});
        return &m_vistas.back().tributacao;
    }

private:
    static constexpr size_t kMaximo = 64;
    // A text cell kept past its row.
    struct Guardada {
        explicit Guardada(const Bruto& c)
            : nulo(c.tipo == Bruto::Tipo::Nulo),
              bytes(nulo ? QByteArray() : QByteArray(c.texto.data(), qsizetype(c.texto.size()))) {}
        bool igual(const Bruto& c) const {
            return nulo ? c.tipo == Bruto::Tipo::Nulo
                        : c.tipo == Bruto::Tipo::Texto &&
                              c.texto == std::string_view(bytes.constData(), size_t(bytes.size()));
        }
        bool nulo;
        QByteArray bytes;
    };
    struct Vista {
        Guardada st, tpSt;
        Tributacao tributacao;
    };
    std::vector<Vista> m_vistas;
};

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
        ctx.msg->aviso(QStringLiteral("Arquivo Gerado com Sucesso!\r\n") + QDir::toNativeSeparators(r.caminho), TituloAtencao,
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
            ctx.msg->aviso(kErroExecucao, TituloAtencao, Icone::Informacao);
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
    const ConsultaProdutos sql =
        fonte.servidor
            // The products the server stocks, each with its own stock (PRODUTOS.QD), which every
            // movement moves.
            ? ConsultaProdutos{QStringLiteral("SELECT P.CODIGO, P.DESCRICAO, P.UN, %1 FROM PRODUTOS P JOIN "
                                              "Tb_Estoque E ON P.CODIGO = E.Codigo ORDER BY P.CODIGO"),
                               "P.QD", 3}
            : ConsultaProdutos{
                  QStringLiteral("SELECT CODIGO, DESCRICAO, UN, %1 FROM PRODUTOS ORDER BY CODIGO"), "QD", 3};
    const QDate hoje = ctx.relogio->hoje();
    const Empresa e = empresa(*ctx.g);
    auto direta = LinhaDireta::de(LayoutProdutos::E2,
                                  {QStringLiteral("E2"), e.cnpj, Valor{}, Valor{}, Valor{}, Valor{}, hoje});
    // The general road's values: one list for every row.
    std::vector<Valor> v{QStringLiteral("E2"), Valor{}, Valor{}, Valor{}, Valor{}, Valor{}, hoje};
    return gravar(ctx, fonte, ArquivoEstoque(ctx), sql, LayoutProdutos::E1, LayoutProdutos::E9,
                  [&](const LinhasProdutos& r, EscritorArquivoFiscal& arq, const Empresa& emp, QString& erro) {
                      if (direta && r.direta()) {
                          const auto codigo = inteiroDireto(r.bruto(0), std::nullopt);
                          const auto milesimos = r.unidadesDiretas(3);
                          // The field has no sign: a stock below zero is written as none. Thousandths
                          // to hundredths, halves up, as the writer rounds them.
                          if (codigo && milesimos && *milesimos < 1'000'000'000'000'000'000LL &&
                              direta->numero(2, *codigo) && direta->texto(3, r.bruto(1)) &&
                              direta->texto(4, r.bruto(2)) &&
                              direta->numero(5, (std::max<qint64>(0, *milesimos) + 5) / 10))
                              return direta->escrever(arq);
                      }
                      const auto milesimos = r.unidades(3);
                      if (!milesimos) {
                          erro = naoNumero(r, 3);
                          return false;
                      }
                      v[1] = emp.cnpj;
                      v[2] = codigoDe(r.valor(0));
                      v[3] = textoOuNada(r.valor(1));
                      v[4] = textoOuNada(r.valor(2));
                      v[5] = Decimal::escalado(std::max<qint64>(0, *milesimos), 3);
                      return arq.escrever(LayoutProdutos::E2, v);
                  });
}

ResultadoArquivoProdutos gravaTabelaProdutos(Contexto& ctx, const FonteProdutos& fonte) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::RetornoAliquotas(ctx);
    const ConsultaProdutos sql{
        QStringLiteral(
            "SELECT CODIGO, DESCRICAO, UN, IAT, IPPT, ST, Tp_ST, %1 FROM PRODUTOS ORDER BY CODIGO"),
        "PRECO", 2};
    const Empresa e = empresa(g);
    auto direta = LinhaDireta::de(LayoutProdutos::P2, {QStringLiteral("P2"), e.cnpj, Valor{}, Valor{},
                                                       Valor{}, Valor{}, Valor{}, Valor{}, Valor{}, Valor{}});
    TributacoesVistas tributacoes;
    std::vector<Valor> v(10);
    v[0] = QStringLiteral("P2");
    return gravar(
        ctx, fonte, ArquivoTabelaProdutos(ctx), sql, LayoutProdutos::P1, LayoutProdutos::P9,
        [&](const LinhasProdutos& r, EscritorArquivoFiscal& arq, const Empresa& emp, QString& erro) {
            if (direta && r.direta()) {
                const Tributacao* t = tributacoes.de(r.bruto(5), r.bruto(6), g);
                const auto codigo = inteiroDireto(r.bruto(0), std::nullopt);
                const auto centavos = r.unidadesDiretas(7);
                if (t && t->recusa == Tributacao::Recusa::Nenhuma && codigo && centavos &&
                    direta->numero(2, *codigo) && direta->texto(3, r.bruto(1)) &&
                    direta->texto(4, r.bruto(2)) && direta->texto(5, r.bruto(3)) &&
                    direta->texto(6, r.bruto(4))) {
                    direta->letra(7, t->letra);
                    if (direta->numero(8, t->taxa) && direta->numero(9, *centavos))
                        return direta->escrever(arq);
                }
            }
            const QString st = textoOuNada(r.valor(5)).trimmed();
            const Tributacao t = tributacao(st, textoOuNada(r.valor(6)).trimmed(), g);
            switch (t.recusa) {
            case Tributacao::Recusa::ForaDaFaixa:
                erro = QStringLiteral(
                           "Produto %1: a situação tributária \"%2\" não indica uma alíquota de 1 a 16 "
                           "da impressora fiscal!")
                           .arg(nomeProduto(r.valor(0), r.valor(1)), st);
                return false;
            case Tributacao::Recusa::NaoProgramada:
                erro =
                    QStringLiteral("Produto %1: Alíquota Não Cadastrada na Impressora Fiscal! (alíquota %2)")
                        .arg(nomeProduto(r.valor(0), r.valor(1)))
                        .arg(t.slot, 2, 10, QLatin1Char('0'));
                return false;
            case Tributacao::Recusa::Nenhuma:
                break;
            }
            const auto centavos = r.unidades(7);
            if (!centavos) {
                erro = naoNumero(r, 7);
                return false;
            }
            v[1] = emp.cnpj;
            v[2] = codigoDe(r.valor(0));
            v[3] = textoOuNada(r.valor(1));
            v[4] = textoOuNada(r.valor(2));
            v[5] = textoOuNada(r.valor(3));
            v[6] = textoOuNada(r.valor(4));
            v[7] = QString(QLatin1Char(t.letra));
            v[8] = QStringLiteral("%1").arg(t.taxa, 4, 10, QLatin1Char('0'));
            v[9] = Dinheiro::centavos(*centavos);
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
