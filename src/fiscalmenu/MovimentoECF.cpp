#include "fiscalmenu/MovimentoECF.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalmenu/ArquivoFiscal.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lumivo::PAF {

using ArquivoFiscal::Assinatura;
using ArquivoFiscal::BlocoArquivoFiscal;
using ArquivoFiscal::Campo;
using ArquivoFiscal::Chave;
using ArquivoFiscal::Codificacao;
using ArquivoFiscal::ConsultaPeriodo;
using ArquivoFiscal::EscritorArquivoFiscal;
using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::LeitorPeriodo;
using ArquivoFiscal::Linha;
using ArquivoFiscal::OrigemPeriodo;
using ArquivoFiscal::Preenchimento;
using ArquivoFiscal::SaidaArquivoFiscal;
using ArquivoFiscal::TextoUtf8;
using ArquivoFiscal::TipoCampo;
using ArquivoFiscal::Valor;
using ArquivoFiscal::asciiNoCampo;
using ArquivoFiscal::diaDe;
using ArquivoFiscal::digitosNoCampo;
using ArquivoFiscal::exatoDe;
using ArquivoFiscal::inteiroDe;
using ArquivoFiscal::numeroDe;
using ArquivoFiscal::origemPeriodo;
using ArquivoFiscal::recusaParteNome;
using ArquivoFiscal::semPontuacao;

