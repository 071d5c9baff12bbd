#include "sintegra/Registro60.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Mensagens.h"
#include "base/Variaveis_Globais.h"
#include "fiscalmenu/ItensDosCupons.h"
#include "sintegra/LeiauteSintegra.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

namespace lumivo::Sintegra {

using ArquivoFiscal::Chave;
using ArquivoFiscal::ConsultaPeriodo;
using ArquivoFiscal::ItensDosCupons;
using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::LeitorPeriodo;
using ArquivoFiscal::Linha;
using ArquivoFiscal::Preenchimento;
using ArquivoFiscal::TipoCampo;
using ArquivoFiscal::Valor;
using ArquivoFiscal::diaDe;
using ArquivoFiscal::digitosNoCampo;
using ArquivoFiscal::exatoDe;
using ArquivoFiscal::inteiroDe;
using ArquivoFiscal::numeroDe;

namespace {

const QString kModelo = QStringLiteral("2D");

using T = ArquivoFiscal::TipoCampo;

// Record 60R in the public layout: the product code is a text field.
const LayoutRegistro kRegistro60R{"60R",
                                  kComprimentoSintegra,
                                  {{"tipo", 1, 3, T::Texto, Preenchimento::BrancosDireita},
                                   {"mês e ano", 4, 6, T::Contador, Preenchimento::ZerosEsquerda},
                                   {"código do produto", 10, 14, T::Texto, Preenchimento::BrancosDireita},
                                   {"quantidade", 24, 13, T::Quantidade, Preenchimento::ZerosEsquerda},
                                   {"valor bruto", 37, 16, T::Dinheiro, Preenchimento::ZerosEsquerda},
                                   {"base de cálculo do ICMS", 53, 16, T::Dinheiro, Preenchimento::ZerosEsquerda},
                                   {"situação tributária", 69, 4, T::Texto, Preenchimento::BrancosDireita},
                                   {"brancos", 73, 54, T::Texto, Preenchimento::BrancosDireita}}};

// A 60R key: the month (yyyymm), the code (as a number when it is one, so codes come in the
// tables' order) and the situation.
struct Chave60R {
    qint64 mes = 0;
    qint64 numero = 0;
    QString codigo;
    QString situacao;
    bool operator<(const Chave60R& o) const {
        return std::tie(mes, numero, codigo, situacao) < std::tie(o.mes, o.numero, o.codigo, o.situacao);
    }
};

// A closed fiscal day of a printer, as Tb_Z holds it.
struct DiaFiscal {
    QDate dia;
    QString serie;   // as stored: the key of the day's rows
    QString serie20; // as written
    qint64 z = 0;
    qint64 ordem = 0; // the serial's place among the month's serials, in the order of the file
    QSqlRecord linha;
};

QString textoDe(const QSqlRecord& r, const char* c) { return r.value(QLatin1String(c)).toString().trimmed(); }

// A counter column: its number, or the text as it stands so the writer names the field.
Valor contador(const QVariant& v) {
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::monostate{};
    bool ok = false;
    const qint64 n = inteiroDe(v, &ok);
    if (ok)
        return n;
    return v.toString().trimmed();
}

Valor contador(const Linha& r, const char* c) {
    if (const auto n = r.inteiro(c))
        return *n;
    return contador(r.valor(c));
}

// A money column in cents; Null as zeros.
Valor dinheiro60(const QVariant& v) {
    if (v.isNull())
        return std::monostate{};
    return Dinheiro::centavos(Exato::doBanco(v, 2));
}

QDate dataDe60(const QVariant& v) {
    QDate d = v.toDate();
    if (!d.isValid())
        d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d;
}

QString nomeDia(const DiaFiscal& d) {
    return QStringLiteral("%1, ECF %2").arg(d.dia.toString(QStringLiteral("dd/MM/yyyy")), d.serie.trimmed());
}

// Millionths to cents, halves away from zero.
qint64 centavos(qint64 milionesimos) { return Exato::arredonda(milionesimos, 6, 2); }

// A 60I line built in place, the bytes the layout writer makes of the usual values: texts of
// plain ASCII, numbers that fit their fields, none negative. montar() answers false for anything
// else, which the caller then hands to the writer as values (it folds, or refuses naming the
// field).
class Linha60I {
public:
    // The day's head: type, subtype, date, serial, model.
    bool dia(const QDate& dia, const QString& serie20) {
        if (!dia.isValid() || dia.year() < 1 || dia.year() > 9999)
            return false;
        std::memcpy(m_l, "60I", 3);
        numero(3, dia.year() * 10000 + dia.month() * 100 + dia.day(), 8);
        std::memcpy(m_l + 31, "2D", 2);
        std::memset(m_l + 110, ' ', 16);
        return texto(11, serie20, 20);
    }
    bool montar(qint64 coo, qint64 item, const QString& codigo, qint64 milesimos, qint64 valor, qint64 icms,
                const QString& situacao) {
        return numero(33, coo, 6) && numero(39, item, 3) && texto(42, codigo, 14) && numero(56, milesimos, 13) &&
               numero(69, valor, 13) && numero(82, valor, 12) && texto(94, situacao, 4) && numero(98, icms, 12);
    }
    QByteArrayView bytes() const { return {m_l, kComprimentoSintegra}; }

private:
    // Zero-filled on the left; false when negative or too wide.
    bool numero(int inicio, qint64 n, int largura) { return digitosNoCampo(m_l + inicio, largura, n); }
    // Cut or blank-filled on the right; false when a character needs the writer's folding.
    bool texto(int inicio, const QString& t, int largura) {
        const qsizetype n = std::min<qsizetype>(t.size(), largura);
        const QChar* c = t.constData();
        for (qsizetype i = 0; i < t.size(); ++i)
            if (c[i].unicode() < 0x20 || c[i].unicode() >= 0x7F)
                return false;
        for (qsizetype i = 0; i < n; ++i)
            m_l[inicio + i] = char(c[i].unicode());
        std::memset(m_l + inicio + n, ' ', static_cast<size_t>(largura - n));
        return true;
    }

