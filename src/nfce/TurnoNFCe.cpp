/*
 * Keeps the cash turn in the local database from opening to close and prints its report. Opening
 * takes two steps with a transaction each: AbreTurno inserts the zeroed total rows, then
 * GravaAberturaTurno adds the Tb_Z row, or deletes those total rows if it cannot. At the end
 * ImprimeFechamentoTurno sums the total rows into a TotaisTurno and GravaFechamentoTurno writes
 * one into the open Tb_Z row. The report must come first, because a stand-alone terminal's close
 * deletes the rows it reads. Amounts are held in whole cents and converted only at the database
 * and on paper.
 */
#include "nfce/TurnoNFCe.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "nfce/BancoCaixa.h"
#include "nfce/RelatorioCaixa.h"
#include "salerecord/CopiaServidor.h"

#include <QSqlError>

namespace lumivo::Funcoes_Genericas {

using CopiaServidor::Sql;

// Uses the source of BD_Geral only when it is defined and not a server; otherwise the local file
// in the program folder. A network terminal therefore also keeps its turn locally.
QSqlDatabase BancoLocalCaixa(Contexto& ctx, ErroBanco* erro) {
    const FonteDados& f = ctx.form2->BD_Geral.fonte();
    return Banco::conexao(f.definida() && !f.ehServidor() ? f : FonteDados::local(ctx.amb->pastaPrograma), erro);
}

// An empty result means the failure has already been logged and shown, so callers just return.
std::optional<QSqlDatabase> AbreBancoCaixa(Contexto& ctx, const QString& textoFalha) {
    ErroBanco e;
    QSqlDatabase db = BancoLocalCaixa(ctx, &e);
    if (db.isOpen())
        return db;
    FalhaGravacaoCaixa(ctx, textoFalha, e);
    return std::nullopt;
}

void FalhaGravacaoCaixa(Contexto& ctx, const QString& texto, const ErroBanco& erro) {
    GravaLog(ctx, texto + QStringLiteral(" ") + erro.descricao + QStringLiteral(" [") + erro.fonte + u']');
    ctx.msg->erro(texto + QStringLiteral("\r\n") + erro.descricao, ctx.g->TituloSistema);
}

namespace {

// AbreTurno writes this name and ImprimeFechamentoTurno finds the row by exact comparison. If the
// two differed, cancellations would be added up as sales.
const QString kCancelamento = QStringLiteral("CANCELAMENTO");
const QString kAberturaNaoGravada = QStringLiteral("Erro ao Gravar Abertura de Turno!");
const QString kFechamentoNaoGravado = QStringLiteral("Erro ao Gravar Fechamento de Turno!");

QDate hoje(const Contexto& ctx) { return ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate(); }
QDateTime agora(const Contexto& ctx) { return ctx.relogio ? ctx.relogio->agora() : QDateTime::currentDateTime(); }

ErroBanco erroDe(const QSqlDatabase& db) { return Banco::erroDe(db.lastError()); }

// The first column of the first row; nothing when there is no row or it is Null.
std::optional<QVariant> primeiro(Sql& s) {
    // Both tests are needed: a MAX over an empty table still returns one row, holding Null. The
    // call also moves the query on to that row.
    if (!s.q().next() || s.q().value(0).isNull())
        return std::nullopt;
    return s.q().value(0);
}

struct MovimentosServidor {
    qint64 fundo = 0, sangria = 0;
};

// A stand-alone terminal's floats and withdrawals of this turn: its own file holds them, with the
// turn in Z. Nothing when the file cannot be read.
std::optional<MovimentosServidor> somaMovimentosLocais(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    bool ok = false;
    // A turn number that does not parse is bound as a Null integer. Z = Null matches no row, so
    // the sums come out as zero instead of as an error.
    const int turno = g.NumeroReducao.trimmed().toInt(&ok);
    ErroBanco e;
    QSqlDatabase db = BancoLocalCaixa(ctx, &e);
    Sql s(db);
    if (!db.isOpen() ||
        !s.rodar(QStringLiteral("SELECT Denominacao, SUM(Valor) FROM Tb_NFiscal WHERE TRIM(N_Fiscal) = ? AND Z = ? "
                                "AND Denominacao IN ('01', '02') GROUP BY Denominacao"),
                 {g.NumeroSerieECF.trimmed(), ok ? QVariant(turno) : QVariant(QMetaType(QMetaType::Int))})) {
        // When the connection never opened no statement ran, so the reason is in e and not in s.
        GravaLog(ctx, QStringLiteral("Relatório do turno sem Fundo de Caixa e Sangria: ") +
                          (db.isOpen() ? s.erro() : e).descricao);
        return std::nullopt;
    }
    MovimentosServidor m;
    // Grouping gives at most one row per code, so assigning is enough, and a code without rows
    // stays 0. Rows ('01', 50.00) and ('02', 100.00) give sangria 5000 and fundo 10000.
    while (s.q().next())
        (s.q().value(0).toString() == QLatin1String("02") ? m.fundo : m.sangria) = Exato::doBanco(s.q().value(1), 2);
    return m;
}

// The floats and withdrawals the server holds for this device and turn; nothing when it does
// not answer. A stand-alone terminal reaches for no server: its own file answers.
std::optional<MovimentosServidor> somaMovimentosServidor(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!g.ModoRede)
        return somaMovimentosLocais(ctx);
    // Must run before StatusServidor is read, so that the decision rests on a check made now.
    Mod_ICMP::VerificaServidor(ctx);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS)
        return std::nullopt;
    bool ok = false;
    const int turno = g.NumeroReducao.trimmed().toInt(&ok);
    Cursor& c = ctx.form2->Ado_Atualiza;
    // The query below is written for the server's table, which keeps the turn in RZ; the local one
    // keeps it in Z. On any other source it is not tried.
    if (!c.fonte().ehServidor())
        return std::nullopt;
    if (!c.abrir(QStringLiteral("SELECT Denominacao, SUM(Valor) AS Total FROM Tb_NFiscal WHERE N_Fiscal = :serie "
                                "AND RZ = :turno AND Denominacao IN ('01', '02') GROUP BY Denominacao"),
                 {{QStringLiteral(":serie"), g.NumeroSerieECF.trimmed()},
                  {QStringLiteral(":turno"), ok ? QVariant(turno) : QVariant(QMetaType(QMetaType::Int))}})) {
        GravaLog(ctx, QStringLiteral("Relatório do turno sem Fundo de Caixa e Sangria: ") + c.erro().descricao);
        return std::nullopt;
    }
    MovimentosServidor m;
    for (c.primeiro(); !c.eof(); c.proximo()) {
        const qint64 total = Exato::doBanco(c.campo(QStringLiteral("Total")), 2);
        if (c.texto(QStringLiteral("Denominacao")) == QLatin1String("02"))
            m.fundo = total;
        else
            m.sangria = total;
    }
    return m;
}

} // namespace