namespace {

using T = TipoCampo;
using P = Preenchimento;

constexpr auto X = P::BrancosDireita;
constexpr auto N = P::ZerosEsquerda;

// The header of R02 to R07.
std::vector<Campo> cabecalho(std::initializer_list<Campo> resto) {
    std::vector<Campo> c{{"tipo", 1, 3, T::Texto, X},
                         {"número de fabricação", 4, 20, T::Texto, X},
                         {"MF adicional", 24, 1, T::Texto, X},
                         {"modelo", 25, 20, T::Texto, X},
                         {"número do usuário", 45, 2, T::Contador, N}};
    c.insert(c.end(), resto);
    return c;
}

const LayoutRegistro kR01{"R01",
                          310,
                          {{"tipo", 1, 3, T::Texto, X},
                           {"número de fabricação", 4, 20, T::Texto, X},
                           {"MF adicional", 24, 1, T::Texto, X},
                           {"tipo de ECF", 25, 7, T::Texto, X},
                           {"marca", 32, 20, T::Texto, X},
                           {"modelo", 52, 20, T::Texto, X},
                           {"versão do SB", 72, 10, T::Texto, X},
                           {"data do SB", 82, 8, T::Data, N},
                           {"hora do SB", 90, 6, T::Hora, N},
                           {"número do ECF", 96, 3, T::Contador, N},
                           {"CNPJ do usuário", 99, 14, T::Contador, N},
                           {"IE do usuário", 113, 14, T::Texto, X},
                           {"CNPJ do desenvolvedor", 127, 14, T::Contador, N},
                           {"IE do desenvolvedor", 141, 14, T::Texto, X},
                           {"IM do desenvolvedor", 155, 14, T::Texto, X},
                           {"razão social do desenvolvedor", 169, 40, T::Texto, X},
                           {"nome do PAF-ECF", 209, 40, T::Texto, X},
                           {"versão do PAF-ECF", 249, 10, T::Texto, X},
                           {"MD5 do PAF-ECF", 259, 32, T::Texto, X},
                           {"data inicial", 291, 8, T::Data, N},
                           {"data final", 299, 8, T::Data, N},
                           {"versão do leiaute", 307, 4, T::Contador, N}}};

const LayoutRegistro kR02{"R02", 101,
                          cabecalho({{"CRZ", 47, 6, T::Contador, N},
                                     {"COO", 53, 6, T::Contador, N},
                                     {"CRO", 59, 6, T::Contador, N},
                                     {"data do movimento", 65, 8, T::Data, N},
                                     {"data de emissão", 73, 8, T::Data, N},
                                     {"hora de emissão", 81, 6, T::Hora, N},
                                     {"venda bruta diária", 87, 14, T::Dinheiro, N},
                                     {"desconto ISSQN", 101, 1, T::Texto, X}})};

const LayoutRegistro kR03{"R03", 72,
                          cabecalho({{"CRZ", 47, 6, T::Contador, N},
                                     {"totalizador parcial", 53, 7, T::Texto, X},
                                     {"valor acumulado", 60, 13, T::Dinheiro, N}})};

const LayoutRegistro kR04{"R04", 191,
                          cabecalho({{"CCF", 47, 6, T::Contador, N},
                                     {"COO", 53, 6, T::Contador, N},
                                     {"data", 59, 8, T::Data, N},
                                     {"subtotal", 67, 14, T::Dinheiro, N},
                                     {"desconto", 81, 13, T::Dinheiro, N},
                                     {"tipo de desconto", 94, 1, T::Texto, X},
                                     {"acréscimo", 95, 13, T::Dinheiro, N},
                                     {"tipo de acréscimo", 108, 1, T::Texto, X},
                                     {"valor total líquido", 109, 14, T::Dinheiro, N},
                                     {"indicador de cancelamento", 123, 1, T::Texto, X},
                                     {"acréscimo cancelado", 124, 13, T::Dinheiro, N},
                                     {"ordem de desconto e acréscimo", 137, 1, T::Texto, X},
                                     {"nome do adquirente", 138, 40, T::Texto, X},
                                     {"CPF/CNPJ do adquirente", 178, 14, T::Contador, N}})};

const LayoutRegistro kR05{"R05", 268,
                          cabecalho({{"COO", 47, 6, T::Contador, N},
                                     {"CCF", 53, 6, T::Contador, N},
                                     {"número do item", 59, 3, T::Contador, N},
                                     {"código do produto", 62, 14, T::Texto, X},
                                     {"descrição", 76, 100, T::Texto, X},
                                     {"quantidade", 176, 7, T::Contador, N},
                                     {"unidade", 183, 3, T::Texto, X},
                                     {"valor unitário", 186, 8, T::Dinheiro, N},
                                     {"desconto sobre item", 194, 8, T::Dinheiro, N},
                                     {"acréscimo sobre item", 202, 8, T::Dinheiro, N},
                                     {"valor total líquido", 210, 14, T::Dinheiro, N},
                                     {"totalizador parcial", 224, 7, T::Texto, X},
                                     {"indicador de cancelamento", 231, 1, T::Texto, X},
                                     {"quantidade cancelada", 232, 7, T::Contador, N},
                                     {"valor cancelado", 239, 13, T::Dinheiro, N},
                                     {"acréscimo cancelado", 252, 13, T::Dinheiro, N},
                                     {"IAT", 265, 1, T::Texto, X},
                                     {"IPPT", 266, 1, T::Texto, X},
                                     {"casas decimais da quantidade", 267, 1, T::Contador, N},
                                     {"casas decimais do valor unitário", 268, 1, T::Contador, N}})};

const LayoutRegistro kR06{"R06", 84,
                          cabecalho({{"COO", 47, 6, T::Contador, N},
                                     {"GNF", 53, 6, T::Contador, N},
                                     {"GRG", 59, 6, T::Contador, N},
                                     {"CDC", 65, 4, T::Contador, N},
                                     {"denominação", 69, 2, T::Texto, X},
                                     {"data final de emissão", 71, 8, T::Data, N},
                                     {"hora final de emissão", 79, 6, T::Hora, N}})};

const LayoutRegistro kR07{"R07", 106,
                          cabecalho({{"COO", 47, 6, T::Contador, N},
                                     {"CCF", 53, 6, T::Contador, N},
                                     {"GNF", 59, 6, T::Contador, N},
                                     {"meio de pagamento", 65, 15, T::Texto, X},
                                     {"valor pago", 80, 13, T::Dinheiro, N},
                                     {"indicador de estorno", 93, 1, T::Texto, X},
                                     {"valor estornado", 94, 13, T::Dinheiro, N}})};

QVariant val(const QSqlRecord& r, const char* c) { return r.value(QLatin1String(c)); }

QString texto(const QSqlRecord& r, const char* c) { return val(r, c).toString().trimmed(); }
QString texto(const Linha& r, const char* c) { return r.texto(c).trimmed(); }

bool espacoAscii(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ASCII bytes without the blanks around them, as QString::trimmed() leaves an ASCII text.
std::string_view aparado(std::string_view t) {
    while (!t.empty() && espacoAscii(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && espacoAscii(t.back()))
        t.remove_suffix(1);
    return t;
}

// texto(r, c), cut to `maximo` characters when asked: a column of ASCII bytes is taken in place
// (no QString for each of a month's fields), any other value through texto().
Valor textoEmLinha(const Linha& r, const char* c, qsizetype maximo = -1) {
    if (const auto b = r.textoUtf8(c);
        b && std::all_of(b->begin(), b->end(), [](char x) { return static_cast<unsigned char>(x) < 0x80; })) {
        std::string_view t = aparado(*b);
        if (maximo >= 0 && qsizetype(t.size()) > maximo)
            t = t.substr(0, size_t(maximo));
        return TextoUtf8{t};
    }
    const QString t = texto(r, c);
    return maximo >= 0 ? t.left(maximo) : t;
}

// A text of digits alone, read from its bytes.
std::optional<qint64> digitosDe(std::string_view t) {
    if (t.empty() || t.size() > 18 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    qint64 n = 0;
    for (const char c : t)
        n = n * 10 + (c - '0');
    return n;
}

bool nulo(const QSqlRecord& r, const char* c) { return val(r, c).isNull(); }

// Cents as the writer takes them: an amount no money field of these records refuses (none is
// narrower than 8 digits) as Dinheiro, the writer's shortest road; any other as the Decimal it
// is, so a refusal names the value as it always did.
Valor centavos(qint64 c) {
    if (c >= 0 && c < 100'000'000)
        return Dinheiro::centavos(c);
    return Decimal::escalado(c, 2);
}

// A money column: empty for Null; the text as it stands when it is no number, so the writer
// refuses it naming the field instead of writing zeros. Every caller writes it as cents.
Valor valorDe(const Linha& r, const char* c) {
    // A stored amount of whole cents (nearly all of them) is those cents, whatever the digits
    // the general reading finds past them; a value near a half cent takes that reading.
    if (const auto x = r.real(c); x && std::isfinite(*x) && std::fabs(*x) < 1e9) {
        const double cent = *x * 100.0;
        const double inteiro = std::nearbyint(cent);
        if (std::fabs(cent - inteiro) < 1e-6)
            return centavos(static_cast<qint64>(inteiro));
    }
    // A whole amount (SQLite keeps 10.00 as 10), as Decimal::deVariant reads it.
    if (const auto n = r.inteiro(c))
        return *n >= 0 && *n < 1'000'000 ? centavos(*n * 100) : Valor(Decimal::inteiro(*n));
    const QVariant v = r.valor(c);
    if (v.isNull())
        return std::monostate{};
    if (const auto d = Decimal::deVariant(v))
        return *d;
    return v.toString();
}

// A status column as a number (0: valid).
int status(const Linha& r) {
    if (const auto n = r.inteiro("Status"))
        return static_cast<int>(*n);
    return r.valor("Status").toInt();
}

// A counter column: a whole number, or the text as it stands.
Valor contadorDe(const Linha& r, const char* c) {
    if (const auto n = r.inteiro(c))
        return *n;
    if (const auto t = r.textoUtf8(c))
        if (const auto n = digitosDe(*t))
            return *n;
    const QVariant v = r.valor(c);
    if (v.isNull())
        return std::monostate{};
    bool ok = false;
    const qint64 n = inteiroDe(v, &ok);
    if (ok)
        return n;
    const QString t = v.toString();
    if (t.trimmed().isEmpty())
        return std::monostate{};
    return t;
}

Valor dataDe(const Linha& r, const char* c) {
    const QVariant v = r.valor(c);
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::monostate{};
    QDate d = v.toDate();
    if (!d.isValid())
        d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (d.isValid())
        return d;
    return v.toString();
}

Valor horaDe(const QVariant& v) {
    const QString t = v.toString().trimmed();
    if (v.isNull() || t.isEmpty())
        return std::monostate{};
    const QTime h = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (h.isValid())
        return h;
    return t;
}

Valor horaDe(const Linha& r, const char* c) { return horaDe(r.valor(c)); }

// Only the digits of a document typed with punctuation ("123.456.789-09" -> "12345678909").
QString soDigitos(const QString& s) {
    QString d;
    for (const QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

Valor documento(const QString& s) {
    const QString d = soDigitos(s);
    if (d.isEmpty())
        return std::monostate{};
    return d;
}

// The header of a row (serial, MF, model, user number) as the start of `v`, whose room is kept
// from row to row.
void cabecalhoEm(std::vector<Valor>& v, const char* registro, const Linha& r, const char* serie, const char* mf,
                 const char* modelo, const char* usuario) {
    v.clear();
    v.emplace_back(TextoUtf8{registro});
    v.push_back(textoEmLinha(r, serie));
    v.push_back(textoEmLinha(r, mf));
    v.push_back(textoEmLinha(r, modelo));
    v.push_back(contadorDe(r, usuario));
}

// Appends the values to `v`, moved in.
template <class... V>
void acrescentar(std::vector<Valor>& v, V&&... valores) {
    (v.emplace_back(std::forward<V>(valores)), ...);
}

// The header of a row: serial, MF, model, user number.
std::vector<Valor> cabecalhoDe(const char* registro, const Linha& r, const char* serie, const char* mf,
                               const char* modelo, const char* usuario) {
    return {QString::fromLatin1(registro), texto(r, serie), texto(r, mf), texto(r, modelo), contadorDe(r, usuario)};
}

// A rate setting ("18,00", "18", "1800") as the four digits ST_IF stores.
QString quatroDigitos(const QString& taxa) {
    const QString s = FormaFiscal::situacao(taxa);
    static const QRegularExpression quatro(QStringLiteral("^\\d{4}$"));
    if (quatro.match(s).hasMatch())
        return s;
    const auto centesimos = Exato::ler(s, 2);
    return centesimos && *centesimos >= 0 && *centesimos <= 9999 ? QString::number(*centesimos).rightJustified(4, u'0')
                                                                 : QString();
}

QString periodoSql(const char* coluna) {
    return QStringLiteral(" %1 BETWEEN :ini AND :fim").arg(QLatin1String(coluna));
}

class Gravador {
public:
    Gravador(Contexto& ctx, ExecucaoMovimento& exec, const OrigemPeriodo& origem)
        : m_ctx(ctx), m_g(*ctx.g), m_exec(exec), m_origem(origem) {}

    ResultadoMovimento rodar();

private:
    bool falha(const QString& erro) {
        if (m_erro.isEmpty())
            m_erro = erro;
        return false;
    }
    bool escrever(const LayoutRegistro& l, const std::vector<Valor>& v) {
        return m_arq->escrever(l, v) || falha(m_arq->erro());
    }
    Parametros binds() const {
        return {{QStringLiteral(":serie"), m_exec.NumeroSerieECF.trimmed()},
                {QStringLiteral(":ini"), m_exec.DataInicialMovimento},
                {QStringLiteral(":fim"), m_exec.DataFinalMovimento}};
    }
    std::optional<QSqlRecord> primeiraLinha(const QString& sql, const Parametros& b, bool servidorPrimeiro);

    // Checks the device and company rows and opens the file; its line waits for the reductions.
    std::optional<bool> R01();
    bool escreverR01();
    std::optional<bool> lerReducoes();
    bool R02();
    bool R03();
    // R04 to R07, a month's receipts, items and payments: read in ranges of receipts side by side
    // on a few threads when the period is large and the machine has the cores, else as one range.
    bool R04aR07();
    struct Parte {
        ConsultaPeriodo consulta;
        bool (*linhas)(LeitorPeriodo&, SaidaArquivoFiscal&, QString*, const std::function<bool()>&);
    };
    // The parts from R04 on in file order, R04, R05 (and R07 when asked) in the ranges the cuts
    // (CCFs) start.
    std::vector<Parte> partes(const std::vector<qint64>& cortes, bool pagamentosEmFaixas) const;
    bool escreverParte(const Parte& p);
    qint64 cuponsNoPeriodo();
    // Nothing when the period must be read as one range.
    std::optional<bool> emParalelo(int leitores);

    Contexto& m_ctx;
    EstadoGlobal& m_g;
    ExecucaoMovimento& m_exec;
    const OrigemPeriodo& m_origem;
    std::unique_ptr<EscritorArquivoFiscal> m_arq;
    std::vector<Valor> m_r01;
    std::vector<Linha> m_reducoes; // a period's closed reductions: one a day at most per device
    int m_partesLadoALado = 0;
    QString m_erro;
};

std::optional<QSqlRecord> Gravador::primeiraLinha(const QString& sql, const Parametros& b, bool servidorPrimeiro) {
    std::vector<FonteDados> fontes;
    if (servidorPrimeiro && m_origem.servidor)
        fontes.push_back(*m_origem.servidor);
    fontes.push_back(m_origem.local);
    if (!servidorPrimeiro && m_origem.servidor)
        fontes.push_back(*m_origem.servidor);
    for (const FonteDados& f : fontes) {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(f, &e);
        if (!db.isOpen() && !db.open()) {
            falha(e.ok() ? db.lastError().text() : e.descricao);
            return std::nullopt;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (auto it = b.cbegin(); it != b.cend(); ++it)
            q.bindValue(it.key(), it.value());
        if (!q.exec()) {
            falha(q.lastError().text());
            return std::nullopt;
        }
        if (q.next())
            return q.record();
    }
    return QSqlRecord();
}

std::optional<bool> Gravador::R01() {
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("GERANDO REGISTRO PAF-ECF"));
    const QString serie = m_exec.NumeroSerieECF.trimmed();
    // The device row: this terminal's own, else the server's copy.
    const auto ecf = primeiraLinha(QStringLiteral("SELECT * FROM Tb_ECF WHERE Serie_IF = :serie ORDER BY ID_ECF"),
                                   {{QStringLiteral(":serie"), serie}}, false);
    if (!ecf)
        return std::nullopt;
    if (ecf->isEmpty()) {
        falha(QStringLiteral("ECF %1 não cadastrado em Tb_ECF: Registro de Movimento por ECF não gerado").arg(serie));
        return std::nullopt;
    }
    // The company row: the server's master copy when it is read, else the local copy.
    const auto usuario =
        primeiraLinha(QStringLiteral("SELECT CNPJ, IE FROM Tb_Usuario ORDER BY ID_Usuario"), {}, true);
    if (!usuario)
        return std::nullopt;
    const QString titulo = m_g.TituloSistema;
    const QString verificar = QStringLiteral("\r\nFavor Verificar Parametros Cliente!");
    if (usuario->isEmpty() || nulo(*usuario, "CNPJ")) {
        m_ctx.msg->erro(QStringLiteral("Erro CNPJ do Usuário Campo (12) Registro R1") + verificar, titulo);
        return false;
    }
    if (nulo(*usuario, "IE")) {
        m_ctx.msg->erro(QStringLiteral("Erro IE do Usuário Campo (13) Registro R1") + verificar, titulo);
        return false;
    }
    const QString cx = soDigitos(texto(*ecf, "CX"));
    m_arq = std::make_unique<EscritorArquivoFiscal>(QDir(m_ctx.amb->pastaPrograma).filePath(m_exec.NomeArquivoMovimento),
                                                    Codificacao::Ascii);
    if (!m_arq->abrir())
        return falha(m_arq->erro()), std::nullopt;
    const QDate dataSB = QDate::fromString(texto(*ecf, "DataSB"), QStringLiteral("dd/MM/yyyy"));
    const QVariant horaSB = ecf->value(QStringLiteral("HoraSB"));
    m_r01 = {QStringLiteral("R01"), serie, texto(*ecf, "MF_Adicional"), QStringLiteral("ECF-IF"), texto(*ecf, "Marca"),
             texto(*ecf, "Modelo"), texto(*ecf, "Versao"),
             // Null or unreadable: zeros, never a short line.
             dataSB.isValid() ? Valor(dataSB) : Valor(std::monostate{}),
             std::holds_alternative<QTime>(horaDe(horaSB)) ? horaDe(horaSB) : Valor(std::monostate{}),
             cx.isEmpty() ? Valor(std::monostate{}) : Valor(cx), documento(texto(*usuario, "CNPJ")),
             semPontuacao(texto(*usuario, "IE")), documento(m_g.DesenvolvedorCNPJ),
             semPontuacao(m_g.DesenvolvedorIE), semPontuacao(m_g.DesenvolvedorIM),
             m_g.DesenvolvedorRazaoSocial.trimmed(), m_g.TituloSistema.trimmed(), m_g.VersaoPAF.trimmed(),
             m_g.MD5Programa.trimmed(), m_exec.DataInicialMovimento, m_exec.DataFinalMovimento,
             QStringLiteral("0104")};
    return true;
}

// R01 names the model the printer itself reports, as its reductions and every other record carry it:
// the device row holds what an installer typed, which may differ.
bool Gravador::escreverR01() {
    for (const Linha& z : m_reducoes)
        if (const QString modelo = texto(z, "Modelo"); !modelo.isEmpty()) {
            m_r01[5] = modelo;
            break;
        }
    return escrever(kR01, m_r01);
}

// The period's closed reductions, by movement date and Z.
std::optional<bool> Gravador::lerReducoes() {
    LeitorPeriodo r(m_origem, {QStringLiteral("SELECT Serie_IF, MF, Modelo, Usuario, Z, COO_Fin, CRO, Data_Mov, Data_Z, Hora_Emissao, VB FROM Tb_Z WHERE COO_Fin IS NOT NULL AND Serie_IF = :serie AND") +
                                   periodoSql("Data_Mov") + QStringLiteral(" ORDER BY Data_Mov, CAST(Z AS INTEGER)"),
                               binds(),
                               [](const Linha& x) { return Chave{diaDe(x, "Data_Mov"), numeroDe(x, "Z")}; }});
    if (!r.abrir())
        return falha(r.erro()), std::nullopt;
    while (r.proximo())
        m_reducoes.push_back(r.registro().copia());
    if (!r.erro().isEmpty())
        return falha(r.erro()), std::nullopt;
    return !m_reducoes.empty();
}

bool Gravador::R02() {
    for (const Linha& z : m_reducoes)
        if (!escrever(kR02, [&] {
                auto v = cabecalhoDe("R02", z, "Serie_IF", "MF", "Modelo", "Usuario");
                v.insert(v.end(), {contadorDe(z, "Z"), contadorDe(z, "COO_Fin"), contadorDe(z, "CRO"),
                                   dataDe(z, "Data_Mov"), dataDe(z, "Data_Z"), horaDe(z, "Hora_Emissao"),
                                   valorDe(z, "VB"), QStringLiteral("S")});
                return v;
            }()))
            return false;
    return true;
}

bool Gravador::R03() {
    const auto chave = [](const char* data) {
        return [data](const Linha& x) { return Chave{diaDe(x, data), numeroDe(x, "Z")}; };
    };
    LeitorPeriodo a(m_origem, {QStringLiteral("SELECT Serie_IF, MF, Modelo, Usuario, Z, Data_Z, Tp_ST, ST_IF, VT_A FROM Tb_60A WHERE Serie_IF = :serie AND") + periodoSql("Data_Z") +
                                   QStringLiteral(" ORDER BY Data_Z, CAST(Z AS INTEGER), ID"),
                               binds(), chave("Data_Z")});
    LeitorPeriodo t(m_origem,
                    {QStringLiteral("SELECT NFiscal, MF, Modelo, Usuario, Z, Data_Mov, Totalizador, Valor FROM Tb_Totalizadores WHERE NFiscal = :serie AND") + periodoSql("Data_Mov") +
                         QStringLiteral(" ORDER BY Data_Mov, CAST(Z AS INTEGER), ID_Totalizador"),
                     binds(), chave("Data_Mov")});
    if (!a.abrir())
        return falha(a.erro());
    if (!t.abrir())
        return falha(t.erro());
    bool temA = a.proximo();
    bool temT = t.proximo();
    for (const Linha& z : m_reducoes) {
        const Chave k{diaDe(z, "Data_Mov"), numeroDe(z, "Z")};
        const QString nomeZ = QStringLiteral("redução Z %1 de %2")
                                  .arg(numeroDe(z, "Z"))
                                  .arg(QDate::fromJulianDay(k[0]).toString(QStringLiteral("dd/MM/yyyy")));
        // Totals of a reduction not in the list (still open) are passed over.
        while (temA && a.chave() < k)
            temA = a.proximo();
        while (temA && a.chave() == k) {
            const Linha& x = a.registro();
            const auto codigo = codigoTotalizadorR03(texto(x, "Tp_ST"), texto(x, "ST_IF"), m_g);
            if (!codigo)
                return falha(QStringLiteral("Totalizador \"%1\" / \"%2\" sem código no ECF (%3): Registro de "
                                            "Movimento por ECF não gerado")
                                 .arg(texto(x, "Tp_ST"), texto(x, "ST_IF"), nomeZ));
            auto v = cabecalhoDe("R03", x, "Serie_IF", "MF", "Modelo", "Usuario");
            v.insert(v.end(), {contadorDe(x, "Z"), *codigo, valorDe(x, "VT_A")});
            if (!escrever(kR03, v))
                return false;
            temA = a.proximo();
        }
        while (temT && t.chave() < k)
            temT = t.proximo();
        while (temT && t.chave() == k) {
            const Linha& x = t.registro();
            auto v = cabecalhoDe("R03", x, "NFiscal", "MF", "Modelo", "Usuario");
            v.insert(v.end(), {contadorDe(x, "Z"), texto(x, "Totalizador"), valorDe(x, "Valor")});
            if (!escrever(kR03, v))
                return false;
            temT = t.proximo();
        }
    }
    if (!a.erro().isEmpty())
        return falha(a.erro());
    if (!t.erro().isEmpty())
        return falha(t.erro());
    return true;
}

const auto kChaveCupom = [](const Linha& x) { return Chave{numeroDe(x, "CCF"), numeroDe(x, "COO")}; };

// A part of the file's lines from R04 on: the rows `r` reads, written to `saida` (the file, or a
// block built apart) until `parar()` says they are no longer wanted; false with the reason in
// `erro` (none when stopped).
using Parar = std::function<bool()>;
using LinhasParte = bool (*)(LeitorPeriodo& r, SaidaArquivoFiscal& saida, QString* erro, const Parar& parar);

// The end of a part's rows: the reader's failure, if any.
bool fimDaLeitura(const LeitorPeriodo& r, QString* erro) {
    if (r.erro().isEmpty())
        return true;
    *erro = r.erro();
    return false;
}

// Every few thousand rows, a part read on another thread asks whether it is still wanted.
bool pararAgora(unsigned& n, const Parar& parar) { return ++n % 4096 == 0 && parar(); }

bool linhasR04(LeitorPeriodo& r, SaidaArquivoFiscal& saida, QString* erro, const Parar& parar) {
    std::vector<Valor> v;
    for (unsigned n = 0; r.proximo();) {
        if (pararAgora(n, parar))
            return false;
        const Linha& c = r.registro();
        const bool cancelado = status(c) != 0;
        cabecalhoEm(v, "R04", c, "S_Fiscal", "MF", "Modelo", "Usuario");
        acrescentar(v, contadorDe(c, "CCF"), contadorDe(c, "COO"), dataDe(c, "Data"), valorDe(c, "SubTotal"),
                    valorDe(c, "Desconto_ST"), textoEmLinha(c, "Tp_Desc", 1), valorDe(c, "Acre_SubTotal"),
                    textoEmLinha(c, "Tp_Acre", 1), valorDe(c, "Valor_Liquido"), TextoUtf8{cancelado ? "S" : "N"},
                    // A cancelled receipt's surcharge is cancelled with it.
                    cancelado ? valorDe(c, "Acre_SubTotal") : Valor(std::monostate{}), textoEmLinha(c, "ID_Mov", 1),
                    textoEmLinha(c, "Nome"), documento(texto(c, "Doc")));
        if (!saida.escrever(kR04, v)) {
            *erro = saida.erro();
            return false;
        }
    }
    return fimDaLeitura(r, erro);
}

// An R05 line built in place, the bytes the writer makes of the usual values: texts of visible
// ASCII, whole numbers and amounts that fit their fields, none negative. montar() answers false
// for anything else (a Null text, a letter to fold, a number too wide or negative), and the
// caller hands the row to the writer as values, which folds or refuses naming the field as always.
class LinhaR05 {
public:
    LinhaR05() { std::memcpy(m_l, "R05", 3); }

    bool montar(const Linha& i, qint64 quantidade, bool duas, bool cancelado, std::string_view codigo) {
        const auto codigoProduto = i.inteiro("Cod_Produto");
        if (!(texto(1, i, "S_Fiscal") && texto(2, i, "MF") && texto(3, i, "Modelo") && contador(4, i, "Usuario") &&
              contador(5, i, "Cupom_COO") && contador(6, i, "Cupom_CCF") && contador(7, i, "Id_Item") &&
              (codigoProduto ? numeroEmTexto(8, *codigoProduto) : texto(8, i, "Cod_Produto")) &&
              texto(9, i, "Descricao") && numero(10, quantidade) && texto(11, i, "UN", 3) &&
              dinheiro(12, i, "Valor_Venda") && dinheiro(13, i, "Desconto_Item") && dinheiro(14, i, "Acres_Item") &&
              dinheiro(15, i, "Valor_Liquido") && bytes(16, codigo) && bytes(17, cancelado ? "S" : "N") &&
              numero(18, cancelado ? quantidade : 0) && (cancelado ? dinheiro(19, i, "Valor_Liquido") : numero(19, 0)) &&
              (cancelado ? dinheiro(20, i, "Acres_Item") : numero(20, 0)) && texto(21, i, "IAT") &&
              texto(22, i, "IPPT") && numero(23, duas ? 2 : 3) && numero(24, 2)))
            return false;
        return true;
    }
    QByteArrayView linha() const { return {m_l, sizeof m_l}; }

private:
    static const Campo& campo(int k) { return kR05.campos[size_t(k)]; }
    char* em(int k) { return m_l + campo(k).inicio - 1; }

    // Visible ASCII, cut or blank-filled on the right.
    bool bytes(int k, std::string_view t) { return asciiNoCampo(em(k), campo(k).largura, t); }
    // A text column as textoEmLinha() takes it: trimmed, cut to `maximo`.
    bool texto(int k, const Linha& r, const char* coluna, size_t maximo = std::string_view::npos) {
        const auto b = r.textoUtf8(coluna);
        if (!b)
            return false;
        return bytes(k, aparado(*b).substr(0, maximo));
    }
    // A whole number in a text field: its digits.
    bool numeroEmTexto(int k, qint64 n) {
        char digitos[24];
        const auto fim = std::to_chars(digitos, digitos + sizeof digitos, n).ptr;
        return bytes(k, std::string_view(digitos, size_t(fim - digitos)));
    }
    // Zero-filled on the left; false when negative or too wide.
    bool numero(int k, qint64 n) { return digitosNoCampo(em(k), campo(k).largura, n); }
    // contadorDe()'s whole number or text of digits.
    bool contador(int k, const Linha& r, const char* coluna) {
        if (const auto n = r.inteiro(coluna))
            return numero(k, *n);
        if (const auto t = r.textoUtf8(coluna))
            if (const auto n = digitosDe(*t))
                return numero(k, *n);
        return false;
    }
    // valorDe()'s cents when it reads them as Dinheiro; zeros for Null.
    bool dinheiro(int k, const Linha& r, const char* coluna) {
        const Valor v = valorDe(r, coluna);
        if (const auto* d = std::get_if<Dinheiro>(&v))
            return numero(k, d->emCentavos());
        if (std::holds_alternative<std::monostate>(v))
            return numero(k, 0);
        return false;
    }

    char m_l[268];
};

bool linhasR05(LeitorPeriodo& r, SaidaArquivoFiscal& saida, QString* erro, const Parar& parar) {
    const auto falha = [erro](const QString& e) {
        *erro = e;
        return false;
    };
    // A month's items share a few tax codes: each pair is worked out once in a row of equals,
    // told apart by the columns' bytes when both are texts.
    std::optional<std::string> tpStAnterior, stAnterior;
    std::optional<QString> codigo;
    std::string codigoBytes; // the code's UTF-8, for the line built in place
    LinhaR05 linha;
    bool primeiro = true;
    std::vector<Valor> v;
    for (unsigned n = 0; r.proximo();) {
        if (pararAgora(n, parar))
            return false;
        const Linha& i = r.registro();
        const auto tpStBytes = i.textoUtf8("Tp_ST");
        const auto stBytes = i.textoUtf8("ST");
        const bool igual = !primeiro && tpStBytes && stBytes && tpStAnterior && stAnterior &&
                           *tpStBytes == *tpStAnterior && *stBytes == *stAnterior;
        if (!igual) {
            const QString tpSt = texto(i, "Tp_ST");
            const QString st = texto(i, "ST");
            codigo = codigoTotalizadorR05(tpSt, st);
            codigoBytes = codigo ? codigo->toStdString() : std::string();
            tpStAnterior = tpStBytes ? std::optional<std::string>(*tpStBytes) : std::nullopt;
            stAnterior = stBytes ? std::optional<std::string>(*stBytes) : std::nullopt;
            primeiro = false;
        }
        if (!codigo)
            return falha(QStringLiteral("Item %1 do COO %2 com situação tributária \"%3\" / \"%4\" desconhecida: "
                                        "Registro de Movimento por ECF não gerado")
                             .arg(texto(i, "Id_Item"), texto(i, "Cupom_COO"), texto(i, "Tp_ST"), texto(i, "ST")));
        // Whole hundredths when the quantity has at most two decimals, else thousandths.
        const qint64 milesimos = exatoDe(i, "QD", 3);
        const bool duas = milesimos % 10 == 0;
        const qint64 quantidade = duas ? milesimos / 10 : milesimos;
        const bool cancelado = status(i) != 0;
        if (linha.montar(i, quantidade, duas, cancelado, codigoBytes)) {
            if (!saida.escreverLinha(kR05, linha.linha()))
                return falha(saida.erro());
            continue;
        }
        cabecalhoEm(v, "R05", i, "S_Fiscal", "MF", "Modelo", "Usuario");
        // A whole-number product code (its column's type) is written as its digits, as texto() gives them.
        const auto codigoProduto = i.inteiro("Cod_Produto");
        acrescentar(v, contadorDe(i, "Cupom_COO"), contadorDe(i, "Cupom_CCF"), contadorDe(i, "Id_Item"),
                    codigoProduto ? Valor(*codigoProduto) : textoEmLinha(i, "Cod_Produto"), textoEmLinha(i, "Descricao"),
                    quantidade, textoEmLinha(i, "UN", 3), valorDe(i, "Valor_Venda"), valorDe(i, "Desconto_Item"),
                    valorDe(i, "Acres_Item"), valorDe(i, "Valor_Liquido"), *codigo, TextoUtf8{cancelado ? "S" : "N"},
                    cancelado ? Valor(quantidade) : Valor(std::monostate{}),
                    cancelado ? valorDe(i, "Valor_Liquido") : Valor(std::monostate{}),
                    cancelado ? valorDe(i, "Acres_Item") : Valor(std::monostate{}), textoEmLinha(i, "IAT"),
                    textoEmLinha(i, "IPPT"), qint64{duas ? 2 : 3}, qint64{2});
        if (!saida.escrever(kR05, v))
            return falha(saida.erro());
    }
    return fimDaLeitura(r, erro);
}

bool linhasR06(LeitorPeriodo& r, SaidaArquivoFiscal& saida, QString* erro, const Parar& parar) {
    for (unsigned n = 0; r.proximo();) {
        if (pararAgora(n, parar))
            return false;
        const Linha& d = r.registro();
        auto v = cabecalhoDe("R06", d, "N_Fiscal", "MF_Adicional", "Modelo_IF", "N_Usuario");
        v.insert(v.end(), {contadorDe(d, "COO"), contadorDe(d, "GNF"), contadorDe(d, "GRG"), contadorDe(d, "CDC"),
                           texto(d, "Denominacao"), dataDe(d, "Data_Fim"), horaDe(d, "Hora_Fim")});
        if (!saida.escrever(kR06, v)) {
            *erro = saida.erro();
            return false;
        }
    }
    return fimDaLeitura(r, erro);
}

bool linhasR07(LeitorPeriodo& r, SaidaArquivoFiscal& saida, QString* erro, const Parar& parar) {
    std::vector<Valor> v;
    for (unsigned n = 0; r.proximo();) {
        if (pararAgora(n, parar))
            return false;
        const Linha& p = r.registro();
        const bool estornado = p.valor("ID_Estorno").toInt() != 0;
        cabecalhoEm(v, "R07", p, "S_Fiscal", "MF", "Modelo", "Usuario");
        acrescentar(v, contadorDe(p, "COO"), contadorDe(p, "CCF"), std::monostate{}, textoEmLinha(p, "Finalizadora"),
                    valorDe(p, "Valor"), TextoUtf8{estornado ? "S" : "N"}, valorDe(p, "Valor_Estorno"));
        if (!saida.escrever(kR07, v)) {
            *erro = saida.erro();
            return false;
        }
    }
    return fimDaLeitura(r, erro);
}

// Receipts of the CCFs [de, ate) (either side open) of a query ordered by CCF first: a range
// takes the same receipts on both databases, so the merge gives it the rows it gives the period.
ConsultaPeriodo naFaixa(ConsultaPeriodo c, const char* ccf, std::optional<qint64> de, std::optional<qint64> ate) {
    const qsizetype ordem = c.sql.lastIndexOf(QStringLiteral(" ORDER BY "));
    QString filtro;
    if (de) {
        filtro += QStringLiteral(" AND %1 >= :ccfDe").arg(QLatin1String(ccf));
        c.binds.insert(QStringLiteral(":ccfDe"), qlonglong(*de));
    }
    if (ate) {
        filtro += QStringLiteral(" AND %1 < :ccfAte").arg(QLatin1String(ccf));
        c.binds.insert(QStringLiteral(":ccfAte"), qlonglong(*ate));
    }
    c.sql.insert(ordem, filtro);
    return c;
}

std::vector<Gravador::Parte> Gravador::partes(const std::vector<qint64>& cortes, bool pagamentosEmFaixas) const {
    const ConsultaPeriodo r04{QStringLiteral("SELECT S_Fiscal, MF, Modelo, Usuario, CCF, COO, Data, SubTotal, Desconto_ST, Tp_Desc, "
                                             "Acre_SubTotal, Tp_Acre, Valor_Liquido, Status, ID_Mov, Nome, Doc FROM Tb_Cupom WHERE S_Fiscal = :serie AND") +
                                  periodoSql("Data") + QStringLiteral(" ORDER BY CCF, CAST(COO AS INTEGER), Cod_Cupom"),
                              binds(), kChaveCupom};
    // Items with their receipt's counters, receipts in the order of R04 (the receipt's key after
    // the counters keeps two copies of one receipt apart; an index holds this order).
    const ConsultaPeriodo r05{
        QStringLiteral("SELECT i.S_Fiscal, i.MF, i.Modelo, i.Usuario, c.COO AS Cupom_COO, c.CCF AS Cupom_CCF, i.Id_Item, "
                       "i.Cod_Produto, i.Descricao, i.QD, i.UN, i.Valor_Venda, i.Desconto_Item, i.Acres_Item, "
                       "i.Valor_Liquido, i.Tp_ST, i.ST, i.Status, i.IAT, i.IPPT FROM Tb_ItemXCupom i "
                       "JOIN Tb_Cupom c ON c.Cod_Cupom = i.Cod_Cupom WHERE c.S_Fiscal = :serie AND") +
            periodoSql("c.Data") + QStringLiteral(" ORDER BY c.CCF, CAST(c.COO AS INTEGER), c.Cod_Cupom, i.Id_Item"),
        binds(), [](const Linha& x) { return Chave{numeroDe(x, "Cupom_CCF"), numeroDe(x, "Cupom_COO")}; }};
    const ConsultaPeriodo r06{QStringLiteral("SELECT N_Fiscal, MF_Adicional, Modelo_IF, N_Usuario, COO, GNF, GRG, CDC, Denominacao, "
                                             "Data_Fim, Hora_Fim FROM Tb_NFiscal WHERE N_Fiscal = :serie AND") +
                                  periodoSql("Data_Fim") + QStringLiteral(" ORDER BY CAST(COO AS INTEGER), GNF"),
                              binds(), [](const Linha& x) { return Chave{numeroDe(x, "COO"), numeroDe(x, "GNF")}; }};
    const ConsultaPeriodo r07{QStringLiteral("SELECT S_Fiscal, MF, Modelo, Usuario, COO, CCF, Finalizadora, Valor, ID_Estorno, "
                                             "Valor_Estorno FROM Tb_FinalizadoraXCupom WHERE S_Fiscal = :serie AND") +
                                  periodoSql("Data") + QStringLiteral(" ORDER BY CCF, COO, ID"),
                              binds(), kChaveCupom};
    std::vector<Parte> p;
    // A query in the ranges every `passo`-th cut starts (0: whole). A receipt's line is a tenth
    // of its items' lines: its ranges take several of the items' ranges, so fewer queries run.
    const auto emFaixas = [&](const ConsultaPeriodo& consulta, const char* ccf, LinhasParte linhas, size_t passo) {
        std::vector<qint64> c;
        for (size_t k = passo; passo > 0 && k <= cortes.size(); k += passo)
            c.push_back(cortes[k - 1]);
        for (size_t k = 0; k <= c.size(); ++k)
            p.push_back({c.empty() ? consulta
                                   : naFaixa(consulta, ccf, k > 0 ? std::optional(c[k - 1]) : std::nullopt,
                                             k < c.size() ? std::optional(c[k]) : std::nullopt),
                         linhas});
    };
    emFaixas(r04, "CCF", linhasR04, 4);
    emFaixas(r05, "c.CCF", linhasR05, 1);
    emFaixas(r06, "", linhasR06, 0);
    emFaixas(r07, "CCF", linhasR07, pagamentosEmFaixas ? 4 : 0);
    return p;
}

bool Gravador::escreverParte(const Parte& p) {
    LeitorPeriodo r(m_origem, p.consulta);
    if (!r.abrir())
        return falha(r.erro());
    QString erro;
    return p.linhas(r, *m_arq, &erro, [] { return false; }) || falha(erro);
}

bool Gravador::R04aR07() {
    const int leitores = m_exec.leitores > 0 ? m_exec.leitores : std::min(4, QThread::idealThreadCount() - 1);
    if (leitores > 1 && cuponsNoPeriodo() > m_exec.cuponsPorFaixa) {
        if (const auto r = emParalelo(leitores))
            return *r;
    }
    for (const Parte& p : partes({}, false))
        if (!escreverParte(p))
            return false;
    return true;
}

// The period's receipts in both databases (a receipt in both counted twice): enough to read in ranges?
qint64 Gravador::cuponsNoPeriodo() {
    qint64 n = 0;
    for (const FonteDados* f : {m_origem.servidor ? &*m_origem.servidor : nullptr, &m_origem.local}) {
        if (!f)
            continue;
        LeitorPeriodo r({std::nullopt, *f},
                        {QStringLiteral("SELECT COUNT(*) AS n FROM Tb_Cupom WHERE S_Fiscal = :serie AND") + periodoSql("Data"),
                         binds(), [](const Linha&) { return Chave{}; }});
        if (r.abrir() && r.proximo())
            n += numeroDe(r.registro(), "n");
    }
    return n;
}

// One part built by a reader thread.
struct ParteLida {
    BlocoArquivoFiscal bloco{Codificacao::Ascii};
    QString erro;
    bool pedeQt = false;
    bool pronta = false;
};

std::optional<bool> Gravador::emParalelo(int leitores) {
    // Each thread reads on connections of its own, all on one state of each database.
    ConexoesLeitura locais, servidores;
    {
        ErroBanco e;
        if (!locais.abrir(Banco::conexao(m_origem.local, &e), leitores) ||
            (m_origem.servidor && !servidores.abrir(Banco::conexao(*m_origem.servidor, &e), leitores)))
            return std::nullopt; // read on the program's connections, in one range
    }
    // The cuts, in that state: a CCF where a range starts, every few hundred receipts of either
    // database, only where the CCF changes (a receipt's items, and two copies of one, stay in one
    // range). Cut only when every row's CCF in each database is a whole number held as one, so
    // "CCF < cut" splits the rows on both exactly as their order does. Nothing when one is not.
    const auto cortesDe = [&](const QString& tabela, int porFaixa) -> std::optional<std::vector<qint64>> {
        std::vector<qint64> c;
        for (ConexaoLeitura* conexao : {m_origem.servidor ? &servidores[0] : nullptr, &locais[0]}) {
            if (!conexao)
                continue;
            LeitorPeriodo r({std::nullopt, m_origem.local},
                            {QStringLiteral("SELECT CCF FROM %1 WHERE S_Fiscal = :serie AND").arg(tabela) + periodoSql("Data") +
                                 QStringLiteral(" ORDER BY CCF"),
                             binds(), [](const Linha& x) { return Chave{numeroDe(x, "CCF")}; }});
            r.usarConexoes(nullptr, *conexao);
            if (!r.abrir())
                return std::nullopt;
            std::optional<qint64> anterior;
            int desdeOCorte = 0;
            while (r.proximo()) {
                const auto ccf = r.registro().inteiroGuardado("CCF");
                if (!ccf || (anterior && *ccf < *anterior))
                    return std::nullopt;
                if (anterior && *ccf != *anterior && porFaixa > 0 && desdeOCorte >= porFaixa) {
                    c.push_back(*ccf);
                    desdeOCorte = 0;
                }
                anterior = ccf;
                ++desdeOCorte;
            }
            if (!r.erro().isEmpty())
                return std::nullopt;
        }
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        return c;
    };
    const auto cortes = cortesDe(QStringLiteral("Tb_Cupom"), m_exec.cuponsPorFaixa);
    if (!cortes || cortes->empty())
        return std::nullopt;
    // The payments in the same ranges when their CCFs allow it, else in one part.
    const bool pagamentosEmFaixas = cortesDe(QStringLiteral("Tb_FinalizadoraXCupom"), 0).has_value();
    const std::vector<Parte> p = partes(*cortes, pagamentosEmFaixas);
    m_partesLadoALado = int(p.size());
    std::vector<ParteLida> lidas(p.size());
    std::mutex m;
    std::condition_variable cv;
    size_t proxima = 0, escritas = 0;
    // Written blocks, emptied with their room kept, for the next parts: the same few buffers
    // serve the whole period.
    std::vector<BlocoArquivoFiscal> livres;
    bool encerrar = false;
    // The first part that failed: no later one is wanted.
    std::atomic<size_t> falhou{p.size()};
    // Parts built and not yet written stay few, so memory does not grow with the period.
    const size_t janela = size_t(leitores) + 1;
    const auto trabalho = [&](int w) {
        for (;;) {
            size_t k;
            {
                std::unique_lock l(m);
                cv.wait(l, [&] { return encerrar || proxima >= p.size() || proxima < escritas + janela; });
                if (encerrar || proxima >= p.size() || proxima > falhou)
                    return;
                k = proxima++;
                if (!livres.empty()) {
                    lidas[k].bloco = std::move(livres.back());
                    livres.pop_back();
                }
            }
            ParteLida& f = lidas[k];
            LeitorPeriodo r(m_origem, p[k].consulta);
            r.usarConexoes(m_origem.servidor ? &servidores[w] : nullptr, locais[w]);
            bool ok = r.abrir();
            if (!ok) {
                f.erro = r.erro();
                f.pedeQt = r.pedeQt();
            } else {
                ok = p[k].linhas(r, f.bloco, &f.erro, [&] { return k > falhou; });
            }
            if (!ok && !f.pedeQt) {
                size_t antes = falhou;
                while (k < antes && !falhou.compare_exchange_weak(antes, k)) {
                }
            }
            {
                std::lock_guard l(m);
                f.pronta = true;
            }
            cv.notify_all();
        }
    };
    struct Linhas {
        std::vector<std::thread> t;
        std::function<void()> encerrar;
        ~Linhas() {
            encerrar();
            for (std::thread& x : t)
                x.join();
        }
    } linhas{{}, [&] {
                 {
                     std::lock_guard l(m);
                     encerrar = true;
                 }
                 falhou = 0; // a part still being read stops at its next check
                 cv.notify_all();
             }};
    for (int w = 0; w < leitores; ++w)
        linhas.t.emplace_back(trabalho, w);
    // The parts written in file order; the first that failed stops the file with its reason.
    for (size_t k = 0; k < p.size(); ++k) {
        ParteLida& f = lidas[k];
        {
            std::unique_lock l(m);
            cv.wait(l, [&] { return f.pronta; });
        }
        if (f.pedeQt) {
            // A query only Qt reads: this part on the program's connections, here.
            if (!escreverParte(p[k]))
                return false;
        } else if (!f.erro.isEmpty()) {
            return falha(f.erro);
        } else if (!m_arq->acrescentar(f.bloco)) {
            return falha(m_arq->erro());
        }
        f.bloco.esvaziar();
        {
            std::lock_guard l(m);
            livres.push_back(std::move(f.bloco));
            ++escritas;
        }
        cv.notify_all();
    }
    return true;
}

ResultadoMovimento Gravador::rodar() {
    ResultadoMovimento res;
    res.caminho = QDir(m_ctx.amb->pastaPrograma).filePath(m_exec.NomeArquivoMovimento);
    const auto r01 = R01();
    if (!r01) {
        res.erro = m_erro;
        if (m_arq)
            m_arq->descartar();
        return res;
    }
    if (!*r01) {
        res.fim = FimMovimento::Interrompido;
        return res;
    }
    const auto reducoes = lerReducoes();
    if (!reducoes) {
        m_arq->descartar();
        res.erro = m_erro;
        return res;
    }
    if (!*reducoes) {
        m_arq->descartar();
        m_ctx.msg->aviso(QStringLiteral("No Período informado não existe Movimento para o ECF Selecionado"),
                         m_g.TituloSistema, Icone::Informacao);
        res.fim = FimMovimento::Interrompido;
        return res;
    }
    const bool ok = escreverR01() && R02() && R03() && R04aR07();
    res.partesLadoALado = m_partesLadoALado;
    if (!ok) {
        m_arq->descartar();
        res.erro = m_erro;
        return res;
    }
    if (!m_arq->concluir(&m_ctx, Assinatura::SomenteUm)) {
        m_arq->descartar();
        m_ctx.msg->erro(QStringLiteral("Erro ao Assinar Registro de movimentação de ECF!"), m_g.TituloSistema);
        res.erro = QStringLiteral("Erro ao Assinar Registro de movimentação de ECF! %1").arg(m_arq->erro());
        return res;
    }
    res.fim = FimMovimento::Gerado;
    return res;
}

} // namespace

std::optional<QString> nomeArquivoMovimento(const QString& codigoNacional, const QString& serie, const QDate& dia,
                                            QString* erro) {
    const QString codigo = codigoNacional.trimmed().leftJustified(6, u' ', true);
    QString s = serie.trimmed();
    s = s.size() >= 14 ? s.right(14) : s.rightJustified(14, u'0');
    for (const auto& [parte, rotulo] : {std::pair{codigo, QStringLiteral("código nacional do ECF")},
                                        std::pair{s, QStringLiteral("número de série")}})
        if (const auto recusa = recusaParteNome(parte, rotulo)) {
            *erro = *recusa;
            return std::nullopt;
        }
    return codigo + s + dia.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".TXT");
}

std::optional<QString> codigoTotalizadorR03(const QString& tpSt, const QString& stIf, const EstadoGlobal& g) {
    const QString t = tpSt.trimmed();
    const QString st = FormaFiscal::situacao(stIf);
    static const QRegularExpression taxa(QStringLiteral("^\\d{4}$"));
    if (!t.isEmpty()) {
        const QString letra = t.left(1);
        if ((letra == u'T' || letra == u'S') && t.size() == 3 && t.mid(1).toInt() > 0 && taxa.match(st).hasMatch())
            return t.mid(1, 2) + letra + st;
        static const QHash<QString, QString> codigos{
            {QStringLiteral("FT"), QStringLiteral("F1")},  {QStringLiteral("IT"), QStringLiteral("I1")},
            {QStringLiteral("NT"), QStringLiteral("N1")},  {QStringLiteral("FS"), QStringLiteral("FS1")},
            {QStringLiteral("IS"), QStringLiteral("IS1")}, {QStringLiteral("NS"), QStringLiteral("NS1")},
            {QStringLiteral("CT"), QStringLiteral("Can-T")}, {QStringLiteral("DT"), QStringLiteral("DT")}};
        if (const auto it = codigos.constFind(t); it != codigos.cend())
            return *it;
        return std::nullopt;
    }
    // A return-file day: the code from ST_IF, a rate through the slot the settings give it.
    static const QHash<QString, QString> porSituacao{
        {QStringLiteral("F"), QStringLiteral("F1")},      {QStringLiteral("I"), QStringLiteral("I1")},
        {QStringLiteral("N"), QStringLiteral("N1")},      {QStringLiteral("CANC"), QStringLiteral("Can-T")},
        {QStringLiteral("DESC"), QStringLiteral("DT")}};
    if (const auto it = porSituacao.constFind(st); it != porSituacao.cend())
        return *it;
    if (!taxa.match(st).hasMatch())
        return std::nullopt;
    for (size_t i = 0; i < g.ValorAliquota.size(); ++i) {
        const QString tipo = g.TipoAliquota[i].trimmed();
        if ((tipo != QLatin1String("T") && tipo != QLatin1String("S")) || g.ValorAliquota[i].trimmed().isEmpty())
            continue;
        if (quatroDigitos(g.ValorAliquota[i]) == st)
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')) + tipo + st;
    }
    return std::nullopt;
}

std::optional<QString> codigoTotalizadorR05(const QString& tpSt, const QString& st) {
    const QString t = QString(tpSt).remove(u' ');
    if (t == QLatin1String("F") || t == QLatin1String("I") || t == QLatin1String("N"))
        return t + QStringLiteral("1");
    const auto digitos = [](const QString& x) {
        for (const QChar c : x)
            if (c < u'0' || c > u'9')
                return false;
        return !x.isEmpty();
    };
    // A slot: "T" or "S" and two digits; the rate as stored, in at most four digits.
    if (t.size() != 3 || (t[0] != u'T' && t[0] != u'S') || !digitos(t.mid(1)))
        return std::nullopt;
    const QString taxa = st.size() == 4 && digitos(st) ? st : FormaFiscal::situacao(st);
    if (taxa.size() > 4 || !digitos(taxa))
        return std::nullopt;
    return t.mid(1, 2) + t.left(1) + taxa.rightJustified(4, u'0');
}

ResultadoMovimento gravaMovimentoECF(Contexto& ctx, ExecucaoMovimento& exec, const OrigemPeriodo& origem) {
    QString erro;
    const auto nome = nomeArquivoMovimento(exec.CodigoNacionalECF, exec.NumeroSerieECF, exec.dataNome, &erro);
    if (!nome) {
        ResultadoMovimento r;
        r.erro = erro;
        return r;
    }
    exec.NomeArquivoMovimento = *nome;
    Gravador gr(ctx, exec, origem);
    ResultadoMovimento r = gr.rodar();
    exec.NomeArquivoMovimento = r.caminho;
    return r;
}

void GeraMovimentoECFDiario(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const auto avisar = [&](const QString& texto) {
        Funcoes_Genericas::MostraMensagem(ctx, texto);
        (void)Funcoes_Genericas::GravaLog(ctx, texto);
    };
    if (g.CodigoNacionalECF.trimmed().isEmpty()) {
        ctx.msg->erro(QStringLiteral("Código Nacional de Identificação do ECF não Cadastrado"), g.TituloSistema);
        return;
    }
    if (g.DataMovimentoECF.trimmed().isEmpty())
        (void)Comandos_Impressora::DataMovimentoUltimaReducao(ctx);
    const QDate dia = QDate::fromString(g.DataMovimentoECF.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!dia.isValid()) {
        avisar(QStringLiteral("Data do movimento da última redução não lida: Registro de Movimento por ECF não gerado"));
        return;
    }
    const auto origem = ArquivoFiscal::origemPeriodo(ctx);
    if (!origem.origem) {
        avisar(origem.erro);
        return;
    }
    if (origem.servidorNaoLido)
        avisar(QStringLiteral("Servidor não lido: Movimento por ECF gerado com os registros locais"));
    ExecucaoMovimento exec{dia, dia, g.NumeroSerieECF.trimmed(), g.CodigoNacionalECF, dia, {}};
    const ResultadoMovimento r = gravaMovimentoECF(ctx, exec, *origem.origem);
    switch (r.fim) {
    case FimMovimento::Gerado:
        ctx.msg->mostrar({g.TituloSistema, QStringLiteral("Registro Gerado com Sucesso!  \r\n") +
                                               QDir::toNativeSeparators(r.caminho),
                          Icone::Nenhum, Botoes::Ok, 1});
        break;
    case FimMovimento::Interrompido:
        Funcoes_Genericas::MostraMensagem(ctx, QStringLiteral("OK"));
        break;
    case FimMovimento::Falhou:
        avisar(r.erro);
        break;
    }
}

} // namespace lumivo::PAF