    char m_l[kComprimentoSintegra];
};

class Escritor60 {
public:
    explicit Escritor60(ExecucaoSintegra& e) : m_e(e), m_g(*e.ctx.g) {}

    ResultadoRegistros rodar();

private:
    std::optional<std::vector<DiaFiscal>> diasFechados();
    bool escrever(const LayoutRegistro& l, const std::vector<Valor>& v) {
        if (!m_e.arquivo.escrever(l, v))
            return falha(m_e.arquivo.erro());
        m_e.contadores.mais(60);
        return true;
    }
    bool falha(const QString& erro) {
        if (m_erro.isEmpty())
            m_erro = erro;
        return false;
    }
    Parametros binds(const DiaFiscal& d) const {
        return {{QStringLiteral(":serie"), d.serie}, {QStringLiteral(":dia"), d.dia}};
    }
    // The month's serials as the queries select them: "CASE serial" arms giving each its place, the
    // list of them, and their binds.
    void series(QString& casos, QString& lista, Parametros& b) const;
    // The month's rows of a day table, on one reader per table: `selecao` and `filtro` take the
    // serial's place as Ordem_Serie and the month's serials, ordered by day and that place first.
    bool abrir(std::unique_ptr<LeitorPeriodo>& r, bool& tem, const QString& colunas, const char* tabela,
               const char* serie, const char* data, const char* ordem);
    // Moves `r` to the rows of day `d`: true while there is one.
    bool noDia(LeitorPeriodo& r, bool& tem, const DiaFiscal& d) {
        const Chave k{d.dia.toJulianDay(), d.ordem};
        while (tem && r.chave() < k)
            tem = r.proximo();
        return tem && r.chave() == k;
    }
    bool registro60M(const DiaFiscal& d);
    bool registro60A(const DiaFiscal& d);
    bool registro60D(const DiaFiscal& d);
    // The month's 60R lines, from the sums the 60D rows of the closed days left.
    bool registro60R();
    bool abrirCupons(std::unique_ptr<LeitorPeriodo>& r, bool& tem, const std::vector<QDate>& dias);
    bool registro60I(const DiaFiscal& d, bool repetido);
    // The 60I lines of one receipt, its item rows next in `itens`.
    bool cupom60I(const DiaFiscal& d, const Linha& cupom, ItensDosCupons& itens);
    // The X4 situation of a stored tax code, worked out once per code and kind (a month's
    // items alternate between a few codes).
    struct Situacao {
        std::optional<QString> x4;
        qint64 taxa = 0; // a four-digit rate as a number (1800); 0 for F, I, N
    };
    const Situacao& situacao(const QString& st, bool slot) {
        auto& cache = slot ? m_situacoesSlot : m_situacoes;
        auto it = cache.find(st);
        if (it == cache.end()) {
            Situacao s{situacaoTributaria(st, m_g, slot)};
            if (s.x4 && s.x4->size() == 4)
                s.taxa = s.x4->toLongLong();
            it = cache.emplace(st, std::move(s)).first;
        }
        return it->second;
    }

    ExecucaoSintegra& m_e;
    const EstadoGlobal& m_g;
    QString m_erro;
    std::vector<QString> m_series; // the month's serials as stored, in the file's order
    std::unique_ptr<LeitorPeriodo> m_60A, m_totais, m_60D;
    // 60R: thousandths and millionths sold per month, product and situation, over the same days
    // and rows as 60D; bounded by the products sold.
    std::map<Chave60R, std::pair<qint64, qint64>> m_resumo60R;
    bool m_tem60A = false, m_temTotais = false, m_tem60D = false;
    std::unordered_map<QString, Situacao> m_situacoes, m_situacoesSlot; // references stay valid
    // Every closed day read is one Tb_Z row of one side (m_ladoServidor), the other side has
    // none, and each date is stored as the 60I query binds it: when every 60I item comes from
    // that side too, the 60I items are exactly the items record 75 lists, and their first item
    // per code is kept for it (ExecucaoSintegra::primeirosItens).
    bool m_diasExatos = true;
    bool m_ladoServidor = false;
    bool m_guardaPrimeiros = false;
    QHash<qint64, PrimeiroItem> m_primeiros;

