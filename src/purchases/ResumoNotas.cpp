#include "purchases/ResumoNotas.h"

#include "base/BancoDatas.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "purchases/NotaEntrada.h"
#include "purchases/PeriodoEntrada.h"

#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

const QString ZeroResumo = QStringLiteral("0,00");

QString valorResumo(qint64 centavos) { return textoDecimalBrasil(centavos, 2, true); }

bool rodarResumo(QSqlQuery& q, const QSqlDatabase& db, const QString& sql, const QVariantMap& binds, ErroBanco& erro) {
    if (!db.isOpen()) {
        erro = Banco::erroDe(db.lastError());
        return false;
    }
    return Banco::executar(q, sql, binds, erro);
}

} // namespace

ResumoNotas::ResumoNotas(Contexto& ctx) : m_ctx(ctx) { totalEntrada = totalSaidas = saldo = ZeroResumo; }

QStringList ResumoNotas::tipos() { return NotaEntrada::tipos(); }

QStringList ResumoNotas::colunas() {
    return {QStringLiteral("NF"),  QStringLiteral("CNPJ"),     QStringLiteral("DATA"),  QStringLiteral("ICMS"),
            QStringLiteral("IPI"), QStringLiteral("VALOR NF"), QStringLiteral("STATUS")};
}

void ResumoNotas::Cmd_Ok_Click() {
    EstadoGlobal& g = *m_ctx.g;
    totalEntrada = totalSaidas = saldo = ZeroResumo;
    if (tipo.trimmed().isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Favor Selecionar tipo de entrada !"), g.TituloSistema);
        foco = Controle::Tipo;
        return;
    }
    QDate de, ate;
    if (PeriodoEntrada::verifica(m_ctx, dataInicial, dataFinal, de, ate) != PeriodoEntrada::Resultado::Valido) {
        dataInicial.clear();
        dataFinal.clear();
        foco = Controle::DataInicial;
        return;
    }
    g.RotinaAtual = QStringLiteral("Frm_NF.Cmd_Ok_Click");
    const QString t = tipo.trimmed();
    const QVariantMap periodo{{QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}, {QStringLiteral(":t"), t}};
    const QSqlDatabase compras = Banco::conexao(PeriodoEntrada::fonteCompras(m_ctx));
    const QString dataNota = Banco::comoData(compras, QStringLiteral("Data"));
    ErroBanco erro;

    // Every invoice of the type in the period, whatever its status.
    QSqlQuery l(compras);
    if (!rodarResumo(l, compras,
                     QStringLiteral("SELECT NF, CNPJ, Data, V_ICMS, IPI, Valor_NF, Status FROM Tb_Entrada WHERE %1 BETWEEN "
                                    ":de AND :ate AND Tipo = :t ORDER BY %1, NF, ID_Entrada")
                         .arg(dataNota),
                     periodo, erro)) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return;
    }
    notas.clear();
    while (l.next()) {
        const QVariant d = l.value(2);
        QDate data = d.toDate();
        if (!data.isValid())
            data = QDate::fromString(d.toString().left(10), Qt::ISODate);
        notas.append({l.value(0).toString(), l.value(1).toString(), data.toString(QStringLiteral("dd/MM/yyyy")),
                      textoDecimalBrasil(Exato::doBanco(l.value(3), 2), 2, false),
                      textoDecimalBrasil(Exato::doBanco(l.value(4), 2), 2, false),
                      textoDecimalBrasil(Exato::doBanco(l.value(5), 2), 2, false), l.value(6).toString()});
    }

    // The NORMAL invoices' total.
    QSqlQuery s(compras);
    if (!rodarResumo(s, compras,
                     QStringLiteral("SELECT SUM(Valor_NF) FROM Tb_Entrada WHERE %1 BETWEEN :de AND :ate AND "
                                    "TRIM(Status) = 'NORMAL' AND Tipo = :t")
                         .arg(dataNota),
                     periodo, erro) ||
        !s.next()) {
        Funcoes_Genericas::MostraErroBD(m_ctx, erro);
        return;
    }
    qint64 entrada = 0;
    if (s.value(0).isNull())
        m_ctx.msg->aviso(QStringLiteral("Não existe NF Cadastrada no Período!"), g.TituloSistema, Icone::Informacao);
    else
        entrada = Exato::doBanco(s.value(0), 2);
    totalEntrada = valorResumo(entrada);

    if (t == TipoNotaEntrada::Entrada) {
        // What went out: the sales' net day sums and the NORMAL outgoing invoices' items.
        const QSqlDatabase local = Banco::conexao(Funcoes_Genericas::FonteLocal(m_ctx));
        QSqlQuery v(local);
        if (!rodarResumo(v, local,
                         QStringLiteral("SELECT SUM(Val_Liq) FROM Tb_60D WHERE %1 BETWEEN :de AND :ate")
                             .arg(Banco::comoData(local, QStringLiteral("Data_Mov"))),
                         {{QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}}, erro) ||
            !v.next()) {
            Funcoes_Genericas::MostraErroBD(m_ctx, erro);
            return;
        }
        QSqlQuery i(compras);
        if (!rodarResumo(i, compras,
                         QStringLiteral("SELECT SUM(i.Valor_Total) FROM Tb_EntradaXItem i JOIN Tb_Entrada h ON h.NF = i.NF "
                                        "AND h.CNPJ = i.CNPJ WHERE %1 BETWEEN :de AND :ate AND TRIM(h.Tipo) = 'SAÍDA' AND "
                                        "TRIM(h.Status) = 'NORMAL'")
                             .arg(Banco::comoData(compras, QStringLiteral("i.Data"))),
                         {{QStringLiteral(":de"), de}, {QStringLiteral(":ate"), ate}}, erro) ||
            !i.next()) {
            Funcoes_Genericas::MostraErroBD(m_ctx, erro);
            return;
        }
        // The day sums keep six decimals; the exits are shown and balanced in cents.
        const qint64 saidas = Exato::doBanco(v.value(0), 2) + Exato::doBanco(i.value(0), 2);
        totalSaidas = valorResumo(saidas);
        m_saldo = entrada - saidas;
    } else {
        totalSaidas = ZeroResumo;
        saldo = ZeroResumo;
    }
    corSaldo = m_saldo >= 0 ? AzulEscuro : VermelhoEscuro;
    if (t == TipoNotaEntrada::Entrada && !notas.isEmpty())
        saldo = valorResumo(m_saldo);
    foco = Controle::DataInicial;
}

} // namespace lumivo
