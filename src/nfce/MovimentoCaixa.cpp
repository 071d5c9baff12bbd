#include "nfce/MovimentoCaixa.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "ecf/Comandos_Impressora.h"
#include "nfce/BancoCaixa.h"
#include "nfce/RelatorioCaixa.h"
#include "salerecord/CopiaServidor.h"

#include <QSqlError>
#include <QUuid>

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

void etapa(const QString& nome) {
    if (gancho())
        gancho()(nome);
}

QVariant nulo(QMetaType::Type tipo) { return QVariant(QMetaType(tipo)); }

qint64 centavos(double valor) { return qRound64(valor * 100.0); }

class Copia {
public:
    Copia(Contexto& ctx, QSqlDatabase local, QSqlDatabase servidor)
        : m_ctx(ctx), m_local(std::move(local)), m_servidor(std::move(servidor)) {}

    bool rodar() {
        if (!concluiLotesAnteriores() || !leLinhas())
            return false;
        if (m_linhas.isEmpty())
            return true;
        m_lote = kPrefixoLote + QUuid::createUuid().toString(QUuid::Id128);
        if (!listaLote())
            return false;
        etapa(QStringLiteral("lote-local"));
        const std::optional<bool> confirmado = enviaAoServidor();
        if (!confirmado)
            return false; // the commit's outcome is unknown: the next copy asks the server
        if (!*confirmado) {
            Sql l(m_local);
            (void)l.rodar(QStringLiteral("DELETE FROM Tb_Envio_Dia WHERE Lote = ?"), {m_lote});
            return false;
        }
        etapa(QStringLiteral("servidor-confirmado"));
        return removeLote(m_lote);
    }

    const ErroBanco& erro() const { return m_erro; }

private:
    bool falha(const ErroBanco& e) {
        if (m_erro.ok())
            m_erro = e;
        return false;
    }

    // Batches of an earlier copy that stopped: the server tells whether it took them. Those of a
    // day upload are left to it, and their rows stay out of this copy.
    bool concluiLotesAnteriores() {
        Sql l(m_local);
        if (!l.rodar(QStringLiteral("SELECT DISTINCT Lote FROM Tb_Envio_Dia WHERE Lote LIKE ?"),
                     {QVariant(kPrefixoLote + u'%')}))
            return falha(l.erro());
        for (const QSqlRecord& r : l.linhas()) {
            const QString lote = r.value(0).toString();
            Sql s(m_servidor);
            if (!s.rodar(QStringLiteral("SELECT 1 FROM Tb_Envio_Dia WHERE Lote = ?"), {lote}))
                return falha(s.erro());
            if (s.q().next()) {
                if (!removeLote(lote))
                    return false;
            } else {
                Sql d(m_local);
                if (!d.rodar(QStringLiteral("DELETE FROM Tb_Envio_Dia WHERE Lote = ?"), {lote}))
                    return falha(d.erro());
            }
        }
        return true;
    }

    bool leLinhas() {
        Sql l(m_local);
        if (!l.rodar(QStringLiteral("SELECT * FROM Tb_NFiscal WHERE ID NOT IN (SELECT Chave FROM Tb_Envio_Dia "
                                    "WHERE Tabela = 'Tb_NFiscal') ORDER BY ID")))
            return falha(l.erro());
        m_linhas = l.linhas();
        return true;
    }

    bool listaLote() {
        Transacao t(m_local);
        Sql l(m_local);
        for (const QSqlRecord& r : m_linhas)
            if (!l.rodar(QStringLiteral("INSERT INTO Tb_Envio_Dia (Lote, Tabela, Chave) VALUES (?, 'Tb_NFiscal', ?)"),
                         {m_lote, r.value(QStringLiteral("ID"))}))
                return falha(l.erro());
        if (!t.commit())
            return falha(Banco::erroDe(m_local.lastError()));
        return true;
    }

    bool removeLote(const QString& lote) {
        Transacao t(m_local);
        Sql l(m_local);
        if (!l.rodar(QStringLiteral("DELETE FROM Tb_NFiscal WHERE ID IN (SELECT Chave FROM Tb_Envio_Dia WHERE Lote = ? "
                                    "AND Tabela = 'Tb_NFiscal')"),
                     {lote}) ||
            !l.rodar(QStringLiteral("DELETE FROM Tb_Envio_Dia WHERE Lote = ?"), {lote}))
            return falha(l.erro());
        if (!t.commit())
            return falha(Banco::erroDe(m_local.lastError()));
        return true;
    }