    // The month's 60I receipts, and each database's items of a day, read beside them in their order
    // (their server connection kept for the run).
    std::unique_ptr<LeitorPeriodo> m_cupons;
    bool m_temCupom = false;
    std::unique_ptr<ItensDosCupons> m_itensServidor, m_itensLocal;
    // A receipt's items read and not yet written: the server's are put in item order first.
    struct Item60I {
        bool cancelado = false;
        qint64 valor = 0;               // cents
        QString st;                     // as stored
        std::optional<qint64> id;       // Id_Item when a whole number
        QVariant idValor;               // else as read
        qint64 ordem = 0;               // its place in item order, a missing number as its engine sorts it
        std::optional<qint64> produto;  // Cod_Produto when a whole number
        QVariant produtoValor;          // else as read
        qint64 milesimos = 0;
    };
    std::vector<Item60I> m_itens60I;
    std::optional<Linha60I> m_linha60I;
    bool m_cabecalho60I = false;
    std::vector<Valor> m_valores60I;
    const QString m_canc60I = QStringLiteral("CANC");
    // The last tax code read and its situation, most items repeating it; product codes as text.
    QString m_ultimoSt60I;
    const Situacao* m_ultimaSituacao60I = nullptr;
    bool m_primeiro60I = true;
    QHash<qint64, QString> m_codigos60I;
};

void Escritor60::series(QString& casos, QString& lista, Parametros& b) const {
    for (size_t i = 0; i < m_series.size(); ++i) {
        casos += QStringLiteral(" WHEN :c%1 THEN %1").arg(i);
        lista += (i ? QStringLiteral(", :i%1") : QStringLiteral(":i%1")).arg(i);
        b.insert(QStringLiteral(":c%1").arg(i), m_series[i]);
        b.insert(QStringLiteral(":i%1").arg(i), m_series[i]);
    }
}

bool Escritor60::abrir(std::unique_ptr<LeitorPeriodo>& r, bool& tem, const QString& colunas, const char* tabela,
                       const char* serie, const char* data, const char* ordem) {
    QString casos, lista;
    Parametros b{{QStringLiteral(":ini"), m_e.periodo.DataInicial}, {QStringLiteral(":fim"), m_e.periodo.DataFinal}};
    series(casos, lista, b);
    const QString s = QLatin1String(serie), d = QLatin1String(data);
    r = std::make_unique<LeitorPeriodo>(
        m_e.origem,
        ConsultaPeriodo{QStringLiteral("SELECT %1, %2, CASE %3%4 END AS Ordem_Serie FROM %5 WHERE %3 IN (%6) AND %2 "
                                       "BETWEEN :ini AND :fim ORDER BY %2, Ordem_Serie, %7")
                            .arg(colunas, d, s, casos, QLatin1String(tabela), lista, QLatin1String(ordem)),
                        b, [data](const Linha& x) { return Chave{diaDe(x, data), numeroDe(x, "Ordem_Serie")}; }});
    if (!r->abrir())
        return falha(r->erro());
    tem = r->proximo();
    return r->erro().isEmpty() || falha(r->erro());
}

// Every closed printer day of the period on both sides; a day found on both (same serial and
// reduction) is the server's. A month holds one row a day per printer: read whole.
std::optional<std::vector<DiaFiscal>> Escritor60::diasFechados() {
    std::vector<DiaFiscal> dias;
    std::map<std::pair<QString, qint64>, size_t> vistos;
    std::vector<std::pair<QString, QDate>> descartados;
    std::vector<std::pair<FonteDados, bool>> fontes;
    if (m_e.origem.servidor)
        fontes.emplace_back(*m_e.origem.servidor, true);
    fontes.emplace_back(m_e.origem.local, false);
    int ladosComDias = 0;
    for (const auto& [f, servidor] : fontes) {
        bool algum = false;
        ErroBanco erro;
        QSqlDatabase db = Banco::conexao(f, &erro);
        if (!db.isOpen() && !db.open()) {
            falha(erro.ok() ? db.lastError().text() : erro.descricao);
            return std::nullopt;
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT Serie_IF, Data_Mov, CX, COO_INI, COO_Fin, Z, CRO, VB, GT FROM Tb_Z "
                                 "WHERE COO_Fin IS NOT NULL AND COALESCE(Serie_NFCe, '') = '' "
                                 "AND Data_Mov BETWEEN :ini AND :fim"));
        q.bindValue(QStringLiteral(":ini"), m_e.periodo.DataInicial);
        q.bindValue(QStringLiteral(":fim"), m_e.periodo.DataFinal);
        if (!q.exec()) {
            falha(q.lastError().text());
            return std::nullopt;
        }
        while (q.next()) {
            DiaFiscal d;
            d.linha = q.record();
            d.serie = d.linha.value(QStringLiteral("Serie_IF")).toString();
            d.serie20 = serieSintegra(d.serie);
            const QVariant data = d.linha.value(QStringLiteral("Data_Mov"));
            d.dia = dataDe60(data);
            algum = true;
            const bool exata = data.typeId() == QMetaType::QDate ||
                               (data.typeId() == QMetaType::QString && data.toString() == d.dia.toString(Qt::ISODate));
            if (!d.dia.isValid() || !exata)
                m_diasExatos = false;
            bool ok = false;
            d.z = inteiroDe(d.linha.value(QStringLiteral("Z")), &ok);
            const auto chave = std::pair{d.serie.trimmed(), d.z};
            if (vistos.contains(chave)) {
                descartados.emplace_back(d.serie, d.dia);
                continue;
            }
            vistos.emplace(chave, dias.size());
            dias.push_back(std::move(d));
        }
        if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
            falha(q.lastError().text());
            return std::nullopt;
        }
        if (algum) {
            ++ladosComDias;
            m_ladoServidor = servidor;
        }
    }
    if (ladosComDias > 1)
        m_diasExatos = false;
    // A row left out as a repeated reduction whose serial and date no kept day has: its items are
    // not read by 60I.
    for (const auto& [serie, dia] : descartados)
        if (std::none_of(dias.begin(), dias.end(), [&](const DiaFiscal& d) { return d.serie == serie && d.dia == dia; }))
            m_diasExatos = false;
    std::sort(dias.begin(), dias.end(), [](const DiaFiscal& a, const DiaFiscal& b) {
        return std::tie(a.dia, a.serie20, a.z) < std::tie(b.dia, b.serie20, b.z);
    });
    return dias;
}

