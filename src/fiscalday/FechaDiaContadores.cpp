/*
 * Closes a printer's open day rows from its counters and stores the last day's totals.
 * Fim_Dia_Contadores refreshes the readings held in EstadoGlobal, then hands the reduction and the
 * COO to FechaDiasContadores, which does its writes in one transaction; the upload is tried only
 * after that close succeeded. The readings travel through the shared state, so they must be
 * refreshed before their values are parsed. The date lookup and the close choose their database by
 * the same rule. Failures travel as text, and an empty text means done.
 */
#include "fiscalday/FechaDiaContadores.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/ParametrosBD.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "fiscalday/CamposReducao.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::Sintegra {

namespace {


// An open Tb_Z row copied out of the result set, because the query that finds the rows is reused
// to write them. cooIni is empty when COO_INI holds no number, and dia is invalid when Data_Z
// holds no date.
struct Aberto {
    QVariant codigo;
    qint64 z = 0;
    std::optional<qint64> cooIni;
    QDate dia;
};

// A configured source counts only when it is defined and is not a server; otherwise the database
// under the program folder is used, so day rows are written locally even when the till works
// against a server.
FonteDados fonteLocalContadores(Contexto& ctx) {
    const FonteDados& f = ctx.form2->BD.fonte();
    return f.definida() && !f.ehServidor() ? f : FonteDados::local(ctx.amb->pastaPrograma);
}

// A rate as the printer states it ("01800" on Yanco, "T1800" on NCR) in ST_IF's four digits.
QString taxaContadores(const QString& taxa) {
    // "T1800" loses its letter and gives 1800, and "01800" also gives 1800, so both end as "1800";
    // a rate of 700 is padded to "0700". Text without a number, or with one of 10000 or more, goes
    // to FormaFiscal::situacao unchanged.
    QString t = taxa.trimmed();
    if (!t.isEmpty() && !t.at(0).isDigit())
        t.remove(0, 1);
    const auto n = digitos(t);
    return n && *n < 10000 ? QStringLiteral("%1").arg(*n, 4, 10, QLatin1Char('0')) : FormaFiscal::situacao(taxa);
}

// The slot's kind ("T" or "S") and number, as Tp_ST writes it: the settings' kind of the slot,
// else the letter the printer states (NCR), else ICMS.
QString tipoSlotContadores(const EstadoGlobal& g, const Comandos_Impressora::TotaisDiaSerial::Aliquota& a) {
    // Slots count from 1 and the settings array from 0. The range test comes first because slot 0
    // would turn into a huge index after the cast.
    QString tipo = a.slot >= 1 && a.slot <= 16 ? g.TipoAliquota[static_cast<size_t>(a.slot - 1)].trimmed() : QString();
    const QString taxa = a.taxa.trimmed();
    if (tipo.isEmpty() && !taxa.isEmpty() && (taxa.at(0) == u'T' || taxa.at(0) == u'S'))
        tipo = taxa.left(1);
    if (tipo.isEmpty())
        tipo = QStringLiteral("T");
    // Slot 3 of kind T gives "T03".
    return tipo + QStringLiteral("%1").arg(a.slot, 2, 10, QLatin1Char('0'));
}

// valor carries two implied decimals, which Exato::banco applies on writing.
struct LinhaContadores {
    QString codigo, tipo; // ST_IF and Tp_ST, or the totalizer's code (tipo empty)
    qint64 valor = 0;
};

// The day's Tb_60A rows (tipo set) and Tb_Totalizadores rows, in the capture's order: the rate
// slots, exempt, not taxed, substitution (ICMS and ISS where the printer keeps them), the ICMS
// cancellations and discounts; then the ISS discounts, the surcharges and the ISS cancellations.
QList<LinhaContadores> linhasDoDia(const EstadoGlobal& g, const Comandos_Impressora::TotaisDiaSerial& t) {
    QList<LinhaContadores> r;
    for (const auto& a : t.aliquotas)
        r << LinhaContadores{taxaContadores(a.taxa), tipoSlotContadores(g, a), a.valor};
    // These rows need both the ICMS and the ISS block; with only one of them present, none of the
    // six is produced.
    if (t.icms && t.iss)
        r << LinhaContadores{QStringLiteral("I"), QStringLiteral("IT"), t.icms->isencao}
          << LinhaContadores{QStringLiteral("IS"), QStringLiteral("IS"), t.iss->isencao}
          << LinhaContadores{QStringLiteral("N"), QStringLiteral("NT"), t.icms->naoIncidencia}
          << LinhaContadores{QStringLiteral("NS"), QStringLiteral("NS"), t.iss->naoIncidencia}
          << LinhaContadores{QStringLiteral("F"), QStringLiteral("FT"), t.icms->substituicao}
          << LinhaContadores{QStringLiteral("FS"), QStringLiteral("FS"), t.iss->substituicao};
    // t.cancelamentos covers ICMS and ISS together, so the ISS part is taken out here: 5000 in all
    // with 1200 of ISS gives CANC 3800 and, further down, Can-S 1200. Without a separate ISS
    // figure the whole 5000 stays in CANC.
    r << LinhaContadores{QStringLiteral("CANC"), QStringLiteral("CT"), t.cancelamentos - t.cancelamentosIss.value_or(0)}
      << LinhaContadores{QStringLiteral("DESC"), QStringLiteral("DT"), t.descontosIcms};
    r << LinhaContadores{QStringLiteral("DS"), {}, t.descontosIss}
      << LinhaContadores{QStringLiteral("AT"), {}, t.acrescimosIcms}
      << LinhaContadores{QStringLiteral("AS"), {}, t.acrescimosIss};
    if (t.cancelamentosIss)
        r << LinhaContadores{QStringLiteral("Can-S"), {}, *t.cancelamentosIss};
    return r;
}

} // namespace

