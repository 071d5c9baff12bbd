// Block C, the fiscal printers: per device of Tb_ECF its C400; per closed reduction of the period,
// in movement-day order, C405, C410, the C420 partial totals, C460 per valid receipt with its
// C470 items, and C490 per (CST, CFOP, rate).
//
// - A device is known by its serial, trimmed once and bound in every selection. The NFC-e
//   pseudo-device (Tp_ECF "NFC-e") is no fiscal printer: no C400; NFC-e turn rows of Tb_Z
//   (Serie_NFCe set) give no C405.
// - Reductions, totals and receipts come through the period reader: the server's rows merged
//   with the local ones not yet uploaded. Tb_Z.Z "42" and Tb_60A.Z "000042" are one reduction
//   (compared as numbers). A receipt's items come from its own database, read beside the
//   receipts in the same order.
// - C420 from Tb_60A in capture order: the code as the Movimento por ECF file codes it (rates
//   "18,00" or "1800" in four digits, a return-file day without Tp_ST through the rate settings),
//   then rate totals renumbered in one ICMS and ISS sequence per reduction ("01T1800", number
//   "01"), a rate total at zero leaving its number unused and giving no line; then every
//   Tb_Totalizadores row.
// - C460 VL_DOC is the receipt's net total, the amount paid: its subtotal discount taken off and
//   its increase added.
// - A reduction's receipts are the device's receipts with COO from its COO_INI to its COO_Fin,
//   so two reductions of one day never share them; a range whose counter came round (9998 to
//   0001) is read as two, the older part first. A cancelled receipt gives its C460 with COD_SIT 02
//   and its number alone, as the EFD guide asks, and no C470; a valid one its C460 and its items
//   neither cancelled nor at zero their C470.
// - C470: the item's CFOP as sold (the product's sale CFOP the item row copied; an item without
//   one takes the product editor's default, 5405 for substitution, else 5102) and the product's
//   unit, the one 0190 and 0200 declare (the item's own copy only for a code PRODUTOS lacks).
// - C490: one line per (CST, CFOP, rate) of the reduction's ICMS totals above zero; a (CST, rate)
//   total goes to the CFOP of its items, split by their values when they carry several (the
//   largest takes what the items do not cover: discounts, surcharges).
// - The layout's PIS and COFINS fields of C410, C460 and C470 are "0,00": nothing computes them.
#include "cotep/BlocoCInterno.h"

#include "base/BancoLeitura.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "fiscalmenu/ItensDosCupons.h"
#include "fiscalmenu/LeituraPeriodo.h"
#include "fiscalmenu/MovimentoECF.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>