bool Escritor60::registro60M(const DiaFiscal& d) {
    const QSqlRecord& z = d.linha;
    const QString cx = soDigitos(textoDe(z, "CX"));
    return escrever(kRegistro60M,
                    {QStringLiteral("60"), QStringLiteral("M"), d.dia, d.serie20,
                     cx.isEmpty() ? Valor(std::monostate{}) : Valor(cx), kModelo,
                     contador(z.value(QStringLiteral("COO_INI"))),
                     contador(z.value(QStringLiteral("COO_Fin"))), contador(z.value(QStringLiteral("Z"))),
                     contador(z.value(QStringLiteral("CRO"))), dinheiro60(z.value(QStringLiteral("VB"))),
                     dinheiro60(z.value(QStringLiteral("GT"))), QString()});
}

bool Escritor60::registro60A(const DiaFiscal& d) {
    m_e.mostraProgresso(QStringLiteral("Registro 60A"));
    // The day's ISS cancellations and discounts, each counted only when the day holds exactly one.
    std::map<QString, std::pair<int, qint64>> extras;
    while (noDia(*m_totais, m_temTotais, d)) {
        const Linha& t = m_totais->registro();
        auto& [n, valor] = extras[t.valor("Totalizador").toString().trimmed()];
        ++n;
        valor = Exato::doBanco(t.valor("Valor"), 2);
        m_temTotais = m_totais->proximo();
    }
    if (!m_totais->erro().isEmpty())
        return falha(m_totais->erro());
    const auto extra = [&](const char* codigo) -> qint64 {
        const auto it = extras.find(QLatin1String(codigo));
        return it != extras.end() && it->second.first == 1 ? it->second.second : 0;
    };

    for (; noDia(*m_60A, m_tem60A, d); m_tem60A = m_60A->proximo()) {
        const Linha& x = m_60A->registro();
        const QString tp = x.valor("Tp_ST").toString().trimmed();
        const QString st = x.valor("ST_IF").toString().trimmed();
        // A return-file capture leaves Tp_ST empty: its ST_IF then tells the service totalizers.
        const QString tipo = tp.isEmpty() ? st : tp;
        if (tipo == QLatin1String("FS") || tipo == QLatin1String("IS") || tipo == QLatin1String("NS"))
            continue;
        QString codigo;
        qint64 valor = Exato::doBanco(x.valor("VT_A"), 2);
        if (tp.startsWith(u'S'))
            codigo = QStringLiteral("ISS ");
        else if (st == QLatin1String("CANC")) {
            codigo = st;
            valor += extra("Can-S");
        } else if (st == QLatin1String("DESC")) {
            codigo = st;
            valor += extra("DS");
        } else if (st == QLatin1String("F") || st == QLatin1String("I") || st == QLatin1String("N"))
            codigo = st;
        else if (const auto taxa = aliquotaQuatroDigitos(st))
            codigo = *taxa;
        else
            return falha(QStringLiteral("Registro 60A de %1: totalizador \"%2\" / \"%3\" sem situação tributária nem "
                                        "alíquota. Arquivo Sintegra não gerado.")
                             .arg(nomeDia(d), tp, st));
        if (!escrever(kRegistro60A, {QStringLiteral("60"), QStringLiteral("A"), d.dia, d.serie20, codigo,
                                     Dinheiro::centavos(valor), QString()}))
            return false;
    }
    return m_60A->erro().isEmpty() || falha(m_60A->erro());
}