namespace {

// The number the next note takes (a counter of 0 gives 1): at a turn's opening its first note,
// at its close one past its last. The turn's document range is its notes' numbers, the number
// every receipt row of the turn keeps.
qint64 primeiraNotaTurno(const EstadoGlobal& g) { return qMax<qint64>(1, qRound64(g.NumeroNFCe)); }

} // namespace

// A database that does not open, a failed query or a Null also leaves the old number in place,
// without any message.
void LeNumeroNFCe(Contexto& ctx) {
    ErroBanco e;
    QSqlDatabase db = BancoLocalCaixa(ctx, &e);
    Sql s(db);
    if (db.isOpen() && s.rodar(QStringLiteral("SELECT nNFCe FROM Tb_ECF ORDER BY ID_ECF")))
        if (const auto v = primeiro(s))
            ctx.g->NumeroNFCe = v->toDouble();
}

bool AbreTurno(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // The rows carry the number of the turn they open, not that of a turn closed earlier in
    // this run.
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    const auto banco = AbreBancoCaixa(ctx, kAberturaNaoGravada);
    if (!banco)
        return false;
    QSqlDatabase db = *banco;
    Transacao t(db);
    Sql s(db);
    if (!s.rodar(QStringLiteral("SELECT COUNT(*) FROM Tb_Finalizadoras")) || !s.q().next()) {
        FalhaGravacaoCaixa(ctx, kAberturaNaoGravada, s.erro());
        return false;
    }
    // Existing rows mean a turn is already open. This false comes without a box, unlike the
    // failures around it.
    if (s.q().value(0).toInt() > 0)
        return false;
    // The cancellation row goes in first, ahead of the payment forms, and blank slots are skipped.
    // With slots 0 and 2 named and the rest blank, three rows are inserted.
    QStringList nomes{kCancelamento};
    for (size_t i = 0; i <= 10; ++i)
        if (const QString nome = g.FormasPagamento[i].trimmed(); !nome.isEmpty())
            nomes << nome;
    for (const QString& nome : nomes)
        if (!s.rodar(QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                    "VALUES (?, 'NFC-e', 0, ?, ?, ?)"),
                     {nome, hoje(ctx), g.NumeroSerieECF.trimmed(),
                      FormaFiscal::contador(g.NumeroReducao).value_or(g.NumeroReducao)})) {
            FalhaGravacaoCaixa(ctx, kAberturaNaoGravada, s.erro());
            return false;
        }
    // A failed commit leaves no error on the statement, so the reason is taken from the
    // connection.
    if (!t.commit()) {
        FalhaGravacaoCaixa(ctx, kAberturaNaoGravada, erroDe(db));
        return false;
    }
    return true;
}