namespace lumivo::Cotep::BlocoCInterno {

namespace {

using T = ArquivoFiscal::TipoCampo;
using ArquivoFiscal::Chave;
using ArquivoFiscal::ItensDosCupons;
using ArquivoFiscal::LeitorPeriodo;
using ArquivoFiscal::Linha;
using ArquivoFiscal::numeroDe;

const LayoutDelimitado kC400{
    "C400", {{"COD_MOD", T::Texto}, {"ECF_MOD", T::Texto}, {"ECF_FAB", T::Texto}, {"ECF_CX", T::Texto}}};
const LayoutDelimitado kC405{"C405",
                             {{"DT_DOC", T::Data},
                              {"CRO", T::Texto},
                              {"CRZ", T::Texto},
                              {"NUM_COO_FIN", T::Texto},
                              {"GT_FIN", T::Dinheiro, 2},
                              {"VL_BRT", T::Dinheiro, 2}}};
const LayoutDelimitado kC410{"C410", {{"VL_PIS", T::Dinheiro, 2}, {"VL_COFINS", T::Dinheiro, 2}}};
const LayoutDelimitado kC420{"C420",
                             {{"COD_TOT_PAR", T::Texto},
                              {"VLR_ACUM_TOT", T::Dinheiro, 2},
                              {"NR_TOT", T::Texto},
                              {"DESCR_NR_TOT", T::Texto}}};
const LayoutDelimitado kC460{"C460",
                             {{"COD_MOD", T::Texto},
                              {"COD_SIT", T::Texto},
                              {"NUM_DOC", T::Texto},
                              {"DT_DOC", T::Data},
                              {"VL_DOC", T::Dinheiro, 2},
                              {"VL_PIS", T::Dinheiro, 2},
                              {"VL_COFINS", T::Dinheiro, 2},
                              {"CPF_CNPJ", T::Texto},
                              {"NOM_ADQ", T::Texto}}};
const LayoutDelimitado kC470{"C470",
                             {{"COD_ITEM", T::Texto},
                              {"QTD", T::Quantidade, 3},
                              {"QTD_CANC", T::Quantidade, 3},
                              {"UNID", T::Texto},
                              {"VL_ITEM", T::Dinheiro, 2},
                              {"CST_ICMS", T::Texto},
                              {"CFOP", T::Texto},
                              {"ALIQ_ICMS", T::Dinheiro, 2},
                              {"VL_PIS", T::Dinheiro, 2},
                              {"VL_COFINS", T::Dinheiro, 2}}};
const LayoutDelimitado kC490{"C490",
                             {{"CST_ICMS", T::Texto},
                              {"CFOP", T::Texto},
                              {"ALIQ_ICMS", T::Dinheiro, 2},
                              {"VL_OPR", T::Dinheiro, 2},
                              {"VL_BC_ICMS", T::Dinheiro, 2},
                              {"VL_ICMS", T::Dinheiro, 2},
                              {"COD_OBS", T::Texto}}};

const QString kCfopVenda = QStringLiteral("5102");
const QString kCfopVendaSubstituicao = QStringLiteral("5405");

// The receipt counter's highest value: the upper end of a range that came round.
constexpr qint64 kCooMaximo = 999999;

// The layout's widths of the device's model and serial and of the customer's name.
constexpr int kLarguraModelo = 20;
constexpr int kLarguraSerie = 21;
constexpr int kLarguraNome = 60;

struct Dispositivo {
    QString modelo, serie;
    QVariant cx;
};

struct Reducao {
    Linha linha;
    qint64 z = 0;
    QDate movimento, emissao;
};

// A partial total of Tb_60A as C420 and C490 read it.
struct Total60A {
    QString codigo;    // "01T1800" (number from the capture), "F1", "Can-T" ...
    QVariant valor;    // VT_A as stored
    bool taxa = false; // a rate total: letter and rate in the code
};

// One item's ST as C470 writes it: CST and rate. The rate is in hundredths of a percent, the
// field's two decimals, held as cents so that the writer takes it as a scaled integer.
struct Situacao {
    QString cst;
    Dinheiro aliquota;
};

// The sale CFOP of an item stored without one, as the product editor fills it.
const QString& cfopPadrao(const QString& cst) {
    return cst == QLatin1String("060") ? kCfopVendaSubstituicao : kCfopVenda;
}

std::optional<Situacao> situacaoItem(const QString& st) {
    if (st == QLatin1String("F"))
        return Situacao{QStringLiteral("060"), {}};
    if (st == QLatin1String("I"))
        return Situacao{QStringLiteral("040"), {}};
    if (st == QLatin1String("N"))
        return Situacao{QStringLiteral("041"), {}};
    const QString quatro = FormaFiscal::situacao(st);
    if (quatro.size() != 4 || digitosEfd(quatro) != quatro)
        return std::nullopt;
    return Situacao{QStringLiteral("000"), Dinheiro::centavos(quatro.toLongLong())};
}

class Ecf {
public:
    Ecf(Contexto& ctx, LinhasBlocoC& linhas, const ArquivoFiscal::OrigemPeriodo& origem, const QDate& inicio,
        const QDate& fim)
        : m_ctx(ctx), m_linhas(linhas), m_origem(origem), m_inicio(inicio), m_fim(fim) {
        m_c470[2] = std::monostate();
        m_c470[8] = Dinheiro();
        m_c470[9] = Dinheiro();
    }
    Ecf(const Ecf&) = delete;
    Ecf& operator=(const Ecf&) = delete;

    bool rodar();

private:
    bool falhaBanco(const QString& e) {
        return m_linhas.recusar(
            QStringLiteral("Erro ao ler o movimento do ECF: %1. Arquivo não gerado.").arg(e));
    }
    bool dispositivo(const Dispositivo& d);
    bool lerTotais(const QString& serie, qint64 zIni, qint64 zFim);
    bool reducao(const Dispositivo& d, const Reducao& r, qint64 cooIni);
    bool c420(const Reducao& r, const QString& documento);
    bool cupons(const Dispositivo& d, const Reducao& r, qint64 cooIni, qint64 cooFim);
    bool abrirItens(ItensDosCupons& itens, const Parametros& binds);
    bool avancar(ItensDosCupons& itens);
    // The C470 lines of receipt `cupom`, its rows next in `itens`.
    bool c470(ItensDosCupons& itens, qint64 cupom, const QString& documento);
    void lerItem(const LeitorLinhas& x, const QString& documento);
    bool c490(const Reducao& r, const QString& documento);