    // True once committed; false when nothing was committed; nothing when the commit's outcome
    // is not known.
    std::optional<bool> enviaAoServidor() {
        Transacao t(m_servidor);
        Sql s(m_servidor);
        if (!t.iniciada()) {
            falha(Banco::erroDe(m_servidor.lastError()));
            return false;
        }
        // A row's turn on the server is the one current when it is copied.
        bool ok = false;
        const int turno = m_ctx.g->NumeroReducao.trimmed().toInt(&ok);
        QList<LinhaServidor> linhas;
        for (const QSqlRecord& r : m_linhas) {
            LinhaServidor l;
            for (const char* c : {"N_Fiscal", "Modelo_IF", "N_Usuario", "COO", "GNF", "GRG", "CDC", "Denominacao",
                                  "Data_Fim", "Hora_Fim", "Descricao", "Valor"})
                l.copia(r, c);
            for (const char* c : {"MF_Adicional", "Finalidade"})
                if (!r.value(QLatin1String(c)).toString().isEmpty())
                    l.copia(r, c);
            l.com(QStringLiteral("RZ"), ok ? QVariant(turno) : nulo(QMetaType::Int));
            linhas << l;
        }
        etapa(QStringLiteral("insere"));
        if (!CopiaServidor::insereLinhas(s, QStringLiteral("Tb_NFiscal"), linhas) ||
            !s.rodar(QStringLiteral("INSERT INTO Tb_Envio_Dia (Lote, Serie_IF, Data_Envio) VALUES (?, ?, ?)"),
                     {m_lote, m_ctx.g->NumeroSerieECF.trimmed(), m_ctx.relogio->agora()})) {
            falha(s.erro());
            return false;
        }
        etapa(QStringLiteral("confirma-servidor"));
        if (!t.commit()) {
            falha(Banco::erroDe(m_servidor.lastError()));
            return std::nullopt;
        }
        return true;
    }

    Contexto& m_ctx;
    QSqlDatabase m_local, m_servidor;
    QList<QSqlRecord> m_linhas;
    QString m_lote;
    ErroBanco m_erro;
};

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
    if (db.isOpen() &&
        s.rodar(QStringLiteral("INSERT INTO Tb_NFiscal (N_Fiscal, MF_Adicional, Modelo_IF, N_Usuario, COO, Data_Fim, "
                               "Hora_Fim, Denominacao, Z, Finalidade, Descricao, Valor) "
                               "VALUES (?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {g.NumeroSerieECF.trimmed(), g.ModeloECF.trimmed(), g.SerieNFCe, g.NumeroCOO.toString(),
                 data.isValid() ? QVariant(data) : nulo(QMetaType::QDate), g.HoraECF, g.TipoOperacaoNaoFiscal,
                 ok ? QVariant(z) : nulo(QMetaType::Int), g.FinalidadeOperacaoNaoFiscal.trimmed(),
                 g.TituloOperacaoCaixa, Exato::banco(centavos(g.ValorOperacaoNaoFiscal), 2)}))
        return true;
    GravaLog(ctx, QStringLiteral("Movimento de caixa não gravado: ") + (db.isOpen() ? s.erro() : e).descricao);
    return false;
}

void ImprimeMovimentoCaixa(Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    MovimentoCaixaDados d;
    d.cabecalho = MontaCabecalhoCaixa(ctx, g.TituloOperacaoCaixa,
                                      ctx.relogio ? ctx.relogio->agora() : QDateTime::currentDateTime());
    d.Lbl_Valor = ValorRelatorio(centavos(g.ValorOperacaoNaoFiscal));
    d.Lbl_Finalidade = g.FinalidadeOperacaoNaoFiscal.trimmed();
    d.rodape = MontaRodapeCaixa(ctx, QStringLiteral("2021"));
    (void)ImprimeRelatorioCaixa(ctx, QStringLiteral(" Movimento"),
                                [&d](QPagedPaintDevice& p) { return DesenhaMovimentoCaixa(p, d); });
}

bool EnviaMovimentoCaixaServidor(Contexto& ctx) {
    Mod_ICMP::Sonda sonda;
    return EnviaMovimentoCaixaServidor(ctx, sonda);
}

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
    Copia copia(ctx, local, servidor);
    if (!copia.rodar()) {
        semConexao(ctx, copia.erro());
        return false;
    }
    return true;
}

} // namespace lumivo::Funcoes_Genericas