FechamentoLido ImprimeFechamentoTurno(Contexto& ctx, RelatorioTurno relatorio) {
    using Leitura = FechamentoLido::Leitura;
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    ErroBanco e;
    QSqlDatabase db = BancoLocalCaixa(ctx, &e);
    Sql s(db);
    // Totals that could not be read are not zeros: the close stops here, with the reason.
    if (!db.isOpen() ||
        !s.rodar(QStringLiteral("SELECT Finalizadora, Valor FROM Tb_Finalizadoras ORDER BY ID_Finalizadora"))) {
        FalhaGravacaoCaixa(ctx, kFechamentoNaoGravado, db.isOpen() ? s.erro() : e);
        return {Leitura::Falhou, {}};
    }
    RelatorioTurnoDados d;
    qint64 soma = 0;
    // Optional so that a first row worth 0 still counts as found. Only the first row of that name
    // is the cancellation; a further one would stay in the gross.
    std::optional<qint64> cancelamento;
    while (s.q().next()) {
        const QString nome = s.q().value(0).toString();
        const qint64 valor = Exato::doBanco(s.q().value(1), 2);
        soma += valor;
        if (nome == kCancelamento && !cancelamento)
            cancelamento = valor;
        d.linhas << LinhaTurno{nome, ValorRelatorio(valor)};
    }
    // The read succeeded but found nothing, which means no turn is open; the failed read was dealt
    // with above.
    if (d.linhas.isEmpty()) {
        ctx.msg->erro(QStringLiteral("Caixa Fechado!"), g.TituloSistema);
        return {Leitura::SemTurno, {}};
    }
    TotaisTurno t;
    // The sum includes the cancellation row, so it is taken out once for the gross and once more
    // for the net. With CANCELAMENTO 10.00 and payments of 80.00 and 30.00, soma is 12000, the
    // gross 11000 and the net 10000.
    t.CancelamentoTurno = cancelamento.value_or(0);
    t.VendaBrutaTurno = soma - t.CancelamentoTurno;
    t.VendaLiquidaTurno = t.VendaBrutaTurno - t.CancelamentoTurno;

    const auto movimentos = somaMovimentosServidor(ctx);
    if (!movimentos)
        MostraMensagem(ctx, g.ModoRede ? QStringLiteral("Servidor não respondeu: Fundo de Caixa e Sangria não somados")
                                       : QStringLiteral("Fundo de Caixa e Sangria não somados"));
    // Missing movements print as zeros after the message. They do not enter TotaisTurno, so the
    // close is unaffected.
    const MovimentosServidor m = movimentos.value_or(MovimentosServidor{});

    const bool abertura = relatorio == RelatorioTurno::Abertura;
    d.cabecalho = MontaCabecalhoCaixa(ctx, abertura ? QStringLiteral("Inicio Turno") : QStringLiteral("Fechamento Turno"),
                                      agora(ctx));
    d.Lbl_VendaBruta = ValorRelatorio(t.VendaBrutaTurno);
    d.Lbl_ValorVenda = ValorRelatorio(t.VendaLiquidaTurno);
    d.Lbl_FundoDeCaixa = ValorRelatorio(m.fundo);
    d.Lbl_Sangria = ValorRelatorio(m.sangria);
    d.rodape = MontaRodapeCaixa(ctx, QStringLiteral("2023"));
    (void)ImprimeRelatorioCaixa(ctx, abertura ? QStringLiteral("Inicio do Dia") : QStringLiteral("Fim do Turno"),
                                [&d](QPagedPaintDevice& p) { return DesenhaRelatorioTurno(p, d); });
    return {Leitura::Lida, t};
}