    Contexto& m_ctx;
    LinhasBlocoC& m_linhas;
    const ArquivoFiscal::OrigemPeriodo& m_origem;
    QDate m_inicio, m_fim;
    UnidadesProdutos m_unidades{fonteProdutos(m_ctx, m_origem)};
    // The reduction's C470 values by (CST, rate in hundredths) and CFOP, for its C490; the last
    // sum added to, most items repeating the one before.
    std::map<std::pair<QString, qint64>, std::map<QString, Dinheiro>> m_cfops;
    Dinheiro* m_ultimaSoma = nullptr;
    QString m_ultimoCst, m_ultimoCfop;
    qint64 m_ultimaAliquota = -1;
    // The device's totals of its reductions in the period, by reduction number.
    std::map<qint64, std::vector<Total60A>> m_totais;
    std::map<qint64, std::vector<std::pair<QString, QVariant>>> m_totalizadores;
    struct CodigoItem {
        QString codigo;  // 14 digits
        QString unidade; // PRODUTOS.UN; empty for a code PRODUTOS lacks
        bool cadastrado = false;
    };
    QHash<qint64, CodigoItem> m_codigos;

    // Each database's items of a reduction's receipts, in the receipts' order; the server's
    // connection kept for the run.
    std::unique_ptr<ItensDosCupons> m_itensServidor, m_itensLocal;
    // A C470 line read and not yet written: a receipt's items are put in item order first.
    struct ItemC470 {
        std::optional<qint64> id; // Id_Item
        QString codigo, unidade, cfop;
        qint64 milesimos = 0, liquido = 0;
        Situacao situacao;
        QString recusa; // the item cannot be written: the file stops here
    };
    std::vector<ItemC470> m_itens;
    // Adds a written C470 to the sums of its (CST, rate) and CFOP.
    void somaCfop(const ItemC470& item);
    // The last ST, unit and quantity read, most items repeating them.
    QString m_ultimoSt, m_unidadeLida, m_unidade, m_cfopLido, m_cfop;
    bool m_stLido = false;
    std::optional<Situacao> m_situacao;
    std::optional<qint64> m_quantidade;
    std::vector<Valor> m_c470 = std::vector<Valor>(kC470.campos.size());
};

// The columns of the items' query.
constexpr int kIdItem = 1, kCodProduto = 2, kQd = 3, kUn = 4, kValorLiquido = 5, kSt = 6, kCfop = 7;

bool Ecf::rodar() {
    std::vector<Dispositivo> dispositivos;
    {
        ErroBanco e;
        QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx), &e);
        if (!db.isOpen())
            return falhaBanco(e.descricao);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(
                QStringLiteral("SELECT Modelo, S_Fiscal, Serie_IF, CX, Tp_ECF FROM Tb_ECF ORDER BY ID_ECF")))
            return falhaBanco(q.lastError().text());
        while (q.next()) {
            if (texto(q.value(4)) == QLatin1String("NFC-e"))
                continue;
            QString serie = texto(q.value(1));
            if (serie.isEmpty())
                serie = texto(q.value(2));
            dispositivos.push_back({texto(q.value(0)), serie, q.value(3)});
        }
        if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
            return falhaBanco(q.lastError().text());
    }
    for (const Dispositivo& d : dispositivos)
        if (!dispositivo(d))
            return false;
    return true;
}