bool Escritor60::registro60D(const DiaFiscal& d) {
    m_e.mostraProgresso(QStringLiteral("Registro 60D"));
    // One product's rows at a time, summed per situation written (two slots of one rate are one
    // line; the server's rows of several uploads are one line).
    struct Soma {
        qint64 milesimos = 0;
        qint64 milionesimos = 0;
    };
    std::map<QString, Soma> somas;
    QString produto;
    QString ultimoSt;
    std::optional<QString> ultimaSituacao;
    bool primeiro = true;
    const auto despeja = [&]() -> bool {
        for (const auto& [situacao, s] : somas) {
            if (s.milesimos == 0 && s.milionesimos == 0)
                continue;
            if (!m_e.opcoes.registro60D)
                continue;
            const qint64 valor = centavos(s.milionesimos);
            const bool taxa = situacao.size() == 4;
            if (!escrever(kRegistro60D, {QStringLiteral("60"), QStringLiteral("D"), d.dia, d.serie20, produto,
                                         Decimal::escalado(s.milesimos, 3), Dinheiro::centavos(valor),
                                         Dinheiro::centavos(valor), situacao,
                                         Dinheiro::centavos(taxa ? icmsCentavos(valor, situacao) : 0), QString()}))
                return false;
        }
        somas.clear();
        return true;
    };
    for (; noDia(*m_60D, m_tem60D, d); m_tem60D = m_60D->proximo()) {
        const Linha& x = m_60D->registro();
        const QString codigo = x.valor("Cod_Prod").toString().trimmed();
        if (codigo != produto && !despeja())
            return false;
        produto = codigo;
        const QString st = x.valor("ST").toString().trimmed();
        if (primeiro || st != ultimoSt) {
            ultimoSt = st;
            ultimaSituacao = situacao(st, true).x4;
            primeiro = false;
        }
        if (!ultimaSituacao)
            return falha(QStringLiteral("Registro 60D de %1, produto %2: situação tributária \"%3\" sem alíquota "
                                        "cadastrada. Arquivo Sintegra não gerado.")
                             .arg(nomeDia(d), codigo, st));
        Soma& s = somas[*ultimaSituacao];
        const qint64 milesimos = Exato::doBanco(x.valor("QD"), 3), milionesimos = Exato::doBanco(x.valor("Val_Liq"), 6);
        s.milesimos += milesimos;
        s.milionesimos += milionesimos;
        if (m_e.opcoes.registro60R) {
            bool numero = false;
            const qint64 n = codigo.toLongLong(&numero);
            auto& [qd, valor] = m_resumo60R[{d.dia.year() * 100 + d.dia.month(),
                                             numero ? n : std::numeric_limits<qint64>::max(),
                                             numero ? QString::number(n) : codigo, *ultimaSituacao}];
            qd += milesimos;
            valor += milionesimos;
        }
    }
    if (!m_60D->erro().isEmpty())
        return falha(m_60D->erro());
    return despeja();
}

bool Escritor60::registro60R() {
    m_e.mostraProgresso(QStringLiteral("Registro 60R"));
    for (const auto& [k, soma] : m_resumo60R) {
        const auto& [milesimos, milionesimos] = soma;
        if (milesimos == 0 && milionesimos == 0)
            continue; // all of it cancelled
        const Dinheiro valor = Dinheiro::centavos(centavos(milionesimos));
        if (!escrever(kRegistro60R, {QStringLiteral("60R"), (k.mes % 100) * 10000 + k.mes / 100, k.codigo,
                                     Decimal::escalado(milesimos, 3), valor, valor, k.situacao, QString()}))
            return false;
    }
    return true;
}