bool GravaAberturaTurno(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::NumeroCupom(ctx);
    // Has to precede the insert, which takes the turn's first document number from NumeroNFCe.
    LeNumeroNFCe(ctx);
    const auto banco = AbreBancoCaixa(ctx, kAberturaNaoGravada);
    if (!banco)
        return false;
    QSqlDatabase db = *banco;
    ErroBanco e;
    {
        // The inner block ends this transaction's scope before the delete below, which must not be
        // part of it.
        Transacao t(db);
        Sql s(db);
        // The turn's number goes on from the counter the last close left: the file's own key
        // would start again at 1 once the day upload has emptied Tb_Z.
        qint64 cod = 1;
        // The larger of the last Cod_Z + 1 and CRZ wins, and never less than 1. With MAX 4 and CRZ
        // 7 the turn gets 7; with Tb_Z empty and CRZ 7 it is still 7; with neither it is 1.
        if (s.rodar(QStringLiteral("SELECT MAX(Cod_Z) FROM Tb_Z")))
            if (const auto v = primeiro(s))
                cod = qMax(cod, v->toLongLong() + 1);
        if (s.rodar(QStringLiteral("SELECT CRZ FROM Tb_ECF ORDER BY ID_ECF")))
            if (const auto v = primeiro(s))
                cod = qMax(cod, v->toLongLong());
        if (s.erro().ok() &&
            s.rodar(QStringLiteral("INSERT INTO Tb_Z (Cod_Z, Z, Serie_IF, Data_Z, CX, COO_INI, CRO, GT_Inicial, Modelo, "
                                   "Usuario, CCF_INI, Serie_NFCe) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, '1', ?, ?)"),
                    {cod, FormaFiscal::contador(cod), g.NumeroSerieECF.trimmed(), hoje(ctx), g.NumeroCaixaECF,
                     FormaFiscal::contador(primeiraNotaTurno(g)), FormaFiscal::contador(1), g.ModeloECFInformado,
                     FormaFiscal::contador(primeiraNotaTurno(g)), g.SerieNFCe}) &&
            t.commit())
            return true;
        // Without a statement error it was the commit that failed. The error is saved here so that
        // the delete below cannot replace the cause shown to the cashier.
        e = s.erro().ok() ? erroDe(db) : s.erro();
    }
    // A turn without its Tb_Z row could never be closed: its fresh rows go too.
    Sql d(db);
    // Clears the whole table, which holds just the rows of the turn being opened. If they stayed,
    // AbreTurno would find them and refuse the next attempt. A failure here is only logged, as the
    // box with the original cause follows.
    if (!d.rodar(QStringLiteral("DELETE FROM Tb_Finalizadoras")))
        GravaLog(ctx, QStringLiteral("Abertura de turno não desfeita: ") + d.erro().descricao);
    FalhaGravacaoCaixa(ctx, kAberturaNaoGravada, e);
    return false;
}