bool Ecf::dispositivo(const Dispositivo& d) {
    const QString documento = QStringLiteral("ECF %1").arg(d.serie);
    const QString cxDigitos = digitosEfd(texto(d.cx));
    const auto cx =
        cxDigitos.isEmpty() || cxDigitos.size() > 18 ? std::nullopt : zeros(cxDigitos.toLongLong(), 3);
    if (!cx)
        return m_linhas.recusar(recusa("C400", "ECF_CX", texto(d.cx), documento));
    if (d.serie.size() > kLarguraSerie)
        return m_linhas.recusar(recusa("C400", "ECF_FAB", d.serie, documento));
    if (!m_linhas.escrever(kC400, {QStringLiteral("2D"), d.modelo.left(kLarguraModelo), d.serie, *cx},
                           documento))
        return false;

    std::vector<Reducao> reducoes;
    {
        LeitorPeriodo r(
            m_origem,
            {QStringLiteral(
                 "SELECT Z, Data_Mov, Data_Z, CRO, COO_INI, COO_Fin, GT, VB FROM Tb_Z "
                 "WHERE Serie_IF = :serie AND COO_Fin IS NOT NULL AND COALESCE(Serie_NFCe, '') = '' "
                 "AND Data_Mov BETWEEN :ini AND :fim ORDER BY Data_Mov, CAST(Z AS INTEGER)"),
             {{QStringLiteral(":serie"), d.serie},
              {QStringLiteral(":ini"), m_inicio},
              {QStringLiteral(":fim"), m_fim}},
             [](const Linha& x) {
                 return Chave{ArquivoFiscal::diaDe(x, "Data_Mov"), numeroDe(x, "Z")};
             }});
        if (!r.abrir())
            return falhaBanco(r.erro());
        while (r.proximo()) {
            Reducao z{r.registro().copia(), numeroDe(r.registro(), "Z"), {}, {}};
            z.movimento = QDate::fromJulianDay(ArquivoFiscal::diaDe(z.linha, "Data_Mov"));
            const qint64 emissao = ArquivoFiscal::diaDe(z.linha, "Data_Z");
            z.emissao = emissao ? QDate::fromJulianDay(emissao) : z.movimento;
            reducoes.push_back(std::move(z));
        }
        if (!r.erro().isEmpty())
            return falhaBanco(r.erro());
    }
    if (reducoes.empty())
        return true;
    qint64 zIni = reducoes.front().z, zFim = zIni;
    for (const Reducao& r : reducoes) {
        zIni = std::min(zIni, r.z);
        zFim = std::max(zFim, r.z);
    }
    if (!lerTotais(d.serie, zIni, zFim))
        return false;
    // A day without its opening counter (a reduction captured on a day not started here) starts
    // after the previous reduction of the device.
    qint64 cooAnterior = 0;
    for (const Reducao& r : reducoes) {
        const QVariant ini = r.linha.valor("COO_INI");
        bool ok = false;
        const qint64 cooIni = ini.isNull() ? cooAnterior + 1 : ArquivoFiscal::inteiroDe(ini, &ok);
        if (!ini.isNull() && !ok)
            return m_linhas.recusar(recusa("C460", "NUM_DOC", texto(ini),
                                           QStringLiteral("redução Z %1 do ECF %2").arg(r.z).arg(d.serie),
                                           "não é um contador"));
        if (!reducao(d, r, cooIni))
            return false;
        cooAnterior = numeroDe(r.linha, "COO_Fin");
    }
    return true;
}

bool Ecf::lerTotais(const QString& serie, qint64 zIni, qint64 zFim) {
    m_totais.clear();
    m_totalizadores.clear();
    const Parametros binds{
        {QStringLiteral(":serie"), serie}, {QStringLiteral(":zi"), zIni}, {QStringLiteral(":zf"), zFim}};
    const auto chave = [](const Linha& x) { return Chave{numeroDe(x, "Z")}; };
    LeitorPeriodo a(m_origem,
                    {QStringLiteral("SELECT Z, Tp_ST, ST_IF, VT_A FROM Tb_60A WHERE Serie_IF = :serie AND "
                                    "CAST(Z AS INTEGER) BETWEEN :zi AND :zf ORDER BY CAST(Z AS INTEGER), ID"),
                     binds, chave});
    if (!a.abrir())
        return falhaBanco(a.erro());
    while (a.proximo()) {
        const Linha& x = a.registro();
        const QString tp = texto(x.valor("Tp_ST")), st = texto(x.valor("ST_IF"));
        const auto codigo = PAF::codigoTotalizadorR03(tp, st, *m_ctx.g);
        if (!codigo)
            return m_linhas.recusar(
                recusa("C420", "COD_TOT_PAR", tp + u'/' + st,
                       QStringLiteral("redução Z %1 do ECF %2").arg(numeroDe(x, "Z")).arg(serie),
                       "não é um totalizador conhecido"));
        static const QRegularExpression taxa(QStringLiteral("^\\d\\d[TS]\\d{4}$"));
        m_totais[numeroDe(x, "Z")].push_back({*codigo, x.valor("VT_A"), taxa.match(*codigo).hasMatch()});
    }
    if (!a.erro().isEmpty())
        return falhaBanco(a.erro());
    LeitorPeriodo t(
        m_origem,
        {QStringLiteral("SELECT Z, Totalizador, Valor FROM Tb_Totalizadores WHERE NFiscal = :serie AND "
                        "CAST(Z AS INTEGER) BETWEEN :zi AND :zf ORDER BY CAST(Z AS INTEGER), ID_Totalizador"),
         binds, chave});
    if (!t.abrir())
        return falhaBanco(t.erro());
    while (t.proximo())
        m_totalizadores[numeroDe(t.registro(), "Z")].emplace_back(texto(t.registro().valor("Totalizador")),
                                                                  t.registro().valor("Valor"));
    return t.erro().isEmpty() || falhaBanco(t.erro());
}

