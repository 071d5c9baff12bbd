/*
 * Records a cash withdrawal or float as a row of the local Tb_NFiscal, prints its voucher and
 * moves the local rows to the server. The calls share EstadoGlobal: the save takes the amount,
 * purpose and counters from it and leaves there the title that the voucher prints, so saving comes
 * before printing. The upload refreshes the reduction counter, pings the server, opens both
 * databases and then hands a read step and an insert step to LoteEnvio, which runs them as one
 * batch. Any failure on that path ends in semConexao and false.
 */
#include "nfce/MovimentoCaixa.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "nfce/BancoCaixa.h"
#include "nfce/RelatorioCaixa.h"
#include "salerecord/CopiaServidor.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"

#include <QSqlError>
#include <QTime>

namespace lumivo::Funcoes_Genericas {

namespace {

using CopiaServidor::LinhaServidor;
using CopiaServidor::Sql;

// Batches of this copy are told from the day upload's by their prefix (40 characters at most).
const QString kPrefixoLote = QStringLiteral("MOV-");

GanchoMovimentoCaixa& gancho() {
    static GanchoMovimentoCaixa g;
    return g;
}

// Runs the test hook at a named step. An unset std::function would throw when called, so the check
// keeps normal runs going.
void etapa(const QString& nome) {
    if (gancho())
        gancho()(nome);
}

QVariant nulo(QMetaType::Type tipo) { return QVariant(QMetaType(tipo)); }

// Rounds to the nearest cent instead of cutting off: 0.29 * 100 comes out just under 29 in binary
// floating point, and truncation would store 28.
qint64 centavosCaixa(double valor) { return qRound64(valor * 100.0); }

// Every local Tb_NFiscal row not in a day upload's batch, tagged with the turn or reduction
// current now. Batches of a day upload are left to it.
bool copia(Contexto& ctx, const QSqlDatabase& local, CopiaServidor::LoteEnvio& lote) {
    const QString numeroReducao = ctx.g->NumeroReducao;
    auto le = [&local](QList<QList<QSqlRecord>>& porTabela, ErroBanco& e) {
        Sql l(local);
        if (!l.rodar(QStringLiteral("SELECT * FROM Tb_NFiscal WHERE ID NOT IN (SELECT Chave FROM Tb_Envio_Dia "
                                    "WHERE Tabela = 'Tb_NFiscal') ORDER BY ID"))) {
            e = l.erro();
            return false;
        }
        porTabela = {l.linhas()};
        return true;
    };
    auto insere = [&numeroReducao](Sql& s, const QList<QList<QSqlRecord>>& porTabela) {
        // A row's turn on the server is the one current when it is copied.
        bool ok = false;
        // A counter that is not a number leaves ok false and RZ goes out as null: "12" gives 12,
        // while an empty text gives null rather than turn 0.
        const int turno = numeroReducao.trimmed().toInt(&ok);
        QList<LinhaServidor> linhas;
        for (const QSqlRecord& r : porTabela.value(0)) {
            LinhaServidor l;
            // The local ID and Z are not copied: ID serves as the batch's key here, and the turn
            // travels as RZ instead.
            for (const char* c : {"N_Fiscal", "Modelo_IF", "N_Usuario", "COO", "GNF", "GRG", "CDC", "Denominacao",
                                  "Data_Fim", "Hora_Fim", "Descricao", "Valor"})
                l.copia(r, c);
            // Left out of the row when null or empty, so no empty text is sent for them.
            for (const char* c : {"MF_Adicional", "Finalidade"})
                if (!r.value(QLatin1String(c)).toString().isEmpty())
                    l.copia(r, c);
            l.com(QStringLiteral("RZ"), ok ? QVariant(turno) : nulo(QMetaType::Int));
            linhas << l;
        }
        etapa(QStringLiteral("insere"));
        return CopiaServidor::insereLinhas(s, QStringLiteral("Tb_NFiscal"), linhas);
    };
    return lote.rodar(kPrefixoLote + u'%', kPrefixoLote, ctx.g->NumeroSerieECF.trimmed(), ctx.relogio->agora(), le,
                      insere, etapa);
}

// A failed ping passes an empty error and so gets the message alone; a database error is also
// logged with its source.
void semConexao(Contexto& ctx, const ErroBanco& e) {
    if (!e.ok())
        GravaLog(ctx, QStringLiteral("Movimento de caixa não copiado ao servidor: ") + e.descricao +
                          QStringLiteral(" [") + e.fonte + u']');
    ctx.msg->erro(QStringLiteral("Erro! Falha na Conexão com o Servidor!"), ctx.g->TituloSistema);
}

} // namespace

void defineGanchoMovimentoCaixa(GanchoMovimentoCaixa g) { gancho() = std::move(g); }

bool GravaMovimentoCaixa(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    const bool sangria = g.TipoOperacaoNaoFiscal == QLatin1String("01");
    g.TituloOperacaoCaixa = sangria ? QStringLiteral("SANGRIA") : QStringLiteral("FUNDO DE CAIXA");
    ErroBanco e;
    QSqlDatabase db = BancoLocalCaixa(ctx, &e);
    Sql s(db);
    bool ok = false;
    const int z = g.NumeroReducao.trimmed().toInt(&ok);
    const QDate data = QDate::fromString(g.DataECF.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Eleven values fill twelve columns because MF_Adicional is the literal '0'; a value added or
    // moved must keep the order of the column list with that one skipped. A date or counter that
    // does not parse is stored as null.
    if (db.isOpen() &&
        s.rodar(QStringLiteral("INSERT INTO Tb_NFiscal (N_Fiscal, MF_Adicional, Modelo_IF, N_Usuario, COO, Data_Fim, "
                               "Hora_Fim, Denominacao, Z, Finalidade, Descricao, Valor) "
                               "VALUES (?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {g.NumeroSerieECF.trimmed(), g.ModeloECF.trimmed(), g.SerieNFCe, g.NumeroCOO.toString(),
                 data.isValid() ? QVariant(data) : nulo(QMetaType::QDate), g.HoraECF, g.TipoOperacaoNaoFiscal,
                 ok ? QVariant(z) : nulo(QMetaType::Int), g.FinalidadeOperacaoNaoFiscal.trimmed(),
                 g.TituloOperacaoCaixa, Exato::banco(centavosCaixa(g.ValorOperacaoNaoFiscal), 2)}))
        return true;
    GravaLog(ctx, QStringLiteral("Movimento de caixa não gravado: ") + (db.isOpen() ? s.erro() : e).descricao);
    return false;
}

bool GravaMovimentoComDocumento(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // Opened before the first insert, so that the early returns below leave without a commit and
    // neither row stays.
    Transacao t(ctx.form2->BD_Geral.banco());
    if (!GravaMovimentoCaixa(ctx))
        return false;
    if (g.TecnologiaECF != QLatin1String("NFC-e")) {
        g.TipoDocumentoNaoFiscal = 2;
        const QTime hora = QTime::fromString(g.HoraECF, QStringLiteral("hh:mm:ss"));
        // The movement row already holds the unshifted time: 10:15:30 there gives 10:15:31 on the
        // receipt row. A time that does not parse is left as it is.
        if (hora.isValid())
            g.HoraECF = hora.addSecs(1).toString(QStringLiteral("hh:mm:ss"));
        if (!PAF::Grava_Documento_Nao_Fiscal(ctx))
            return false;
    }
    return t.commit();
}

void ImprimeMovimentoCaixa(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    MovimentoCaixaDados d;
    d.cabecalho = MontaCabecalhoCaixa(ctx, g.TituloOperacaoCaixa,
                                      ctx.relogio ? ctx.relogio->agora() : QDateTime::currentDateTime());
    d.Lbl_Valor = ValorRelatorio(centavosCaixa(g.ValorOperacaoNaoFiscal));
    d.Lbl_Finalidade = g.FinalidadeOperacaoNaoFiscal.trimmed();
    d.rodape = MontaRodapeCaixa(ctx, QStringLiteral("2021"));
    (void)ImprimeRelatorioCaixa(ctx, QStringLiteral(" Movimento"),
                                [&d](QPagedPaintDevice& p) { return DesenhaMovimentoCaixa(p, d); });
}

bool EnviaMovimentoCaixaServidor(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    return EnviaMovimentoCaixaServidor(ctx, sonda);
}

// The counter is read first because copia tags the rows with NumeroReducao as it stands at that
// moment.
bool EnviaMovimentoCaixaServidor(Contexto& ctx, Mod_ICMP::Sonda& sonda) {
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    Mod_ICMP::VerificaServidor(ctx, sonda);
    if (ctx.g->StatusServidor != Mod_ICMP::IP_SUCCESS) {
        semConexao(ctx, {});
        return false;
    }
    ErroBanco e;
    QSqlDatabase local = BancoLocalCaixa(ctx, &e);
    if (!local.isOpen()) {
        semConexao(ctx, e);
        return false;
    }
    QSqlDatabase servidor = CopiaServidor::conexaoServidor(ctx, &e);
    if (!servidor.isOpen()) {
        semConexao(ctx, e);
        return false;
    }
    CopiaServidor::LoteEnvio lote(local, servidor, {{QStringLiteral("Tb_NFiscal"), QStringLiteral("ID")}});
    if (!copia(ctx, local, lote)) {
        semConexao(ctx, lote.erro());
        return false;
    }
    return true;
}

} // namespace lumivo::Funcoes_Genericas
