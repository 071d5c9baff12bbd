/*
 * Gathers the payment rows of a period from the server and the local database, lays them out as
 * text and prints that text line by line in a report of the fiscal printer.
 * Imprime_Meios_Pagamento drives it: linhasPeriodo merges the rows, LinhasMeiosPagamento composes
 * the lines, gravarArquivo writes the work file, and the print loop takes its lines from
 * lerArquivo. The printer is checked after the file is written, and the report is opened only when
 * it answers with no reduction due. Each line travels to the printer in g.LinhaImpressao.
 */
#include "fiscalmenu/MeiosPagamento.h"

#include "base/Banco.h"
#include "base/BancoDatas.h"
#include "base/Contexto.h"
#include "base/Dinheiro.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalmenu/ArquivoFiscal.h"
#include "salerecord/CopiaServidor.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace lumivo::PAF {

using Funcoes_Genericas::brancosDireita;

namespace {

namespace CI = Comandos_Impressora;

const QString kSemLinhas = QStringLiteral("Não Existe Informações Cadastradas que satisfaça sua Consulta!");
const QString kReducaoPendenteMeios = QStringLiteral("Impressora Fiscal com Redução Z Pendente!");
const QString kDesligadaMeios = QStringLiteral("Impressora desligada ou cabo de comunicação desconectado");
const QString kNaoResponde = QStringLiteral("Impressora não responde.\rTentar imprimir novamente ?");
// The dashes, the blank rows and the kTotalPeriodo heading are all 44 characters wide, within the
// 48 of kLarguraImpressa.
const QString kSeparadorMeios = QString(44, QLatin1Char('-'));
const QString kTotalPeriodo = QStringLiteral("------------ TOTAL DO PERIODO --------------");
const QString kIndiceBematech = QStringLiteral("02");
const QString kTituloDaruma = QStringLiteral("Meios de Pgto");
constexpr int kLarguraImpressa = 48;

QString moeda(qint64 centavos) { return QStringLiteral("R$ ") + textoBrasil(Dinheiro::centavos(centavos)); }

// A row with its key: the device's serial (NFiscal), the reduction or turn, the form.
struct LinhaLida {
    LinhaMeioPagamento linha;
    QString serie, z;
    // Date and amount are no part of the key: when both databases hold the same serial, reduction
    // and form, the row already in the list stays and the later one is dropped, even if its value
    // differs.
    bool mesmaChave(const LinhaLida& o) const {
        return serie == o.serie && z == o.z && linha.finalizadora == o.linha.finalizadora;
    }
};

// This device's rows of the period in one database, by date then key. Nothing when they could
// not be read.
std::optional<QList<LinhaLida>> lerLinhas(QSqlDatabase db, const QString& serie, const QDate& inicio,
                                                   const QDate& fim, ErroBanco* erro) {
    QSqlQuery q(db);
    const QString data = Banco::comoData(db, QStringLiteral("Data"));
    // %1 stands twice in the statement, so the same date expression, made for this database, both
    // filters and sorts.
    q.prepare(QStringLiteral("SELECT Finalizadora, Valor, Data, NFiscal, Z FROM Tb_Finalizadoras "
                             "WHERE TRIM(NFiscal) = :s AND %1 BETWEEN :i AND :f ORDER BY %1, ID_Finalizadora")
                  .arg(data));
    // The column is trimmed in the statement, so the serial must arrive trimmed too, as
    // linhasPeriodo passes it; with padding around it no row would match.
    q.bindValue(QStringLiteral(":s"), serie);
    q.bindValue(QStringLiteral(":i"), inicio);
    q.bindValue(QStringLiteral(":f"), fim);
    if (!q.exec()) {
        *erro = Banco::erroDe(q.lastError());
        // Nothing means the read failed; a period without rows gives an empty list instead, and
        // the callers treat the two differently.
        return std::nullopt;
    }
    QList<LinhaLida> linhas;
    while (q.next()) {
        const QVariant d = q.value(2);
        // A column that does not arrive as a date is read from its first ten characters:
        // "2024-03-05 00:00:00" becomes 5 March 2024.
        const QDate dia = d.metaType().id() == QMetaType::QDate ? d.toDate()
                                                                 : QDate::fromString(d.toString().left(10), Qt::ISODate);
        // The amount is kept as whole centavos, so the totals add up without rounding. Serial and
        // Z are trimmed because mesmaChave compares them across two databases that may pad them
        // differently.
        linhas.append({{q.value(0).toString(), Exato::doBanco(q.value(1), 2), dia}, q.value(3).toString().trimmed(),
                       q.value(4).toString().trimmed()});
    }
    return linhas;
}

QSqlDatabase bancoLocal(Contexto& ctx, ErroBanco* erro) {
    // The connection source already in use serves when it is defined and is not the server;
    // otherwise the local file of the program folder is opened. The caller must test isOpen, since
    // a failure is told only through erro.
    const FonteDados& f = ctx.form2->BD_Geral.fonte();
    return Banco::conexao(f.definida() && !f.ehServidor() ? f : FonteDados::local(ctx.amb->pastaPrograma), erro);
}

void falhaBanco(Contexto& ctx, const ErroBanco& e) {
    Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Relatório de meios de pagamento: %1 [%2]").arg(e.descricao, e.fonte));
    ctx.msg->erro(QStringLiteral("Erro ao ler os meios de pagamento!\r\n") + e.descricao, ctx.g->TituloSistema);
}

// This device's server rows (closed days) first, then its local ones not yet uploaded, merged by
// date.
std::optional<QList<LinhaMeioPagamento>> linhasPeriodo(Contexto& ctx, const QDate& inicio, const QDate& fim) {
    // The two sources are not equal: without the local rows there is no report, while without the
    // server the run goes on with a warning.
    ErroBanco e;
    QSqlDatabase local = bancoLocal(ctx, &e);
    if (!local.isOpen()) {
        falhaBanco(ctx, e);
        return std::nullopt;
    }
    const QString serie = ctx.g->NumeroSerieECF.trimmed();
    auto locais = lerLinhas(local, serie, inicio, fim, &e);
    if (!locais) {
        falhaBanco(ctx, e);
        return std::nullopt;
    }
    QList<LinhaLida> lidas;
    // With no server host configured the local rows are the whole report, and no warning is shown.
    if (!ctx.g->ServidorBD.host.trimmed().isEmpty()) {
        ErroBanco es;
        QSqlDatabase servidor = CopiaServidor::conexaoServidor(ctx, &es);
        std::optional<QList<LinhaLida>> remotas;
        if (servidor.isOpen())
            remotas = lerLinhas(servidor, serie, inicio, fim, &es);
        // A connection that did not open and a query that failed both leave remotas without a
        // value; an empty answer from the server has one and raises no warning.
        if (remotas) {
            lidas = *remotas;
        } else {
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Meios de pagamento sem o servidor: %1").arg(es.descricao));
            Funcoes_Genericas::MostraMensagem(
                ctx, QStringLiteral("Servidor não responde: o relatório mostra só os totais deste caixa e pode estar incompleto."));
        }
    }
    // A set the day upload left on both sides (the server committed, the local delete did not
    // happen) counts once.
    for (const LinhaLida& l : *locais)
        if (std::none_of(lidas.cbegin(), lidas.cend(), [&l](const LinhaLida& r) { return r.mesmaChave(l); }))
            lidas.append(l);
    QList<LinhaMeioPagamento> linhas;
    for (const LinhaLida& l : std::as_const(lidas))
        linhas.append(l.linha);
    // The sort must be stable: within one day the server's rows stay ahead of the local ones, and
    // each side keeps the ID_Finalizadora order of its query.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const LinhaMeioPagamento& a, const LinhaMeioPagamento& b) { return a.data < b.data; });
    return linhas;
}

bool gravarArquivo(Contexto& ctx, const QString& caminho, const QStringList& linhas) {
    using namespace ArquivoFiscal;
    EscritorArquivoFiscal arq(caminho, Codificacao::Latin1);
    bool ok = arq.abrir();
    for (const QString& l : linhas) {
        if (!ok)
            break;
        // The layout is made anew for each line, with one text field as long as the line itself,
        // so the writer adds no padding.
        const LayoutRegistro layout{"MEIOS", static_cast<int>(l.size()),
                                    {{"linha", 1, static_cast<int>(l.size()), TipoCampo::Texto,
                                      Preenchimento::BrancosDireita}}};
        // An empty line counts as a failure and ends the writing, so whoever composes the lines
        // must give blank rows as spaces.
        ok = l.isEmpty() ? false : arq.escrever(layout, {l});
    }
    ok = ok && arq.concluir(&ctx, Assinatura::Nenhuma);
    if (!ok) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Relatório de meios de pagamento: ") + arq.erro());
        ctx.msg->erro(arq.erro(), ctx.g->TituloSistema);
    }
    return ok;
}