bool Ecf::reducao(const Dispositivo& d, const Reducao& r, qint64 cooIni) {
    const QString documento = QStringLiteral("redução Z %1 do ECF %2").arg(r.z).arg(d.serie);
    const Linha& z = r.linha;
    const auto cro = zerosDe(z.valor("CRO"), 3);
    if (!cro)
        return m_linhas.recusar(recusa("C405", "CRO", texto(z.valor("CRO")), documento));
    const auto crz = zeros(r.z, 6);
    if (!crz)
        return m_linhas.recusar(recusa("C405", "CRZ", QString::number(r.z), documento));
    const auto coo = zerosDe(z.valor("COO_Fin"), 6);
    if (!coo)
        return m_linhas.recusar(recusa("C405", "NUM_COO_FIN", texto(z.valor("COO_Fin")), documento));
    const Dinheiro zero;
    if (!m_linhas.escrever(kC405,
                           {r.movimento, *cro, *crz, *coo, dinheiroOuVazio(z.valor("GT")),
                            dinheiroOuVazio(z.valor("VB"))},
                           documento) ||
        !m_linhas.escrever(kC410, {zero, zero}, documento) || !c420(r, documento))
        return false;
    m_cfops.clear();
    m_ultimaSoma = nullptr;
    // The counter came round during the day: its receipts up to the highest counter, then from zero.
    const qint64 cooFim = numeroDe(z, "COO_Fin");
    const bool volta = cooIni > cooFim;
    return cupons(d, r, cooIni, volta ? kCooMaximo : cooFim) && (!volta || cupons(d, r, 0, cooFim)) &&
           c490(r, documento);
}

bool Ecf::c420(const Reducao& r, const QString& documento) {
    const std::monostate vazio;
    qint64 sequencia = 1;
    if (const auto it = m_totais.find(r.z); it != m_totais.end())
        for (const Total60A& t : it->second) {
            if (!t.taxa) {
                if (!m_linhas.escrever(kC420, {t.codigo, dinheiroOuVazio(t.valor), vazio, vazio}, documento))
                    return false;
                continue;
            }
            const qint64 numero = sequencia++;
            // A rate total at zero gives no line; its number stays taken.
            if (!t.valor.isNull() && dinheiro(t.valor).zero())
                continue;
            const auto nr = zeros(numero, 2);
            if (!nr)
                return m_linhas.recusar(recusa("C420", "NR_TOT", QString::number(numero), documento));
            if (!m_linhas.escrever(kC420, {*nr + t.codigo.mid(2), dinheiroOuVazio(t.valor), *nr, vazio},
                                   documento))
                return false;
        }
    if (const auto it = m_totalizadores.find(r.z); it != m_totalizadores.end())
        for (const auto& [codigo, valor] : it->second)
            if (!m_linhas.escrever(kC420, {codigo, dinheiroOuVazio(valor), vazio, vazio}, documento))
                return false;
    return true;
}

// A reduction's receipts, chosen by their counters. Receipts are dated from the movement day to
// the day of the reduction: the date bounds the search by the day index.
const QString kCuponsDaReducao = QStringLiteral(
    "FROM Tb_Cupom WHERE S_Fiscal = :serie AND Data BETWEEN :di AND :df AND CAST(COO AS INTEGER) BETWEEN :ci "
    "AND :cf ORDER BY 1, 2, 3");

