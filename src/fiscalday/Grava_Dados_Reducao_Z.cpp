/*
 * Captures the last Z reduction of a Bematech or Daruma printer into the local tables, then passes
 * the day on. captura refreshes the readings in EstadoGlobal, stops early if the reduction is
 * already stored, and has the printer's fixed-position answer parsed into a DadosReducao. grava
 * writes that in one transaction, combining it with dates, model and user taken from the same
 * shared state, so the readings must come first. Only after a successful capture is the day
 * uploaded or its file written. Steps report failure as text, and an empty text lets the next one
 * run.
 */
#include "fiscalday/Grava_Dados_Reducao_Z.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/ParametrosBD.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "fiscalday/CamposReducao.h"
#include "salerecord/CopiaServidor.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::Sintegra {

namespace {

// Carries no PrefixoReducaoPendente, unlike the capture failures: when this is returned the day is
// already recorded locally and only the upload is outstanding.
const QString kServidorPendente = QStringLiteral("Servidor não atualizado! Redução Z pendente.");

// A field of the answer read as cents; the first one that is not digits is the failure.
class Campos {
public:
    Campos(const QString& texto, const char* nome) : m_texto(texto), m_nome(nome) {}
    // An unreadable field counts as 0 and reading goes on, so a parser can take all its fields and
    // test erro() once at the end. Callers must make that test before using the values, since a 0
    // may stand for a failed field.
    qint64 valor(int inicio, int n) {
        const auto v = digitos(posicao(m_texto, inicio, n));
        if (!v && m_erro.isEmpty())
            m_erro = QStringLiteral("%1: campo %2 ilegível").arg(QLatin1String(m_nome)).arg(inicio);
        return v.value_or(0);
    }
    const QString& erro() const { return m_erro; }

private:
    // A reference and not a copy, so the answer must outlive this reader.
    const QString& m_texto;
    const char* m_nome;
    QString m_erro;
};

// Where a fixed total starts in the Bematech answer, and the ST_IF and Tp_ST it is stored under.
struct Tipo {
    int posicao;
    const char* stIf;
    const char* tpSt;
};

// i is the slot number from 1 to 16, while both arrays count from 0. The settings' kind wins and
// the printer's fills a blank: slot 5 of kind S gives "S05".
QString tipoSlot(const EstadoGlobal& g, int i) {
    const QString t = g.TipoAliquota[static_cast<size_t>(i - 1)].trimmed();
    return (t.isEmpty() ? g.TiposAliquotasECF[static_cast<size_t>(i - 1)].trimmed() : t) +
           QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Pads to at least three digits: 7 becomes "007", and 1234 stays whole.
QString tres(qint64 n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// The reduction's COO as read, in the stored form when it is a number.
QString coo(const QString& campo) { return FormaFiscal::contador(campo).value_or(campo); }

} // namespace

// With `reducao` at 0 only the CRO, COO and grand total are read, and both row lists stay empty.
// `erro` must point to a string; it is written only when nothing is returned.
std::optional<DadosReducao> LeReducaoBematech(const QString& resposta, const EstadoGlobal& g, qint64 reducao,
                                              QString* erro) {
    Campos c(resposta, "Bematech_FI_DadosUltimaReducaoMFD");
    DadosReducao d;
    d.cro = FormaFiscal::contador(c.valor(4, 4));
    // coo() passes text that is not a number through unchanged. The discarded read of the same
    // field below makes such a COO fail the whole parse.
    d.coo = coo(posicao(resposta, 14, 6));
    (void)c.valor(14, 6);
    d.gt = c.valor(316, 18);
    if (reducao > 0) {
        for (int i = 1; i <= 16; ++i) {
            // This array is indexed by the slot number itself, unlike the kinds in tipoSlot, which
            // sit one lower. A blank or "0,00" rate marks a slot that gets no row.
            const QString taxa = g.ValoresAliquotasECF[static_cast<size_t>(i)].trimmed();
            if (taxa.isEmpty() || taxa == QLatin1String("0,00"))
                continue;
            // Slot totals lie side by side, 14 digits each: slot 1 starts at 335, slot 3 at 335 +
            // 28 = 363.
            d.linhas60A << DadosReducao::Linha60A{FormaFiscal::situacao(taxa), tipoSlot(g, i),
                                                  c.valor(335 + 14 * (i - 1), 14)};
        }
        // These starts are 15 apart although 14 digits are read, so they cannot be walked with the
        // slots' step of 14. The order here is the order in which the rows are inserted.
        static const Tipo tipos[] = {{560, "I", "IT"},    {605, "IS", "IS"},  {575, "N", "NT"},
                                     {620, "NS", "NS"},   {590, "F", "FT"},   {635, "FS", "FS"},
                                     {710, "CANC", "CT"}, {650, "DESC", "DT"}};
        for (const Tipo& t : tipos)
            d.linhas60A << DadosReducao::Linha60A{QLatin1String(t.stIf), QLatin1String(t.tpSt),
                                                  c.valor(t.posicao, 14)};
        // OPNF is the sum of two fields of the answer.
        d.totalizadores = {{QStringLiteral("DS"), c.valor(665, 14)},
                           {QStringLiteral("AT"), c.valor(680, 14)},
                           {QStringLiteral("AS"), c.valor(695, 14)},
                           {QStringLiteral("Can-S"), c.valor(725, 14)},
                           {QStringLiteral("OPNF"), c.valor(1133, 14) + c.valor(1148, 14)}};
    }
    if (!c.erro().isEmpty()) {
        *erro = c.erro();
        return std::nullopt;
    }
    return d;
}

// Combines two answers, each with its own reader so that an error names the one it came from. The
// CRO comes from neither: it is taken from g.ContadorReinicios, which must be refreshed before the
// call, and counts as 0 when unreadable.
std::optional<DadosReducao> LeReducaoDaruma(const QString& resposta, const QString& informacao140,
                                            const EstadoGlobal& g, QString* erro) {
    Campos r(resposta, "Daruma_FI_DadosUltimaReducao");
    Campos i140(informacao140, "Daruma_FIMFD_RetornaInformacao 140");
    DadosReducao d;
    d.cro = FormaFiscal::contador(digitos(g.ContadorReinicios).value_or(0));
    d.gt = r.valor(4, 18);
    d.coo = coo(posicao(resposta, 579, 6));
    (void)r.valor(579, 6);
    const qint64 n = r.valor(593, 2);
    // The answer states how many slots it holds, and the cap of 16 keeps tipoSlot within its
    // arrays. Rates are 4 characters wide and totals 14, so slot 2 has its rate at 57 and its
    // total at 132. An unreadable count gives no slot rows here and fails the parse below.
    for (int i = 1; i <= n && i <= 16; ++i)
        d.linhas60A << DadosReducao::Linha60A{FormaFiscal::situacao(posicao(resposta, 53 + 4 * (i - 1), 4)),
                                              tipoSlot(g, i), r.valor(118 + 14 * (i - 1), 14)};
    // The ISS totals and the cancellations come from information 140, the other totals from the
    // reduction's own answer.
    d.linhas60A << DadosReducao::Linha60A{QStringLiteral("I"), QStringLiteral("IT"), r.valor(342, 14)}
                << DadosReducao::Linha60A{QStringLiteral("IS"), QStringLiteral("IS"), i140.valor(464, 14)}
                << DadosReducao::Linha60A{QStringLiteral("N"), QStringLiteral("NT"), r.valor(356, 14)}
                << DadosReducao::Linha60A{QStringLiteral("NS"), QStringLiteral("NS"), i140.valor(492, 14)}
                << DadosReducao::Linha60A{QStringLiteral("F"), QStringLiteral("FT"), r.valor(370, 14)}
                << DadosReducao::Linha60A{QStringLiteral("FS"), QStringLiteral("FS"), i140.valor(478, 14)}
                << DadosReducao::Linha60A{QStringLiteral("CANC"), QStringLiteral("CT"), i140.valor(73, 14)}
                << DadosReducao::Linha60A{QStringLiteral("DESC"), QStringLiteral("DT"), r.valor(38, 14)};
    d.totalizadores = {{QStringLiteral("DS"), i140.valor(59, 14)},
                       {QStringLiteral("AT"), i140.valor(101, 14)},
                       {QStringLiteral("AS"), i140.valor(115, 14)},
                       {QStringLiteral("Can-S"), i140.valor(87, 14)},
                       {QStringLiteral("OPNF"), i140.valor(521, 14) + i140.valor(535, 14)}};
    // When both answers have a bad field, the reduction's own is the one reported.
    const QString e = !r.erro().isEmpty() ? r.erro() : i140.erro();
    if (!e.isEmpty()) {
        *erro = e;
        return std::nullopt;
    }
    return d;
}

namespace {

// Captured before: the device's closed local row of the reduction, or its uploaded day.
std::optional<bool> jaCapturada(Contexto& ctx, QSqlDatabase& local, const QString& serie, const QString& z,
                                QString* erro) {
    QSqlQuery q(local);
    // Only a row with COO_Fin counts as captured. An open row of the same reduction does not,
    // because that is the row grava is going to close.
    q.prepare(QStringLiteral("SELECT 1 FROM Tb_Z WHERE Serie_IF = ? AND Z = ? AND COO_Fin IS NOT NULL"));
    q.addBindValue(serie);
    q.addBindValue(z);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return std::nullopt;
    }
    if (q.next())
        return true;
    // A server out of reach cannot say: the capture goes on, and the upload does not insert a
    // day the server already holds.
    ErroBanco e;
    QSqlDatabase servidor = CopiaServidor::conexaoServidor(ctx, &e);
    if (!servidor.isOpen())
        return false;
    QSqlQuery s(servidor);
    // Movimento 1 is required because a day is recorded here with 0. A failed query on the server
    // counts as not captured, whereas a failed local one stops the capture.
    s.prepare(QStringLiteral("SELECT 1 FROM Tb_Z WHERE Serie_IF = ? AND Z = ? AND Movimento = 1"));
    s.addBindValue(serie);
    s.addBindValue(z);
    return s.exec() && s.next();
}

// The whole trimmed text must match the format; anything else gives an invalid date, which grava
// refuses.
QDate data(const QString& texto) {
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Writes the close and the rows in one transaction; the failure text, or empty.
QString grava(Contexto& ctx, QSqlDatabase& local, const DadosReducao& d, qint64 z, bool daruma) {
    EstadoGlobal& g = *ctx.g;
    const QString serie = g.NumeroSerieECF;
    // Both dates are checked before the transaction starts, so no row is written with a missing
    // date.
    const QDate dataZ = data(g.DataUltimaReducao), dataMov = data(g.DataMovimentoECF);
    if (!dataZ.isValid() || !dataMov.isValid())
        return PrefixoReducaoPendente + QStringLiteral("data da redução não lida");
    const QString modelo = g.ModeloECF.trimmed(), mf = g.MFAdicional.trimmed(),
                  usuario = usuarioECF(g.NumeroUsuarioECF);
    // The detail rows carry the state's text, which captura has padded to six digits, while Tb_Z
    // is matched and filled through FormaFiscal::contador.
    const QString reducao = g.NumeroReducao;

    Transacao t(local);
    if (!t.iniciada())
        return PrefixoReducaoPendente + local.lastError().text();
    QSqlQuery q(local);
    auto roda = [&](const QString& sql, const QVariantList& binds) {
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        return q.exec();
    };
    if (!roda(QStringLiteral(
                  "SELECT Cod_Z, GT_Inicial FROM Tb_Z WHERE Serie_IF = ? AND Z = ? AND COO_Fin IS NULL "
                  "ORDER BY Cod_Z"),
              {serie, FormaFiscal::contador(z)}))
        return PrefixoReducaoPendente + q.lastError().text();
    // Only the first result is used: if several open rows match, the one with the lowest Cod_Z is
    // closed.
    const bool aberto = q.next();
    const QVariant codigo = aberto ? q.value(0) : QVariant();
    // The opening grand total is copied out before finish(), because q is reused for the writes.
    const qint64 gtInicial = aberto ? Exato::doBanco(q.value(1), 2) : 0;
    q.finish();

    // Gross sales: the day's grand-total difference (Bematech's reading; on Daruma the answer's
    // grand total less the day's opening one, unknown without the day's row).
    QVariant vb;
    // On Daruma a grand total of 1500000 cents against an opening 1450000 gives 50000, or 500.00.
    // The Bematech difference is a floating-point number, so it passes through text with two
    // decimals to become exact cents, and counts as 0 if that text cannot be read.
    if (!daruma)
        vb = Exato::banco(Exato::ler(QString::number(g.DiferencaGT, 'f', 2), 2).value_or(0), 2);
    else if (aberto)
        vb = Exato::banco(d.gt - gtInicial, 2);
    else
        vb = QVariant(QMetaType(QMetaType::Double));
    // Net sales: the day's sales totalizers (the rate slots, exempt, not taxed, tax substitution,
    // of ICMS and ISS), less the subtotal discounts and plus the surcharges of both: what the
    // receipts came to. Cancellations: those of ICMS and of ISS.
    qint64 liquida = 0, cancelado = 0;
    // Slots of 100000 cents with DESC 500, DS 300, AT 100 and CANC 2000 give a net of 99300 and
    // 2000 cancelled: cancellations are summed apart and do not lower the net. OPNF enters neither
    // sum.
    for (const DadosReducao::Linha60A& l : d.linhas60A) {
        if (l.tpSt == QLatin1String("CT"))
            cancelado += l.valor;
        else if (l.tpSt == QLatin1String("DT"))
            liquida -= l.valor;
        else
            liquida += l.valor;
    }
    for (const DadosReducao::Totalizador& tot : d.totalizadores) {
        if (tot.codigo == QLatin1String("Can-S"))
            cancelado += tot.valor;
        else if (tot.codigo == QLatin1String("DS"))
            liquida -= tot.valor;
        else if (tot.codigo == QLatin1String("AT") || tot.codigo == QLatin1String("AS"))
            liquida += tot.valor;
    }
    // These twelve values match the first twelve placeholders of both statements below, so a
    // column added or moved in one must change in the other and here. The UPDATE then appends
    // Cod_Z; the INSERT appends Z, serial and till.
    QVariantList valores{d.coo,  d.cro, vb,     Exato::banco(d.gt, 2), dataZ, dataMov, g.HoraUltimaReducao,
                         modelo, mf,    usuario, Exato::banco(liquida, 2), Exato::banco(cancelado, 2)};
    bool ok = false;
    if (aberto) {
        if (const auto caixa = digitos(g.NumeroCaixaECF))
            g.NumeroCaixaECF = tres(*caixa);
        g.NumeroCOO = d.coo;
        // The closing grand total becomes the opening one held in the state, turned from cents
        // into units: 1500000 gives 15000.0.
        g.GTInicial = static_cast<double>(d.gt) / 100.0;
        ok = roda(QStringLiteral(
                      "UPDATE Tb_Z SET COO_Fin = ?, CRO = ?, VB = ?, GT = ?, Data_Z = ?, Data_Mov = ?, "
                      "Hora_Emissao = ?, Modelo = ?, MF = ?, Usuario = ?, Venda_Liquida = ?, Cancelamento = ?, "
                      "Movimento = 0 WHERE Cod_Z = ?"),
                  valores << codigo);
    } else {
        // The day was not started here: its closed row comes from the answer, so the totals
        // never stand without their day.
        const auto caixa = digitos(g.NumeroCaixaECF);
        // The till is written with four digits, 3 as "0003", or as it stands when it is not a
        // number. Movimento is 0, as in the UPDATE, so both paths leave the day in the same state.
        ok = roda(
            QStringLiteral(
                "INSERT INTO Tb_Z (COO_Fin, CRO, VB, GT, Data_Z, Data_Mov, Hora_Emissao, Modelo, MF, "
                "Usuario, Venda_Liquida, Cancelamento, Movimento, Z, Serie_IF, CX) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
            valores << FormaFiscal::contador(z) << serie
                    << (caixa ? QStringLiteral("%1").arg(*caixa, 4, 10, QLatin1Char('0'))
                              : g.NumeroCaixaECF));
    }
    if (!ok)
        return PrefixoReducaoPendente + q.lastError().text();
    // Data_Z takes the movement date in this table, while Tb_Z and Tb_Totalizadores keep the
    // reduction's date there. A failed insert returns before the commit, so the closed day is not
    // committed without its rows.
    for (const DadosReducao::Linha60A& l : d.linhas60A)
        if (!roda(QStringLiteral(
                      "INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {dataMov, serie, l.stIf, Exato::banco(l.valor, 2), l.tpSt, modelo, mf, usuario, reducao}))
            return PrefixoReducaoPendente + q.lastError().text();
    for (const DadosReducao::Totalizador& tot : d.totalizadores)
        if (!roda(
                QStringLiteral(
                    "INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, Z, Modelo, "
                    "MF, Usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {serie, dataMov, dataZ, tot.codigo, Exato::banco(tot.valor, 2), reducao, modelo, mf,
                 usuario}))
            return PrefixoReducaoPendente + q.lastError().text();
    if (!t.commit())
        return PrefixoReducaoPendente + local.lastError().text();
    return {};
}

bool serieLida(const QString& serie) {
    const QString s = serie.trimmed();
    return !s.isEmpty() && s != QLatin1String("Erro");
}

// Reads the reduction and records it; empty when it is recorded (now or before).
QString captura(Contexto& ctx, bool daruma) {
    EstadoGlobal& g = *ctx.g;
    // The model is asked for only on Daruma, and only while the state holds none.
    if (daruma && g.ModeloECFInformado.isEmpty())
        (void)Comandos_Impressora::ModeloImpressora(ctx);
    // The outcome is kept and judged further down, for Bematech alone; Daruma takes its rates from
    // the reduction's answer.
    const QString aliquotas = Comandos_Impressora::RetornoAliquotas(ctx);
    (void)Comandos_Impressora::NumeroCaixa(ctx);
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    (void)Comandos_Impressora::DataHoraReducao(ctx);
    (void)Comandos_Impressora::DataMovimentoUltimaReducao(ctx);
    // The serial keys every row and the closed-day test: a failed reading is read again first.
    if (!serieLida(g.NumeroSerieECF))
        (void)Comandos_Impressora::NumeroSerie(ctx);
    const std::optional<QString> resposta = Comandos_Impressora::DadosUltimaReducao(ctx);
    const auto z = digitos(g.NumeroReducao);
    // 123 becomes "000123", the text that grava later stores in the detail rows.
    if (z)
        g.NumeroReducao = QStringLiteral("%1").arg(*z, 6, 10, QLatin1Char('0'));
    if (!resposta)
        return PrefixoReducaoPendente + QStringLiteral("dados da última redução não lidos");
    if (!z)
        return PrefixoReducaoPendente + QStringLiteral("contador de reduções não lido");
    if (!serieLida(g.NumeroSerieECF))
        return PrefixoReducaoPendente + QStringLiteral("número de série do ECF não lido");
    // Bematech rate rows come from the programmed rates: a refused reading would drop them.
    if (!daruma && aliquotas != QLatin1String("OK"))
        return PrefixoReducaoPendente + QStringLiteral("alíquotas não lidas");

    const FonteDados& f = ctx.form2->BD.fonte();
    ErroBanco e;
    QSqlDatabase local =
        Banco::conexao(f.definida() && !f.ehServidor() ? f : FonteDados::local(ctx.amb->pastaPrograma), &e);
    if (!local.isOpen())
        return PrefixoReducaoPendente + e.descricao;
    QString erro;
    // This test comes before the remaining printer readings and before any write. A reduction
    // already stored answers as done, so its detail rows are not inserted a second time.
    const auto antes = jaCapturada(ctx, local, g.NumeroSerieECF, FormaFiscal::contador(*z), &erro);
    if (!antes)
        return PrefixoReducaoPendente + erro;
    if (*antes)
        return {};

    std::optional<DadosReducao> d;
    if (!daruma) {
        // Without the day's grand totals a Bematech capture stops here, with nothing written.
        if (!Comandos_Impressora::InicioFimGTs(ctx))
            return PrefixoReducaoPendente + QStringLiteral("grande total do dia não lido");
        d = LeReducaoBematech(*resposta, g, *z, &erro);
    } else {
        (void)Comandos_Impressora::RetornaCRO(ctx);
        // The index and the blank buffer are both set before the call, which works through the
        // shared state; the buffer is then parsed as the answer to information 140. RetornaCRO
        // runs earlier because LeReducaoDaruma takes the CRO from the state.
        g.IndiceInformacaoDaruma = QStringLiteral("140");
        g.RetornoDLL = QString(1164, QLatin1Char(' '));
        Funcoes_Genericas::RetornaInformacaoDaruma(ctx);
        if (g.CodigoRetornoECF != 1)
            return PrefixoReducaoPendente + QStringLiteral("informação 140 não lida");
        d = LeReducaoDaruma(*resposta, g.RetornoDLL, g, &erro);
    }
    if (!d)
        return PrefixoReducaoPendente + erro;
    return grava(ctx, local, *d, *z, daruma);
}

} // namespace

QString Grava_Dados_Reducao_Z(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const bool bematech = g.TecnologiaECF == QLatin1String("BEMATECH");
    const bool daruma = g.TecnologiaECF == QLatin1String("DARUMA");
    // Other technologies have nothing to capture here and answer empty, the same as a finished
    // day.
    if (!bematech && !daruma)
        return {};
    const QString falha = captura(ctx, daruma);
    if (!falha.isEmpty()) {
        // Nothing was written: the next start of day finds the reduction pending.
        Funcoes_Genericas::GravaLog(ctx, falha);
        if (ctx.status)
            ctx.status->mostrar(falha);
        return falha;
    }
    // Reached only once the reduction is recorded, now or in an earlier run, so a repeated call
    // still goes on to the upload or the file.
    g.GerandoMovimentoECF = 0;
    if (Funcoes_Genericas::ServidorConfigurado(g.ServidorBD)) {
        // The Movimento por ECF writer reads the server's copy of the day: a day that did not
        // reach it stays pending (uploaded at the next start) and no file is written without it.
        if (!PAF::Atualiza_Servidor_Reducao_Z(ctx))
            return kServidorPendente;
        Funcoes_Genericas::GeraMovimentoECFServidor(ctx);
    } else {
        // Without a server the local rows are the day's only copy: nothing is uploaded, and the
        // day's file is written from them.
        PAF::Gera_Movimento_ECF(ctx);
    }
    // Shown only when no step reported a failure. Fim_Dia writes "OK" to the same status line
    // right after this returns.
    if (ctx.status)
        ctx.status->mostrar(QStringLiteral("Pode Sair do Programa... Obrigado!"));
    return {};
}

} // namespace lumivo::Sintegra
