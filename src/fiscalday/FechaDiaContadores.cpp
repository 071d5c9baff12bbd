#include "fiscalday/FechaDiaContadores.h"

#include "base/Banco.h"
#include "base/Contexto.h"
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

const QString kPendente = QStringLiteral("Redução Z pendente: ");

struct Aberto {
    QVariant codigo;
    qint64 z = 0;
    std::optional<qint64> cooIni;
    QDate dia;
};

FonteDados fonteLocalContadores(Contexto& ctx) {
    const FonteDados& f = ctx.form2->BD.fonte();
    return f.definida() && !f.ehServidor() ? f : FonteDados::local(ctx.amb->pastaPrograma);
}

} // namespace

DiasFechados FechaDiasContadores(Contexto& ctx, qint64 reducao, qint64 coo) {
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
        if (z && *z <= reducao)
            abertos << Aberto{q.value(0), *z, digitos(q.value(2).toString()), q.value(3).toDate()};
    }
    q.finish();
    std::sort(abertos.begin(), abertos.end(), [](const Aberto& a, const Aberto& b) { return a.z < b.z; });
    const QVariant cro = digitos(g.ContadorReinicios)
                             ? QVariant(FormaFiscal::contador(*digitos(g.ContadorReinicios)))
                             : QVariant(QMetaType(QMetaType::QString));
    const QDateTime agora = ctx.relogio->agora();
    for (qsizetype i = 0; i < abertos.size(); ++i) {
        const Aberto& a = abertos[i];
        qint64 fim = coo;
        if (i + 1 < abertos.size() && abertos[i + 1].cooIni && *abertos[i + 1].cooIni > 0)
            fim = *abertos[i + 1].cooIni - 1;
        q.prepare(QStringLiteral("UPDATE Tb_Z SET COO_Fin = ?, CRO = ?, Data_Mov = ?, Hora_Emissao = ?, Modelo = ?, "
                                 "MF = ?, Usuario = ?, Movimento = 0 WHERE Cod_Z = ?"));
        for (const QVariant& v : QVariantList{FormaFiscal::contador(fim), cro,
                                              a.dia.isValid() ? a.dia : agora.date(),
                                              agora.time().toString(QStringLiteral("HH:mm:ss")),
                                              g.ModeloECF.trimmed(), g.MFAdicional.trimmed(),
                                              usuarioECF(g.NumeroUsuarioECF), a.codigo})
            q.addBindValue(v);
        if (!q.exec()) {
            r.falha = q.lastError().text();
            return r;
        }
    }
    if (!t.commit()) {
        r.falha = db.lastError().text();
        return r;
    }
    r.quantos = static_cast<int>(abertos.size());
    return r;
}

QString Fim_Dia_Contadores(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    (void)Comandos_Impressora::NumeroCupom(ctx);
    (void)Comandos_Impressora::RetornaCRO(ctx);
    const QString serie = g.NumeroSerieECF.trimmed();
    if (serie.isEmpty() || serie == QLatin1String("Erro"))
        (void)Comandos_Impressora::NumeroSerie(ctx);
    const auto z = digitos(g.NumeroReducao);
    const auto coo = digitos(g.NumeroCOO.toString());
    QString falha;
    if (!z)
        falha = kPendente + QStringLiteral("contador de reduções não lido");
    else if (!coo)
        falha = kPendente + QStringLiteral("COO não lido");
    else if (const DiasFechados d = FechaDiasContadores(ctx, *z, *coo); !d.falha.isEmpty())
        falha = kPendente + d.falha;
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