// The work file's lines as written (ISO-8859-1, CR LF).
QStringList lerArquivo(const QString& caminho) {
    // A file that cannot be opened gives an empty list, and the print loop then has nothing to do.
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList linhas;
    while (!f.atEnd()) {
        QByteArray l = f.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        linhas << QString::fromLatin1(l);
    }
    return linhas;
}

bool impressoraOk(Contexto& ctx) { return CI::VerificaImpressora(ctx) == QLatin1String("OK"); }

bool abreRelatorio(Contexto& ctx) {
    const QString& t = ctx.g->TecnologiaECF;
    // Other technologies have no report to open here and answer true, so the caller goes on as if
    // one were open.
    if (t != QLatin1String("BEMATECH") && t != QLatin1String("DARUMA"))
        return true;
    return CI::AbreRelatorioGerencial(ctx, kIndiceBematech, kTituloDaruma);
}

} // namespace

QStringList LinhasMeiosPagamento(const QList<LinhaMeioPagamento>& linhas) {
    QStringList saida;
    QStringList nomes;
    QList<qint64> totais;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const LinhaMeioPagamento& l = linhas[i];
        // The dashes go between two days, never before the first row: rows of the 1st, 1st and 2nd
        // get one separator, ahead of the third.
        if (i > 0 && l.data != linhas[i - 1].data)
            saida << kSeparadorMeios;
        saida << brancosDireita(l.finalizadora, 13) + QLatin1Char(' ') + QStringLiteral("CUPOM FISCAL") + QLatin1Char(' ') +
                     moeda(l.centavos) + QStringLiteral("  ") + l.data.toString(QStringLiteral("dd/MM/yyyy"));
        // Every form of the period gets its total, however many there are.
        const qsizetype k = nomes.indexOf(l.finalizadora);
        // nomes and totais run in parallel, in order of first appearance. Dinheiro 1000, Cartão
        // 500 and Dinheiro 250 centavos give the names Dinheiro, Cartão and the totals 1250, 500.
        if (k < 0) {
            nomes << l.finalizadora;
            totais << l.centavos;
        } else {
            totais[k] += l.centavos;
        }
    }
    saida << QString(44, QLatin1Char(' ')) << kTotalPeriodo << QString(44, QLatin1Char(' '));
    for (qsizetype k = 0; k < nomes.size(); ++k)
        saida << brancosDireita(brancosDireita(nomes[k], 16) + QString(6, QLatin1Char(' ')) + moeda(totais[k]), 46);
    return saida;
}