DiasFechados FechaDiasContadores(Contexto& ctx, qint64 reducao, qint64 coo,
                                 const Comandos_Impressora::TotaisDiaSerial* totais) {
    EstadoGlobal& g = *ctx.g;
    DiasFechados r;
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(fonteLocalContadores(ctx), &e);
    if (!db.isOpen()) {
        r.falha = e.descricao;
        return r;
    }
    Transacao t(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Cod_Z, Z, COO_INI, Data_Z FROM Tb_Z WHERE Serie_IF = ? AND COO_Fin IS NULL "
                             "ORDER BY Cod_Z"));
    q.addBindValue(g.NumeroSerieECF);
    if (!q.exec()) {
        r.falha = q.lastError().text();
        return r;
    }
    QList<Aberto> abertos;
    while (q.next()) {
        const auto z = digitos(q.value(1).toString());
        // A row without a numeric Z stays open, and so does one above `reducao`, whose reduction
        // the printer has not made yet: with `reducao` 120, row 121 is left alone.
        if (z && *z <= reducao)
            abertos << Aberto{q.value(0), *z, digitos(q.value(2).toString()), q.value(3).toDate()};
    }
    // Ends the SELECT before the same query object is prepared for the writes.
    q.finish();
    // The loop takes a day's last COO from its successor in the list, so the rows must be in
    // numeric Z order; Cod_Z order does not guarantee that.
    std::sort(abertos.begin(), abertos.end(), [](const Aberto& a, const Aberto& b) { return a.z < b.z; });
    // An unreadable restart counter is bound as a null string, so CRO becomes Null and not a
    // made-up zero.
    const QVariant cro = digitos(g.ContadorReinicios)
                             ? QVariant(FormaFiscal::contador(*digitos(g.ContadorReinicios)))
                             : QVariant(QMetaType(QMetaType::QString));
    const QDateTime agora = ctx.relogio->agora();
    const QString modelo = g.ModeloECF.trimmed(), mf = g.MFAdicional.trimmed(), usuario = usuarioECF(g.NumeroUsuarioECF);
    const auto caixa = digitos(g.NumeroCaixaECF);
    // Binds follow the order of the placeholders. Every write shares q, so q.lastError() describes
    // the statement that ran last.
    auto roda = [&q](const QString& sql, const QVariantList& binds) {
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        return q.exec();
    };
    for (qsizetype i = 0; i < abertos.size(); ++i) {
        const Aberto& a = abertos[i];
        // With open rows 119 and 120, a COO_INI of 451 on row 120 and `coo` 470, row 119 closes at
        // 450 and row 120 at 470. If the next row has no first COO above zero, `coo` serves here
        // too.
        qint64 fim = coo;
        if (i + 1 < abertos.size() && abertos[i + 1].cooIni && *abertos[i + 1].cooIni > 0)
            fim = *abertos[i + 1].cooIni - 1;
        const QDate dia = a.dia.isValid() ? a.dia : agora.date();
        // Filling COO_Fin takes the row out of the SELECT above, so a later call does not close it
        // again.
        if (!roda(QStringLiteral("UPDATE Tb_Z SET COO_Fin = ?, CRO = ?, Data_Mov = ?, Hora_Emissao = ?, Modelo = ?, "
                                 "MF = ?, Usuario = ?, Movimento = 0 WHERE Cod_Z = ?"),
                  {FormaFiscal::contador(fim), cro, dia, agora.time().toString(QStringLiteral("HH:mm:ss")), modelo,
                   mf, usuario, a.codigo})) {
            r.falha = q.lastError().text();
            return r;
        }
        // Only the reduction just made has its totals: those of a day left behind are gone.
        if (!totais || a.z != reducao)
            continue;
        const QString z = FormaFiscal::contador(a.z);
        // CX keeps a till already recorded and is filled only when Null or blank: till 3 is
        // written as "0003", and an unreadable one leaves it Null.
        bool ok = roda(QStringLiteral("UPDATE Tb_Z SET VB = ?, GT = ?, GT_Inicial = ?, Venda_Liquida = ?, "
                                      "Cancelamento = ?, CX = COALESCE(NULLIF(TRIM(CX), ''), ?) WHERE Cod_Z = ?"),
                       {Exato::banco(totais->vendaBruta, 2), Exato::banco(totais->grandeTotal, 2),
                        Exato::banco(totais->gtInicial, 2), Exato::banco(totais->liquida, 2),
                        Exato::banco(totais->cancelamentos, 2),
                        caixa ? QVariant(QStringLiteral("%1").arg(*caixa, 4, 10, QLatin1Char('0')))
                              : QVariant(QMetaType(QMetaType::QString)),
                        a.codigo});
        // The first failed insert stops the remaining writes, so q still holds its error when ok
        // is tested below.
        for (const LinhaContadores& l : linhasDoDia(g, *totais)) {
            if (!ok)
                break;
            if (!l.tipo.isEmpty())
                ok = roda(QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, "
                                         "Usuario, Z) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {dia, g.NumeroSerieECF, l.codigo, Exato::banco(l.valor, 2), l.tipo, modelo, mf, usuario, z});
            else
                ok = roda(QStringLiteral("INSERT INTO Tb_Totalizadores (NFiscal, Data_Mov, Data_Z, Totalizador, Valor, "
                                         "Z, Modelo, MF, Usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {g.NumeroSerieECF, dia, agora.date(), l.codigo, Exato::banco(l.valor, 2), z, modelo, mf,
                           usuario});
        }
        // The day's totals per payment form, as the Bematech and Daruma Z store them.
        const QString serie = g.NumeroSerieECF.trimmed();
        // Clearing the reduction's payment rows first makes the inserts below replace the set
        // instead of adding to it. The && skips the DELETE after a failure, which keeps the
        // earlier error text.
        ok = ok && roda(QStringLiteral("DELETE FROM Tb_Finalizadoras WHERE NFiscal = ? AND Z = ?"), {serie, z});
        for (const auto& f : totais->formas) {
            if (!ok)
                break;
            const bool tef = f.nome == QLatin1String("CARTAO");
            ok = roda(QStringLiteral("INSERT INTO Tb_Finalizadoras (Finalizadora, Tp_Doc, Valor, Data, NFiscal, Z) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {f.nome, tef ? QStringLiteral("TEF") : QStringLiteral("CUPOM FISCAL"), Exato::banco(f.valor, 2),
                       dia, serie, z});
        }
        if (!ok) {
            r.falha = q.lastError().text();
            return r;
        }
    }
    if (!t.commit()) {
        r.falha = db.lastError().text();
        return r;
    }
    // Set only after the commit, so quantos stays 0 whenever falha is filled.
    r.quantos = static_cast<int>(abertos.size());
    return r;
}