// The receipts with items of the closed days `dias` and the month's serials, in the order 60I lists
// them: by day, the serial's place, then CCF, COO and key. One reader serves the month: a reader
// opens a server connection of its own, which costs more than a day's receipts.
bool Escritor60::abrirCupons(std::unique_ptr<LeitorPeriodo>& r, bool& tem, const std::vector<QDate>& dias) {
    QString casos, lista, datas;
    Parametros b;
    series(casos, lista, b);
    for (size_t i = 0; i < dias.size(); ++i) {
        datas += (i ? QStringLiteral(", :d%1") : QStringLiteral(":d%1")).arg(i);
        b.insert(QStringLiteral(":d%1").arg(i), dias[i]);
    }
    // A receipt is the group that merges the server's copy with the local one.
    const bool servidor = m_e.origem.servidor.has_value();
    r = std::make_unique<LeitorPeriodo>(
        m_e.origem,
        ConsultaPeriodo{QStringLiteral("SELECT c.CCF AS Cupom_CCF, CAST(c.COO AS INTEGER) AS Cupom_COO, c.Cod_Cupom, "
                                       "c.Data AS Cupom_Data, CASE c.S_Fiscal%1 END AS Ordem_Serie FROM Tb_Cupom c WHERE "
                                       "c.S_Fiscal IN (%2) AND c.Data IN (%3) AND EXISTS (SELECT 1 FROM Tb_ItemXCupom i "
                                       "WHERE i.Cod_Cupom = c.Cod_Cupom) ORDER BY 4, 5, 1, 2, 3")
                            .arg(casos, lista, datas),
                        b, [servidor](const Linha& x) {
                            if (!servidor)
                                return Chave{diaDe(x, "Cupom_Data"), numeroDe(x, "Ordem_Serie")};
                            return Chave{diaDe(x, "Cupom_Data"), numeroDe(x, "Ordem_Serie"),
                                         numeroDe(x, "Cupom_CCF"), numeroDe(x, "Cupom_COO")};
                        }});
    if (!r->abrir())
        return falha(r->erro());
    tem = r->proximo();
    return r->erro().isEmpty() || falha(r->erro());
}

// The columns of the items' query.
constexpr int kCancelado = 1, kIdItem = 2, kCodProduto = 3, kQd = 4, kValor60I = 5, kSt = 6;

bool Escritor60::registro60I(const DiaFiscal& d, bool repetido) {
    m_e.mostraProgresso(QStringLiteral("Registro 60I"));
    // A second reduction of a printer's day lists the day's items again: its receipts are read anew.
    std::unique_ptr<LeitorPeriodo> outro;
    bool temOutro = false;
    if (repetido && !abrirCupons(outro, temOutro, {d.dia}))
        return false;
    LeitorPeriodo& r = repetido ? *outro : *m_cupons;
    bool& tem = repetido ? temOutro : m_temCupom;
    const std::pair dia{d.dia.toJulianDay(), d.ordem};
    const auto doDia = [&r] { return std::pair{r.chave()[0], r.chave()[1]}; };
    while (tem && doDia() < dia)
        tem = r.proximo();
    if (!r.erro().isEmpty())
        return falha(r.erro());
    // Opened after the receipts, so each database's items see every receipt read from it.
    if (m_e.origem.servidor && !m_itensServidor)
        m_itensServidor = std::make_unique<ItensDosCupons>(m_e.origem, true);
    if (!m_itensLocal)
        m_itensLocal = std::make_unique<ItensDosCupons>(m_e.origem, false);
    for (ItensDosCupons* itens : {m_itensServidor.get(), m_itensLocal.get()}) {
        if (!itens)
            continue;
        const QString sql = QStringLiteral(
            "SELECT c.Cod_Cupom, CASE WHEN c.Cupom_Status = 1 OR i.Status = 1 THEN 1 ELSE 0 END, i.Id_Item, "
            "i.Cod_Produto, i.QD, i.Valor_Liquido - COALESCE(i.Desconto_Item, 0) + COALESCE(i.Acres_Item, 0), i.ST "
            "FROM (SELECT CCF AS Cupom_CCF, CAST(COO AS INTEGER) AS Cupom_COO, Cod_Cupom, Status AS Cupom_Status FROM "
            "Tb_Cupom WHERE S_Fiscal = :serie AND Data = :dia ORDER BY 1, 2, 3) c JOIN Tb_ItemXCupom i ON i.Cod_Cupom = "
            "c.Cod_Cupom ORDER BY c.Cupom_CCF, c.Cupom_COO, c.Cod_Cupom");
        if (!itens->abrir(sql, QStringLiteral(", i.Id_Item"), binds(d)))
            return falha(QStringLiteral("%1: %2").arg(itens->lado(), itens->erro()));
    }
    m_linha60I.emplace();
    m_cabecalho60I = m_linha60I->dia(d.dia, d.serie20);
    m_valores60I = {QStringLiteral("60"), QStringLiteral("I"), d.dia, d.serie20, kModelo, {}, {}, {}, {}, {}, {},
                    {}, {}, QString()};
    for (; tem && doDia() == dia; tem = r.proximo()) {
        const Linha& x = r.registro();
        ItensDosCupons& itens = r.doServidor() ? *m_itensServidor : *m_itensLocal;
        if (!itens.ate(numeroDe(x, "Cod_Cupom")))
            return falha(QStringLiteral("%1: %2").arg(
                itens.lado(), itens.erro().isEmpty()
                                  ? QStringLiteral("os itens do COO %1 não foram encontrados (movimento alterado "
                                                   "durante a leitura)")
                                        .arg(FormaFiscal::contador(numeroDe(x, "Cupom_COO")))
                                  : itens.erro()));
        if (!cupom60I(d, x, itens))
            return false;
    }
    return r.erro().isEmpty() || falha(r.erro());
}