QString ArquivoMeiosPagamento(const Contexto& ctx) {
    return QDir(ctx.amb->pastaPrograma).filePath(QStringLiteral("MeiosDePagamento.txt"));
}

void Imprime_Meios_Pagamento(Contexto& ctx, const QDate& inicio, const QDate& fim) {
    EstadoGlobal& g = *ctx.g;
    const auto linhas = linhasPeriodo(ctx, inicio, fim);
    // No value means linhasPeriodo has already shown the error, so nothing more is said.
    if (!linhas)
        return;
    if (linhas->isEmpty()) {
        ctx.msg->aviso(kSemLinhas, g.TituloSistema, Icone::Informacao);
        return;
    }
    const QString caminho = ArquivoMeiosPagamento(ctx);
    if (!gravarArquivo(ctx, caminho, LinhasMeiosPagamento(*linhas)))
        return;

    // Both are asked every time; a printer that does not answer is told as such, not as a Z due.
    const bool responde = impressoraOk(ctx);
    // "Z due" compares the printer's open day with its own date, read now rather than at start-up.
    if (responde)
        (void)CI::DataHoraImpressora(ctx);
    const bool pendente = Funcoes_Genericas::ReducaoZPendente(ctx);
    if (!responde || pendente) {
        ctx.msg->erro(responde ? kReducaoPendenteMeios : kDesligadaMeios, g.TituloSistema);
        return;
    }

    bool aberto = abreRelatorio(ctx);
    const QStringList impressas = lerArquivo(caminho);
    for (qsizetype i = 0; i < impressas.size();) {
        // The printer is asked before each line, and i moves on only after a line has been handed
        // over.
        if (impressoraOk(ctx)) {
            g.LinhaImpressao = brancosDireita(impressas[i], kLarguraImpressa);
            CI::UsaComprovanteNaoFiscalVinculado(ctx);
            ++i;
            continue;
        }
        // After a yes the printer gets one more check. A no, or a second silence, leaves the loop,
        // and the closing, the console release and the file removal below still run.
        if (!ctx.msg->pergunta(kNaoResponde, QStringLiteral("Atenção"), 1) || !impressoraOk(ctx))
            break;
        // The report starts again whole, in a report of its own; the first is a document too.
        FechaRelatorioGerencial(ctx, aberto);
        aberto = abreRelatorio(ctx);
        i = 0;
    }
    // Only a report the printer opened and closed is a document of its own.
    FechaRelatorioGerencial(ctx, aberto);
    // Opening the report took the console; it is given back whatever the printing did.
    Funcoes_Genericas::LiberaConsoleImpressao(ctx);
    QFile::remove(caminho);
}

} // namespace lumivo::PAF
