/*
 * Turns the fixed-column text the printer left on disk into the closing data of a day row and its
 * totalizer rows. The counters and the rate table are read first, because they pick the row and
 * name the rate slots. The file is then parsed whole into reductions before the transaction opens,
 * so a bad line costs no rollback. Each parsed reduction is held against the one open row, and the
 * file is deleted only after the commit. Every early return but one carries the pending prefix;
 * the exception is a device with no row for the reduction, which has nothing to close.
 */
#include "fiscalday/Grava_Reducao_Z_Retorno.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalday/CamposReducao.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::Sintegra {

namespace {


// Record 60M: the reduction's day. 60A: one totalizer of it (Convênio ICMS 57/95 layout).
struct Registro60M {
    QDate data;
    // Held as text because the leading zeros are part of what is stored.
    QString cooFinal, cro;
    qint64 vendaBruta = 0, grandeTotal = 0; // cents
};
struct Registro60A {
    // The serial comes from the record itself, and the situation is already in the
    // FormaFiscal::situacao form that tipoSituacao compares.
    QString serie, situacao;
    qint64 valor = 0; // cents
};
// The 60A records that follow a 60M belong to its reduction.
struct Reducao {
    Registro60M m;
    QList<Registro60A> a;
};

// The records of the file, or the first line that does not read.
std::optional<QList<Reducao>> leRegistros(const QStringList& linhas, QString* erro) {
    QList<Reducao> r;
    int n = 0;
    for (const QString& linha : linhas) {
        // Counts every line from 1, skipped ones included, so the message points at the real line
        // of the file.
        ++n;
        const QString tipo = linha.left(3);
        if (tipo == QLatin1String("60M")) {
            Registro60M m;
            // Positions are 1-based with a length: the type takes 1 to 3, so the date is 4 to 11.
            m.data = QDate::fromString(posicao(linha, 4, 8), QStringLiteral("yyyyMMdd"));
            m.cooFinal = posicao(linha, 43, 6);
            m.cro = posicao(linha, 55, 3);
            // A counter that does not convert keeps its raw text, and the digit check below then
            // refuses the record.
            if (const auto cro = FormaFiscal::contador(m.cro))
                m.cro = *cro;
            const auto coo = digitos(m.cooFinal);
            const auto vb = digitos(posicao(linha, 58, 16));
            const auto gt = digitos(posicao(linha, 74, 16));
            // The COO must fill its six places: "12345 " trims to five and is refused.
            if (!m.data.isValid() || !coo || m.cooFinal.trimmed().size() != 6 || !digitos(m.cro) || !vb || !gt) {
                *erro = QStringLiteral("registro 60M ilegível na linha %1").arg(n);
                return std::nullopt;
            }
            // The amounts have no decimal mark: digits ending in 12345 are 12345 cents, or 123.45.
            m.vendaBruta = *vb;
            m.grandeTotal = *gt;
            r << Reducao{m, {}};
        } else if (tipo == QLatin1String("60A")) {
            const auto valor = digitos(posicao(linha, 36, 13));
            // A 60A before the first 60M has no reduction to belong to, so it refuses the file
            // just as a bad amount does.
            if (r.isEmpty() || !valor) {
                *erro = QStringLiteral("registro 60A ilegível na linha %1").arg(n);
                return std::nullopt;
            }
            r.last().a << Registro60A{posicao(linha, 12, 20).trimmed(), FormaFiscal::situacao(posicao(linha, 32, 4)),
                                      *valor};
        }
    }
    return r;
}

// Sets ok to false only when the file does not open. An empty file still reads, yields no
// reductions, and ends as pending because no row was closed.
QStringList linhasDoArquivo(const QString& caminho, bool* ok) {
    QFile f(caminho);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QStringList linhas;
    for (const QByteArray& l : f.readAll().split('\n')) {
        QByteArray t = l;
        if (t.endsWith('\r'))
            t.chop(1);
        // Latin-1 makes one character of each byte, which keeps the column positions true when a
        // line has accented letters.
        linhas << QString::fromLatin1(t);
    }
    return linhas;
}

QVariant reais(qint64 centavos) { return Exato::banco(centavos, 2); }

// The totalizer type (Tp_ST) of a 60A record's code, as the detail-memory capture writes it: a
// rate is the ICMS slot programmed with it (type letter and slot number, from the printer's
// table); Null when no slot has it.
QVariant tipoSituacao(const EstadoGlobal& g, const QString& situacao) {
    static const QHash<QString, QString> codigos{{QStringLiteral("I"), QStringLiteral("IT")},
                                                 {QStringLiteral("N"), QStringLiteral("NT")},
                                                 {QStringLiteral("F"), QStringLiteral("FT")},
                                                 {QStringLiteral("CANC"), QStringLiteral("CT")},
                                                 {QStringLiteral("DESC"), QStringLiteral("DT")},
                                                 {QStringLiteral("ISS"), QStringLiteral("ISS")}};
    // Fixed codes are settled first; only what is left is looked up as a rate.
    if (const auto it = codigos.constFind(situacao); it != codigos.cend())
        return *it;
    for (int i = 1; i <= 16; ++i) {
        // The rate table is indexed from 1 and both type tables from 0: slot 1 is
        // ValoresAliquotasECF[1] with TipoAliquota[0].
        const QString taxa = g.ValoresAliquotasECF[static_cast<size_t>(i)].trimmed();
        QString tipo = g.TipoAliquota[static_cast<size_t>(i - 1)].trimmed();
        if (tipo.isEmpty())
            tipo = g.TiposAliquotasECF[static_cast<size_t>(i - 1)].trimmed();
        // Both sides pass through FormaFiscal::situacao, so they compare in one form. Slots of
        // type "S" are passed over, so a rate programmed as "S" in slot 2 and "T" in slot 5
        // resolves to slot 5; among equal matches the lowest slot wins.
        if (taxa.isEmpty() || tipo == QLatin1String("S") || FormaFiscal::situacao(taxa) != situacao)
            continue;
        // Slot 3 of type "T" gives "T03"; a slot with no type in either table counts as "T".
        return QString((tipo.isEmpty() ? QStringLiteral("T") : tipo) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    return QVariant(QMetaType(QMetaType::QString));
}

} // namespace

QString Grava_Reducao_Z_Retorno(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::NumeroCupom(ctx);
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    // The rate table, by which each rate record finds its slot.
    (void)Comandos_Impressora::RetornoAliquotas(ctx);
    // This is the reduction already made, so no 1 is added, unlike the row that the start of day
    // creates for the next one.
    const auto z = digitos(g.NumeroReducao);
    if (!z)
        return PrefixoReducaoPendente + QStringLiteral("contador de reduções não lido");
    // Tb_60A receives this six-digit text (41 becomes "000041"), while Tb_Z is searched with the
    // FormaFiscal::contador form.
    g.NumeroReducao = QStringLiteral("%1").arg(*z, 6, 10, QLatin1Char('0'));
    // Left untrimmed because Inicio_Dia writes Serie_IF from the same untrimmed value; trimming
    // here could miss the row.
    const QString serie = g.NumeroSerieECF;

    Cursor& bd = ctx.form2->BD;
    const Parametros daReducao{{QStringLiteral(":serie"), serie}, {QStringLiteral(":z"), FormaFiscal::contador(*z)}};
    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_Z WHERE Serie_IF = :serie AND Z = :z");
    if (!bd.abrir(g.SQL_Texto, daReducao))
        return PrefixoReducaoPendente + bd.erro().descricao;
    if (bd.vazio())
        return {};

    const QString retorno = ctx.amb->caminhoWindows(QStringLiteral("C:\\Retorno.txt"));
    if (QFileInfo::exists(retorno)) {
        // One copy per device and printer date, replaced by a later capture of that date.
        const QString dataArquivo = QString(g.DataECF).remove(QLatin1Char('/'));
        const QString copia = ctx.amb->caminhoWindows(QStringLiteral("Log\\") + serie.trimmed() + dataArquivo +
                                                      QStringLiteral(".txt"));
        QDir().mkpath(QFileInfo(copia).absolutePath());
        // QFile::copy does not overwrite, so an earlier copy must go first. A copy that fails is
        // only logged and the capture goes on.
        QFile::remove(copia);
        if (!QFile::copy(retorno, copia))
            Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Cópia do arquivo de retorno não gravada: ") + copia);
    } else if (g.ModeloECF == QLatin1String("MP-20 FI II")) {
        (void)Comandos_Impressora::RegistrosTipo60(ctx);
    }
    // Checked again because RegistrosTipo60 may have produced the file just above.
    if (!QFileInfo::exists(retorno))
        return PrefixoReducaoPendente + QStringLiteral("arquivo de retorno da impressora não encontrado");

    bool lido = false;
    const QStringList linhas = linhasDoArquivo(retorno, &lido);
    if (!lido)
        return PrefixoReducaoPendente + QStringLiteral("arquivo de retorno da impressora não lido");
    QString erro;
    const auto reducoes = leRegistros(linhas, &erro);
    // A file that does not read stays where it is, for the next start of day and for support.
    if (!reducoes)
        return PrefixoReducaoPendente + erro;

    QSqlDatabase db = bd.banco();
    // The query below runs on this same connection, which puts the update and all the inserts
    // inside the transaction.
    Transacao t(db);
    QSqlQuery q(db);
    bool fechou = false;
    // Every reduction in the file is tried against the same serial and counter. Once one has
    // closed the row, COO_Fin is no longer null, so a later record finds nothing open and adds no
    // rows.
    for (const Reducao& r : *reducoes) {
        // The device's row of this reduction still open; its day must be the record's.
        q.prepare(QStringLiteral("SELECT Cod_Z, Data_Z FROM Tb_Z WHERE Serie_IF = ? AND Z = ? AND COO_Fin IS NULL "
                                 "ORDER BY Cod_Z"));
        q.addBindValue(serie);
        q.addBindValue(FormaFiscal::contador(*z));
        if (!q.exec())
            return PrefixoReducaoPendente + q.lastError().text();
        // A record of another day is skipped, not treated as an error, since the file may hold
        // several reductions; fechou tells afterwards whether one matched.
        if (!q.next() || q.value(1).toDate() != r.m.data)
            continue;
        // Copied out before the query object is finished and prepared again, which discards the
        // current row.
        const QVariant codigo = q.value(0);
        q.finish();
        q.prepare(QStringLiteral("UPDATE Tb_Z SET COO_Fin = ?, CRO = ?, VB = ?, GT = ?, Data_Mov = ?, Movimento = 0 "
                                 "WHERE Cod_Z = ?"));
        // Binding is by position: the values follow the SET list, with the row's key last.
        for (const QVariant& v : QVariantList{r.m.cooFinal, r.m.cro, reais(r.m.vendaBruta), reais(r.m.grandeTotal),
                                              r.m.data, codigo})
            q.addBindValue(v);
        if (!q.exec())
            return PrefixoReducaoPendente + q.lastError().text();
        fechou = true;
        for (const Registro60A& a : r.a) {
            q.prepare(QStringLiteral("INSERT INTO Tb_60A (Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // Same order as the column list. Data_Z is the 60M's date, equal to the row's by the
            // check above, and ST_IF keeps the record's code while Tp_ST gets the slot derived
            // from it.
            for (const QVariant& v :
                 QVariantList{r.m.data, a.serie, a.situacao, reais(a.valor), tipoSituacao(g, a.situacao), g.ModeloECF.trimmed(),
                              g.MFAdicional.trimmed(), usuarioECF(g.NumeroUsuarioECF), g.NumeroReducao})
                q.addBindValue(v);
            if (!q.exec())
                return PrefixoReducaoPendente + q.lastError().text();
        }
    }
    // The file is the only source of this reduction's records: it goes only once they are in.
    if (!fechou)
        return PrefixoReducaoPendente + QStringLiteral("registro 60M não confere com o dia aberto");
    if (!t.commit())
        return PrefixoReducaoPendente + db.lastError().text();
    // The outcome of the removal is not examined. A file that stays is the first thing the next
    // capture finds, and there the date check passes over records of another day.
    QFile::remove(retorno);
    return {};
}

} // namespace lumivo::Sintegra