bool Escritor60::cupom60I(const DiaFiscal& d, const Linha& cupom, ItensDosCupons& itens) {
    // A month holds a million items: each is read in place, and each tax code and product code is
    // worked out once.
    m_itens60I.clear();
    const qint64 cod = numeroDe(cupom, "Cod_Cupom");
    // A missing item number sorts first in SQLite, last in PostgreSQL.
    const qint64 semNumero = itens.servidor() ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    for (; itens.doCupom(cod); ) {
        const LeitorLinhas& x = itens.linha();
        Item60I item;
        const auto c = x.inteiro(kCancelado);
        item.cancelado = c ? *c == 1 : x.valor(kCancelado).toInt() == 1;
        // Exact on the server (NUMERIC); in the local file the three amounts of at most six
        // decimals are doubles already, and their sum is far within a millionth of the exact one.
        item.valor = centavos(exatoDe(x, kValor60I, 6));
        item.st = x.texto(kSt);
        item.id = x.inteiro(kIdItem);
        if (!item.id) {
            item.idValor = x.valor(kIdItem);
            bool ok = false;
            const qint64 n = item.idValor.isNull() ? 0 : inteiroDe(item.idValor, &ok);
            item.ordem = item.idValor.isNull() ? semNumero : (ok ? n : 0);
        } else
            item.ordem = *item.id;
        // A whole-number code is read in place (the server's bigint would come as an unsigned
        // QVariant, read back through its text).
        if (const LeitorLinhas::Bruto p = x.bruto(kCodProduto); p.tipo == LeitorLinhas::Bruto::Tipo::Inteiro)
            item.produto = p.inteiro;
        else
            item.produtoValor = x.valor(kCodProduto);
        item.milesimos = exatoDe(x, kQd, 3);
        m_itens60I.push_back(std::move(item));
        if (!itens.avancar())
            return falha(QStringLiteral("%1: %2").arg(itens.lado(), itens.erro()));
    }
    if (itens.ordenar()) {
        const auto antes = [](const Item60I& a, const Item60I& b) { return a.ordem < b.ordem; };
        if (!std::is_sorted(m_itens60I.begin(), m_itens60I.end(), antes))
            std::stable_sort(m_itens60I.begin(), m_itens60I.end(), antes);
    }
    const auto coo = cupom.inteiro("Cupom_COO");
    std::vector<Valor>& v = m_valores60I;
    for (const Item60I& x : m_itens60I) {
        qint64 icms = 0;
        if (!x.cancelado) {
            if (m_primeiro60I || x.st != m_ultimoSt60I) {
                m_ultimoSt60I = x.st;
                m_ultimaSituacao60I = &situacao(m_ultimoSt60I, false);
                m_primeiro60I = false;
            }
            if (!m_ultimaSituacao60I->x4)
                return falha(QStringLiteral("Registro 60I de %1, COO %2, item %3: situação tributária \"%4\" "
                                            "desconhecida. Arquivo Sintegra não gerado.")
                                 .arg(nomeDia(d), FormaFiscal::contador(numeroDe(cupom, "Cupom_COO")),
                                      x.id ? QString::number(*x.id) : x.idValor.toString(),
                                      m_ultimoSt60I.trimmed()));
            if (m_ultimaSituacao60I->x4->size() == 4)
                icms = icmsCentavos(x.valor, m_ultimaSituacao60I->taxa);
        }
        const QString& sit = x.cancelado ? m_canc60I : *m_ultimaSituacao60I->x4;
        bool numero = x.produto.has_value();
        const qint64 k = x.produto ? *x.produto : inteiroDe(x.produtoValor, &numero);
        QString texto;
        const QString* codigo = &texto;
        if (numero) {
            auto it = m_codigos60I.constFind(k);
            if (it == m_codigos60I.cend())
                it = m_codigos60I.insert(k, QString::number(k));
            codigo = &*it;
            if (m_guardaPrimeiros && itens.servidor() != m_ladoServidor) {
                // An item of the other side: record 75 reads its own.
                m_guardaPrimeiros = false;
                m_primeiros.clear();
            }
            if (m_guardaPrimeiros) {
                // A code's first item by day, then item number.
                const qint64 jd = d.dia.toJulianDay();
                auto p = m_primeiros.find(k);
                if (p == m_primeiros.end())
                    m_primeiros.insert(k, PrimeiroItem{jd, x.ordem, x.st});
                else if (std::pair{jd, x.ordem} < std::pair{p->dia, p->item})
                    *p = PrimeiroItem{jd, x.ordem, x.st};
            }
        } else
            texto = x.produtoValor.toString().trimmed();
        // The usual line is built in place; any other value goes through the writer's value list.
        const auto item = coo ? x.id : std::nullopt;
        if (m_cabecalho60I && item && m_linha60I->montar(*coo, *item, *codigo, x.milesimos, x.valor, icms, sit)) {
            if (!m_e.arquivo.escreverLinha(kRegistro60I, m_linha60I->bytes()))
                return falha(m_e.arquivo.erro());
            m_e.contadores.mais(60);
            continue;
        }
        v[7] = *codigo;
        v[11] = sit;
        v[5] = contador(cupom, "Cupom_COO");
        v[6] = x.id ? Valor(*x.id) : contador(x.idValor);
        v[8] = Decimal::escalado(x.milesimos, 3);
        v[9] = Dinheiro::centavos(x.valor);
        v[10] = Dinheiro::centavos(x.valor);
        v[12] = Dinheiro::centavos(icms);
        if (!escrever(kRegistro60I, v))
            return false;
    }
    return true;
}