// The receipts and their items come as two streams in one order (counter, CCF, key): the receipts
// through the period reader, which merges the server's with the local ones; the items of each
// database from a query of their own, which repeats no receipt column on every item row. Each
// receipt of a database comes at least once in its items (a row without item when none is left),
// so the items of a receipt the reader skipped (the local copy of one the server holds) are passed
// over on the way to the next. PostgreSQL streams the items at once, the receipts in order and
// each one's few items as they come (sorted here by item number, as ORDER BY i.Id_Item would,
// NULLs last); SQLite reads them in item order from the index anyway.
bool Ecf::cupons(const Dispositivo& d, const Reducao& r, qint64 cooIni, qint64 cooFim) {
    const Parametros binds{{QStringLiteral(":serie"), d.serie},
                           {QStringLiteral(":di"), r.movimento},
                           {QStringLiteral(":df"), std::max(r.movimento, r.emissao)},
                           {QStringLiteral(":ci"), cooIni},
                           {QStringLiteral(":cf"), cooFim}};
    LeitorPeriodo q(m_origem,
                    {QStringLiteral("SELECT CAST(COO AS INTEGER) AS Cupom_COO, CCF AS Cupom_CCF, Cod_Cupom, Data, "
                                    "Status AS Cupom_Status, Valor_Liquido, Doc, Nome ") +
                         kCuponsDaReducao,
                     binds, [](const Linha& x) {
                         return Chave{numeroDe(x, "Cupom_COO"), numeroDe(x, "Cupom_CCF")};
                     }});
    if (!q.abrir())
        return falhaBanco(q.erro());
    // Opened after the receipts, so each database's items see every receipt read from it.
    if (m_origem.servidor && !m_itensServidor)
        m_itensServidor = std::make_unique<ItensDosCupons>(m_origem, true);
    if (!m_itensLocal)
        m_itensLocal = std::make_unique<ItensDosCupons>(m_origem, false);
    if ((m_itensServidor && !abrirItens(*m_itensServidor, binds)) || !abrirItens(*m_itensLocal, binds))
        return false;

    const Dinheiro zero;
    const std::monostate vazio;
    Chave atual;
    bool primeiro = true, valido = false;
    QString documento;
    while (q.proximo()) {
        const Linha& x = q.registro();
        if (primeiro || q.chave() != atual) {
            primeiro = false;
            atual = q.chave();
            const QVariant status = x.valor("Cupom_Status");
            valido = !status.isNull() && status.toInt() == 0;
            const bool cancelado = !status.isNull() && status.toInt() == 1;
            if (!valido && !cancelado)
                continue;
            const auto coo = zeros(atual[0], 6);
            documento =
                QStringLiteral("COO %1 do ECF %2").arg(coo.value_or(QString::number(atual[0])), d.serie);
            if (!coo)
                return m_linhas.recusar(recusa("C460", "NUM_DOC", QString::number(atual[0]), documento));
            if (cancelado) {
                if (!m_linhas.escrever(kC460,
                                       {QStringLiteral("2D"), QStringLiteral("02"), *coo, vazio, vazio, vazio,
                                        vazio, vazio, vazio},
                                       documento))
                    return false;
                continue;
            }
            const QString doc = digitosEfd(texto(x.valor("Doc")));
            if (!m_linhas.escrever(kC460,
                                   {QStringLiteral("2D"), QStringLiteral("00"), *coo,
                                    x.valor("Data").toDate(), dinheiroOuVazio(x.valor("Valor_Liquido")), zero,
                                    zero, doc, texto(x.valor("Nome")).left(kLarguraNome)},
                                   documento))
                return false;
        }
        if (!valido)
            continue;
        if (!c470(q.doServidor() ? *m_itensServidor : *m_itensLocal, numeroDe(x, "Cod_Cupom"), documento))
            return false;
    }
    return q.erro().isEmpty() || falhaBanco(q.erro());
}

bool Ecf::abrirItens(ItensDosCupons& itens, const Parametros& binds) {
    const QString sql =
        QStringLiteral("SELECT c.Cod_Cupom, i.Id_Item, i.Cod_Produto, i.QD, i.UN, i.Valor_Liquido, i.ST, "
                       "i.CFOP_ECF FROM "
                       "(SELECT CAST(COO AS INTEGER) AS Cupom_COO, CCF AS Cupom_CCF, Cod_Cupom ") +
        kCuponsDaReducao +
        QStringLiteral(") c LEFT JOIN Tb_ItemXCupom i ON i.Cod_Cupom = c.Cod_Cupom AND i.Status <> 1 AND "
                       "i.Valor_Liquido > 0 ORDER BY c.Cupom_COO, c.Cupom_CCF, c.Cod_Cupom");
    return itens.abrir(sql, QStringLiteral(", i.Id_Item"), binds) ||
           falhaBanco(QStringLiteral("%1: %2").arg(itens.lado(), itens.erro()));
}