namespace {

// The date of the day row of reduction `z` (the day its start opened), or nothing.
QDate diaDaReducao(Contexto& ctx, qint64 z) {
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(fonteLocalContadores(ctx), &e);
    if (!db.isOpen())
        return {};
    QSqlQuery q(db);
    // If several rows carry this reduction, the one with the highest Cod_Z wins. A closed
    // database, a failed query and a missing row all give an invalid date, which the caller
    // replaces with today.
    q.prepare(QStringLiteral("SELECT Data_Z FROM Tb_Z WHERE Serie_IF = ? AND Z = ? ORDER BY Cod_Z DESC"));
    q.addBindValue(ctx.g->NumeroSerieECF);
    q.addBindValue(FormaFiscal::contador(z));
    return q.exec() && q.next() ? q.value(0).toDate() : QDate();
}

} // namespace

QString Fim_Dia_Contadores(Contexto& ctx, const std::optional<Comandos_Impressora::TotaisDiaSerial>& totais,
                           const QString& erroTotais) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    (void)Comandos_Impressora::NumeroCupom(ctx);
    (void)Comandos_Impressora::RetornaCRO(ctx);
    const QString serie = g.NumeroSerieECF.trimmed();
    // "Erro" is treated like a blank serial. It is read again because the serial selects the day's
    // rows in the queries below.
    if (serie.isEmpty() || serie == QLatin1String("Erro"))
        (void)Comandos_Impressora::NumeroSerie(ctx);
    const auto z = digitos(g.NumeroReducao);
    const auto coo = digitos(g.NumeroCOO.toString());
    QString falha;
    // The movement date is set before the close is attempted, so it is in place even when the
    // totals are missing or the close fails.
    if (z) {
        const QDate dia = diaDaReducao(ctx, *z);
        g.DataMovimentoECF = (dia.isValid() ? dia : ctx.relogio->hoje()).toString(QStringLiteral("dd/MM/yyyy"));
    }
    // The first condition that fails names the reason, and the close runs only with the reduction,
    // the COO and the totals all at hand.
    if (!z)
        falha = PrefixoReducaoPendente + QStringLiteral("contador de reduções não lido");
    else if (!coo)
        falha = PrefixoReducaoPendente + QStringLiteral("COO não lido");
    else if (!totais)
        // The day stays open: the next start of day closes it from the counters.
        falha = PrefixoReducaoPendente + QStringLiteral("totais do dia não lidos") +
                (erroTotais.isEmpty() ? QString() : QStringLiteral(" (") + erroTotais + u')');
    else if (const DiasFechados d = FechaDiasContadores(ctx, *z, *coo, &*totais); !d.falha.isEmpty())
        falha = PrefixoReducaoPendente + d.falha;
    // By now the close is committed, so a failed upload reports the day as pending without undoing
    // the local rows.
    if (falha.isEmpty() && Funcoes_Genericas::ServidorConfigurado(g.ServidorBD) &&
        !PAF::Atualiza_Servidor_Reducao_Z(ctx))
        falha = QStringLiteral("Servidor não atualizado! Redução Z pendente.");
    if (!falha.isEmpty()) {
        // A day the Z left open is closed at the next start of day.
        Funcoes_Genericas::GravaLog(ctx, falha);
        if (ctx.status)
            ctx.status->mostrar(falha);
    }
    return falha;
}

} // namespace lumivo::Sintegra