FechamentoTurno GravaFechamentoTurno(Contexto& ctx, const TotaisTurno& totais) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::NumeroCupom(ctx);
    // The closing range ends at this number less one. A turn opened at 120 and closed with the
    // counter at 135 covers 120 to 134; one without notes ends at 119, below its start.
    LeNumeroNFCe(ctx);
    const auto banco = AbreBancoCaixa(ctx, kFechamentoNaoGravado);
    if (!banco)
        return FechamentoTurno::Falhou;
    QSqlDatabase db = *banco;
    Transacao t(db);
    Sql s(db);
    // A Null Data_Mov marks an open turn. If several are open, the one with the highest Cod_Z is
    // closed.
    if (!s.rodar(QStringLiteral("SELECT Cod_Z FROM Tb_Z WHERE Data_Mov IS NULL ORDER BY Cod_Z DESC"))) {
        FalhaGravacaoCaixa(ctx, kFechamentoNaoGravado, s.erro());
        return FechamentoTurno::Falhou;
    }
    const auto aberto = primeiro(s);
    // No database error exists here, so the box shows the text alone.
    if (!aberto) {
        ctx.msg->erro(kFechamentoNaoGravado, g.TituloSistema);
        return FechamentoTurno::SemTurnoAberto;
    }
    const qint64 cod = aberto->toLongLong();
    // Read once, so Hora_Emissao and Data_Mov cannot fall on different days when the close runs
    // across midnight.
    const QDateTime momento = agora(ctx);
    // Each statement runs only if the one before succeeded. Closing Cod_Z 7 sets CRZ to 8, the
    // number GravaAberturaTurno falls back on once Tb_Z is empty. In network mode the total rows
    // remain, and AbreTurno returns false as long as they do.
    const bool gravado =
        s.rodar(QStringLiteral("UPDATE Tb_Z SET COO_Fin = ?, CCF_Fim = ?, VB = ?, GT = ?, Hora_Emissao = ?, "
                               "Venda_Liquida = ?, Cancelamento = ?, Data_Mov = ? WHERE Cod_Z = ?"),
                {FormaFiscal::contador(primeiraNotaTurno(g) - 1), FormaFiscal::contador(primeiraNotaTurno(g) - 1),
                 Exato::banco(totais.VendaBrutaTurno, 2), Exato::banco(totais.VendaBrutaTurno, 2),
                 momento.time().toString(QStringLiteral("HH:mm:ss")), Exato::banco(totais.VendaLiquidaTurno, 2),
                 Exato::banco(totais.CancelamentoTurno, 2), momento.date(), cod}) &&
        s.rodar(QStringLiteral("UPDATE Tb_ECF SET CRZ = ?"), {cod + 1}) &&
        // A stand-alone terminal uploads nothing: the turn's running sums, now in its Tb_Z row
        // (and each payment in its own row), leave with the close, which leaves the till closed.
        (g.ModoRede || s.rodar(QStringLiteral("DELETE FROM Tb_Finalizadoras")));
    if (!gravado) {
        FalhaGravacaoCaixa(ctx, kFechamentoNaoGravado, s.erro());
        return FechamentoTurno::Falhou;
    }
    if (!t.commit()) {
        FalhaGravacaoCaixa(ctx, kFechamentoNaoGravado, erroDe(db));
        return FechamentoTurno::Falhou;
    }
    return FechamentoTurno::Gravado;
}

} // namespace lumivo::Funcoes_Genericas