bool Ecf::avancar(ItensDosCupons& itens) {
    return itens.avancar() || falhaBanco(QStringLiteral("%1: %2").arg(itens.lado(), itens.erro()));
}

bool Ecf::c470(ItensDosCupons& itens, qint64 cupom, const QString& documento) {
    // The items of the receipts before this one in its database belong to receipts not written.
    if (!itens.ate(cupom)) {
        if (!itens.erro().isEmpty())
            return falhaBanco(QStringLiteral("%1: %2").arg(itens.lado(), itens.erro()));
        return falhaBanco(QStringLiteral("%1: os itens do %2 não foram encontrados (movimento alterado durante a "
                                         "leitura)")
                              .arg(itens.lado(), documento));
    }
    m_itens.clear();
    while (itens.doCupom(cupom)) {
        lerItem(itens.linha(), documento);
        if (!avancar(itens))
            return false;
    }
    if (itens.ordenar()) {
        const auto antes = [](const ItemC470& a, const ItemC470& b) {
            return a.id && (!b.id || *a.id < *b.id);
        };
        if (!std::is_sorted(m_itens.begin(), m_itens.end(), antes))
            std::stable_sort(m_itens.begin(), m_itens.end(), antes);
    }
    for (const ItemC470& item : m_itens) {
        if (!item.recusa.isEmpty())
            return m_linhas.recusar(item.recusa);
        m_c470[0] = item.codigo;
        // Most items repeat the quantity before theirs (one unit): its Decimal is kept.
        if (!m_quantidade || *m_quantidade != item.milesimos) {
            m_quantidade = item.milesimos;
            m_c470[1] = Decimal::escalado(item.milesimos, 3);
        }
        m_c470[3] = item.unidade;
        m_c470[4] = Dinheiro::centavos(item.liquido);
        m_c470[5] = item.situacao.cst;
        m_c470[6] = item.cfop;
        m_c470[7] = item.situacao.aliquota;
        if (!m_linhas.escrever(kC470, m_c470, documento))
            return false;
        somaCfop(item);
    }
    return true;
}

void Ecf::somaCfop(const ItemC470& item) {
    const qint64 aliquota = item.situacao.aliquota.emCentavos();
    if (!m_ultimaSoma || aliquota != m_ultimaAliquota || item.situacao.cst != m_ultimoCst ||
        item.cfop != m_ultimoCfop) {
        m_ultimaSoma = &m_cfops[{item.situacao.cst, aliquota}][item.cfop];
        m_ultimaAliquota = aliquota;
        m_ultimoCst = item.situacao.cst;
        m_ultimoCfop = item.cfop;
    }
    *m_ultimaSoma += Dinheiro::centavos(item.liquido);
}

