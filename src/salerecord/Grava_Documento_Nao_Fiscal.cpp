/*
 * Records non-fiscal printer documents in Tb_NFiscal and closes management reports, including one
 * left open when the printer stopped answering. A normal close goes through
 * FechaRelatorioGerencial: if the printer is not OK afterwards, a flag in the local PARAMETROS
 * table remembers the open report and no row is written. FechaRelatorioDeixadoAberto later reads
 * that flag, repeats the close and writes the row then. Both paths share the row writer, which
 * takes the document type and counters from the global state, so these must be set before it runs.
 */
#include "salerecord/Grava_Documento_Nao_Fiscal.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "salerecord/GravacaoVenda.h"

#include <QSqlQuery>

namespace lumivo::PAF {

using GravacaoVenda::acrescentaLinha;
using GravacaoVenda::dataECF;
using GravacaoVenda::usuarioECF;

bool Grava_Documento_Nao_Fiscal(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const QString mensagem = QStringLiteral("Erro ao Gravar Documento Não Fiscal!");
    const int tipo = g.TipoDocumentoNaoFiscal;
    (void)Comandos_Impressora::NumeroOperacoesNaoFiscais(ctx);
    // Every type but 0 reads the management report counter, even those that store neither CDC nor
    // GRG below.
    if (tipo == 0)
        (void)Comandos_Impressora::ContadorComprovantesCredito(ctx);
    else
        (void)Comandos_Impressora::ContadorRelatoriosGerenciais(ctx);

    const bool ok = acrescentaLinha(ctx, ctx.form2->BD_Geral, QStringLiteral("Tb_NFiscal"), QStringLiteral("ID"), mensagem,
                                    [&](Cursor& c) {
        c.definir(QStringLiteral("N_Fiscal"), g.NumeroSerieECF.trimmed());
        c.definir(QStringLiteral("MF_Adicional"), g.MFAdicional.trimmed());
        c.definir(QStringLiteral("Modelo_IF"), g.ModeloECF.trimmed());
        // The document rows take "01" for an empty user number, unlike the sale rows.
        c.definir(QStringLiteral("N_Usuario"),
                  g.NumeroUsuarioECF.trimmed().isEmpty() ? QStringLiteral("01") : usuarioECF(g));
        c.definir(QStringLiteral("COO"), g.NumeroCOO.toString());
        c.definir(QStringLiteral("GNF"), static_cast<qint64>(g.ContadorGNF));
        c.definir(QStringLiteral("Data_Fim"), dataECF(g));
        c.definir(QStringLiteral("Hora_Fim"), g.HoraECF);
        // Type 0 stores CDC with "CC" and type 1 stores GRG with "RG"; type 2, for example, leaves
        // both columns unset and is named "CN".
        if (tipo == 0)
            c.definir(QStringLiteral("CDC"), static_cast<qint64>(g.ContadorCDC));
        else if (tipo == 1)
            c.definir(QStringLiteral("GRG"), static_cast<qint64>(g.ContadorGRG));
        c.definir(QStringLiteral("Denominacao"),
                  tipo == 0 ? QStringLiteral("CC") : tipo == 1 ? QStringLiteral("RG") : QStringLiteral("CN"));
    });
    if (!ok)
        return false;
    // Reset only after the row is written; a failed write keeps the type. Since 0 is itself the
    // "CC" type, a caller must set the type again before each document of another kind.
    g.TipoDocumentoNaoFiscal = 0;
    return true;
}

namespace {

const QString kRelatorioAberto = QStringLiteral("RELATORIO_ABERTO");

// A closed database, a failed query, a missing row and a value other than "1" all count as no
// report left open.
bool relatorioDeixadoAberto(Contexto& ctx) {
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx));
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT VALOR FROM PARAMETROS WHERE DESCRICAO = ?"));
    q.addBindValue(kRelatorioAberto);
    return q.exec() && q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
}

void lembraRelatorioAberto(Contexto& ctx, bool aberto) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(Funcoes_Genericas::FonteLocal(ctx), &e);
    if (!db.isOpen()) {
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Relatório gerencial aberto não anotado: ") + e.descricao);
        return;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE PARAMETROS SET VALOR = ? WHERE DESCRICAO = ?"));
    q.addBindValue(aberto ? QStringLiteral("1") : QStringLiteral("0"));
    q.addBindValue(kRelatorioAberto);
    bool ok = q.exec();
    // The row is created only when there is a report to remember: a missing row already reads as
    // "not open", so clearing needs no insert.
    if (ok && q.numRowsAffected() == 0 && aberto) {
        QSqlQuery i(db);
        i.prepare(QStringLiteral("INSERT INTO PARAMETROS (DESCRICAO, VALOR, OBS) VALUES (?, '1', ?)"));
        i.addBindValue(kRelatorioAberto);
        i.addBindValue(QStringLiteral("RELATORIO GERENCIAL DEIXADO ABERTO NA IMPRESSORA: 1 SIM / 0 NAO"));
        ok = i.exec();
    }
    if (!ok)
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Relatório gerencial aberto não anotado: ") +
                                             Banco::erroDe(q.lastError()).descricao);
}

// The COO is read here because the row writer refreshes only the other counters. Type 1 makes the
// row an "RG" one with its GRG.
void gravaRelatorioFechado(Contexto& ctx) {
    (void)Comandos_Impressora::NumeroCupom(ctx);
    ctx.g->TipoDocumentoNaoFiscal = 1;
    (void)Grava_Documento_Nao_Fiscal(ctx);
}

} // namespace

void FechaRelatorioGerencial(Contexto& ctx, bool aberto) {
    (void)Comandos_Impressora::FechaComprovanteNaoFiscalVinculado(ctx);
    if (!aberto)
        return;
    // Silent through the close: the report is still open on the printer.
    if (ctx.g->StatusVerificaImpressora != QLatin1String("OK")) {
        lembraRelatorioAberto(ctx, true);
        return;
    }
    // The row is written only when the close is confirmed.
    if (Comandos_Impressora::FechouNaoFiscal(ctx))
        gravaRelatorioFechado(ctx);
}

void FechaRelatorioDeixadoAberto(Contexto& ctx) {
    // The flag is tested first, so the printer is not queried when nothing is pending. While the
    // printer is not OK, here or after the close, the flag stays at "1" and the next call tries
    // again.
    if (!relatorioDeixadoAberto(ctx) || Comandos_Impressora::VerificaImpressora(ctx) != QLatin1String("OK"))
        return;
    (void)Comandos_Impressora::FechaComprovanteNaoFiscalVinculado(ctx);
    if (ctx.g->StatusVerificaImpressora != QLatin1String("OK"))
        return;
    // The printer answers: whatever its answer to the close, nothing is left to close.
    lembraRelatorioAberto(ctx, false);
    if (!Comandos_Impressora::FechouNaoFiscal(ctx))
        return;
    gravaRelatorioFechado(ctx);
    ctx.msg->aviso(QStringLiteral("O relatório gerencial que ficou aberto quando a impressora não respondeu foi "
                                  "fechado agora."),
                   ctx.g->TituloSistema);
}

} // namespace lumivo::PAF