ResultadoRegistros Escritor60::rodar() {
    auto dias = diasFechados();
    if (!dias)
        return ResultadoRegistros::falha(m_erro);
    m_guardaPrimeiros = m_e.opcoes.registro60I && m_diasExatos;
    if (dias->empty()) {
        if (m_guardaPrimeiros)
            m_e.primeirosItens.emplace(ExecucaoSintegra::ItensDoLado{m_ladoServidor, {}});
        m_e.ctx.msg->aviso(QStringLiteral("Não Existe Movimento no Período Informado!"), m_g.TituloSistema,
                           Icone::Informacao);
        return ResultadoRegistros::sucesso();
    }
    // The serials in the file's order (as written, then as stored): the days are in that order
    // within a date, and so are the rows of the day tables.
    std::map<std::pair<QString, QString>, qint64> ordem;
    for (const DiaFiscal& d : *dias)
        ordem.emplace(std::pair{d.serie20, d.serie}, 0);
    for (auto& [serie, i] : ordem) {
        i = static_cast<qint64>(m_series.size());
        m_series.push_back(serie.second);
    }
    for (DiaFiscal& d : *dias)
        d.ordem = ordem[{d.serie20, d.serie}];
    std::sort(dias->begin(), dias->end(), [](const DiaFiscal& a, const DiaFiscal& b) {
        return std::tie(a.dia, a.ordem, a.z) < std::tie(b.dia, b.ordem, b.z);
    });
    if (!abrir(m_totais, m_temTotais, QStringLiteral("Totalizador, Valor"), "Tb_Totalizadores", "NFiscal", "Data_Mov",
               "ID_Totalizador") ||
        !abrir(m_60A, m_tem60A, QStringLiteral("Tp_ST, ST_IF, VT_A"), "Tb_60A", "Serie_IF", "Data_Z", "ID") ||
        ((m_e.opcoes.registro60D || m_e.opcoes.registro60R) &&
         !abrir(m_60D, m_tem60D, QStringLiteral("Cod_Prod, ST, QD, Val_Liq"), "Tb_60D", "Serie_IF", "Data_Mov",
                "Cod_Prod, ST")))
        return ResultadoRegistros::falha(m_erro);
    if (m_e.opcoes.registro60I) {
        std::vector<QDate> datas;
        for (const DiaFiscal& d : *dias)
            if (datas.empty() || datas.back() != d.dia)
                datas.push_back(d.dia);
        if (!abrirCupons(m_cupons, m_temCupom, datas))
            return ResultadoRegistros::falha(m_erro);
    }
    const DiaFiscal* anterior = nullptr;
    for (const DiaFiscal& d : *dias) {
        const bool repetido = anterior && anterior->dia == d.dia && anterior->ordem == d.ordem;
        anterior = &d;
        if (!registro60M(d) || !registro60A(d) ||
            ((m_e.opcoes.registro60D || m_e.opcoes.registro60R) && !registro60D(d)) ||
            (m_e.opcoes.registro60I && !registro60I(d, repetido)))
            return ResultadoRegistros::falha(m_erro);
    }
    // After every day's lines: the layout orders 60R by month and code after 60M/A/D/I.
    if (m_e.opcoes.registro60R && !registro60R())
        return ResultadoRegistros::falha(m_erro);
    if (m_guardaPrimeiros) {
        ExecucaoSintegra::ItensDoLado primeiros{m_ladoServidor, {}};
        for (auto it = m_primeiros.cbegin(); it != m_primeiros.cend(); ++it)
            primeiros.itens.emplace(it.key(), it.value());
        m_e.primeirosItens = std::move(primeiros);
    }
    return ResultadoRegistros::sucesso();
}

} // namespace

ResultadoRegistros Registro60::escrever(ExecucaoSintegra& e) { return Escritor60(e).rodar(); }

} // namespace lumivo::Sintegra