void Ecf::lerItem(const LeitorLinhas& x, const QString& documento) {
    // The item's columns are read in place (a month holds a million items), a QVariant made
    // only for what is neither number nor text. A receipt without items comes as one row
    // without an item.
    std::optional<qint64> liquido;
    if (const auto real = x.real(kValorLiquido))
        liquido = std::llround(*real * 100.0);
    else if (const auto n = x.inteiro(kValorLiquido))
        liquido = *n * 100;
    else if (const QVariant l = x.valor(kValorLiquido); !l.isNull())
        liquido = dinheiro(l).emCentavos();
    if (!liquido)
        return;
    ItemC470 item;
    item.id = x.inteiro(kIdItem);
    item.liquido = *liquido;
    // Named only when refused: a month holds a million items.
    const auto doItem = [&] { return QStringLiteral("%1, item %2").arg(documento, texto(x.valor(kIdItem))); };
    const QString st = x.texto(kSt);
    if (!m_stLido || st != m_ultimoSt) {
        m_stLido = true;
        m_ultimoSt = st;
        m_situacao = situacaoItem(st.trimmed());
    }
    if (!m_situacao) {
        item.recusa = recusa("C470", "CST_ICMS", st.trimmed(), doItem(), "não é uma situação tributária");
        m_itens.push_back(std::move(item));
        return;
    }
    item.situacao = *m_situacao;
    // A whole-number code is read in place (the server's bigint would come as an unsigned
    // QVariant, read back through its text).
    bool ok = true;
    const LeitorLinhas::Bruto codigo = x.bruto(kCodProduto);
    const qint64 k = codigo.tipo == LeitorLinhas::Bruto::Tipo::Inteiro
                         ? codigo.inteiro
                         : ArquivoFiscal::inteiroDe(x.valor(kCodProduto), &ok);
    auto it = ok ? m_codigos.constFind(k) : m_codigos.cend();
    if (ok && it == m_codigos.cend()) {
        if (const auto c = zeros(k, 14)) {
            const auto un = m_unidades.de(k, QString());
            if (!un) {
                item.recusa = QStringLiteral("Erro ao ler o movimento do ECF: %1. Arquivo não gerado.")
                                  .arg(m_unidades.erro());
                m_itens.push_back(std::move(item));
                return;
            }
            it = m_codigos.insert(k, {*c, *un, !un->isEmpty()});
        }
    }
    if (it == m_codigos.cend()) {
        item.recusa = recusa("C470", "COD_ITEM", texto(x.valor(kCodProduto)), doItem(),
                             "não é um código de produto");
        m_itens.push_back(std::move(item));
        return;
    }
    item.codigo = it->codigo;
    if (const auto real = x.real(kQd))
        item.milesimos = std::llround(*real * 1000.0);
    else if (const auto n = x.inteiro(kQd))
        item.milesimos = *n * 1000;
    else
        item.milesimos = Exato::doBanco(x.valor(kQd), 3);
    if (it->cadastrado) {
        item.unidade = it->unidade;
    } else {
        const QString un = x.texto(kUn);
        if (un != m_unidadeLida) {
            m_unidadeLida = un;
            m_unidade = textoEfd(un).trimmed();
        }
        item.unidade = m_unidade;
    }
    const QString cfop = x.texto(kCfop);
    if (cfop != m_cfopLido) {
        m_cfopLido = cfop;
        m_cfop = textoEfd(cfop).trimmed();
    }
    item.cfop = m_cfop.isEmpty() ? cfopPadrao(item.situacao.cst) : m_cfop;
    m_itens.push_back(std::move(item));
}

bool Ecf::c490(const Reducao& r, const QString& documento) {
    const auto it = m_totais.find(r.z);
    if (it == m_totais.end())
        return true;
    // (CST, rate in hundredths) -> sum of the totals.
    std::map<std::pair<QString, qint64>, Dinheiro> grupos;
    for (const Total60A& t : it->second) {
        QString cst;
        qint64 aliquota = 0;
        if (t.taxa) {
            if (t.codigo.at(2) != u'T')
                continue; // ISS
            cst = QStringLiteral("000");
            aliquota = t.codigo.mid(3).toLongLong();
        } else if (t.codigo == QLatin1String("F1"))
            cst = QStringLiteral("060");
        else if (t.codigo == QLatin1String("I1"))
            cst = QStringLiteral("040");
        else if (t.codigo == QLatin1String("N1"))
            cst = QStringLiteral("041");
        else
            continue;
        const Dinheiro valor = dinheiro(t.valor);
        if (valor <= Dinheiro())
            continue;
        grupos[{cst, aliquota}] += valor;
    }
    const std::monostate vazio;
    for (const auto& [chave, total] : grupos) {
        const auto& [cst, aliquota] = chave;
        const Decimal taxa = Decimal::escalado(aliquota, 2);
        // The total by its items' CFOPs; the largest takes the rest.
        std::map<QString, Dinheiro> porCfop;
        if (const auto c = m_cfops.find(chave); c != m_cfops.end())
            porCfop = c->second;
        if (porCfop.empty())
            porCfop[cfopPadrao(cst)] = Dinheiro();
        auto maior = porCfop.begin();
        Dinheiro dosItens;
        for (auto c = porCfop.begin(); c != porCfop.end(); ++c) {
            dosItens += c->second;
            if (maior->second < c->second)
                maior = c;
        }
        maior->second += total - dosItens;
        for (const auto& [cfop, valor] : porCfop) {
            if (valor <= Dinheiro())
                continue;
            const Dinheiro base = aliquota ? valor : Dinheiro();
            const Dinheiro icms = Dinheiro::arredondado(base.decimal() * taxa.porDezElevado(2));
            if (!m_linhas.escrever(kC490, {cst, cfop, taxa, valor, base, icms, vazio}, documento))
                return false;
        }
    }
    return true;
}

} // namespace

bool escreveEcf(Contexto& ctx, LinhasBlocoC& linhas, const QDate& inicio, const QDate& fim,
                const ArquivoFiscal::OrigemPeriodo& origem) {
    return Ecf(ctx, linhas, origem, inicio, fim).rodar();
}

} // namespace lumivo::Cotep::BlocoCInterno
