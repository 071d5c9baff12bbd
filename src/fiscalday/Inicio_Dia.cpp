#include "fiscalday/Inicio_Dia.h"

#include "base/Contexto.h"
#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/ParametrosBD.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "fiscalday/CamposReducao.h"
#include "fiscalday/FechaDiaContadores.h"
#include "fiscalday/Grava_Dados_Reducao_Z.h"
#include "fiscalday/Grava_Reducao_Z_Retorno.h"

#include <QDate>

namespace lumivo::Sintegra {

namespace {

const QString kOK = QStringLiteral("OK");
const QString kNaoGravado = QStringLiteral("Inicio do Dia não gravado: ");

void status(Contexto& ctx, const QString& texto) {
    if (ctx.status)
        ctx.status->mostrar(texto);
}

bool serieLidaInicio(const QString& serie) {
    const QString s = serie.trimmed();
    return !s.isEmpty() && s != QLatin1String("Erro");
}

// The six models whose reduction is read back from the detail memory.
bool temMemoriaFita(const QString& modelo) {
    static const QStringList modelos{QStringLiteral("MP-2100 TH FI"), QStringLiteral("MP-2000 TH FI"),
                                     QStringLiteral("FS600"),         QStringLiteral("MP-25 FI"),
                                     QStringLiteral("FS700"),         QStringLiteral("MP-4000 TH FI")};
    return modelos.contains(modelo);
}

// The counters of the day, as read for its row.
struct LeituraDia {
    qint64 z = 0;        // the printer's last reduction
    qint64 coo = 0;      // the last document
    QDate data;          // the printer's date
    std::optional<qint64> gtCentavos; // nothing where the printer gives no grand total
};

// Reads the counters; the failure text when one did not read. The library printers must answer
// each reading; Yanco and NCR give their reduction counter and COO, no grand total and no date:
// their day is the computer's (the date held from their last receipt may be of a day already
// reduced).
QString leContadores(Contexto& ctx, LeituraDia& l) {
    EstadoGlobal& g = *ctx.g;
    const bool biblioteca = ehTecnologia(g, "BEMATECH") || ehTecnologia(g, "DARUMA");
    const bool cooLido = Comandos_Impressora::NumeroCupom(ctx);
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    const QString dataHora = Comandos_Impressora::DataHoraImpressora(ctx);
    (void)Comandos_Impressora::NumeroCaixa(ctx);
    const bool gtLido = Comandos_Impressora::GrandeTotal(ctx);
    (void)Comandos_Impressora::RetornaCRO(ctx);
    if (!serieLidaInicio(g.NumeroSerieECF))
        (void)Comandos_Impressora::NumeroSerie(ctx);
    if (g.NumeroSerieECF == QLatin1String("Erro"))
        (void)Comandos_Impressora::NumeroSerie(ctx);

    if (!serieLidaInicio(g.NumeroSerieECF))
        return kNaoGravado + QStringLiteral("número de série do ECF não lido");
    const auto z = digitos(g.NumeroReducao);
    if (!z)
        return kNaoGravado + QStringLiteral("contador de reduções não lido");
    l.z = *z;
    const auto coo = digitos(g.NumeroCOO.toString());
    if (!coo || (biblioteca && !cooLido))
        return kNaoGravado + QStringLiteral("COO não lido");
    l.coo = *coo;
    l.data = biblioteca ? QDate::fromString(g.DataECF.trimmed(), QStringLiteral("dd/MM/yyyy")) : QDate();
    if (biblioteca && (dataHora.compare(QLatin1String("Erro"), Qt::CaseInsensitive) == 0 || !l.data.isValid()))
        return kNaoGravado + QStringLiteral("data da impressora não lida");
    if (!l.data.isValid())
        l.data = ctx.relogio->hoje();
    if (!biblioteca) {
        l.gtCentavos.reset();
    } else {
        const auto gt = digitos(g.GrandeTotalECF);
        if (!gt || (biblioteca && !gtLido))
            return kNaoGravado + QStringLiteral("grande total não lido");
        l.gtCentavos = *gt;
    }
    return kOK;
}

// The pending reduction and the row of the next one; "OK" or what went wrong.
QString preparaDia(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    LeituraDia l;
    const QString leitura = leContadores(ctx, l);
    if (leitura != kOK)
        return leitura;
    const QString serie = g.NumeroSerieECF;
    Cursor& bd = ctx.form2->BD;

    QString pendente;
    if (ehTecnologia(g, "YANCO") || ehTecnologia(g, "NCR")) {
        // These printers give no reduction data: a day they reduced whose row is still open is
        // closed from their counters, and said this once.
        const DiasFechados d = FechaDiasContadores(ctx, l.z, l.coo);
        if (!d.falha.isEmpty())
            return kNaoGravado + d.falha;
        if (d.quantos > 0)
            pendente = QStringLiteral("Redução Z sem captura: dia fechado pelos contadores da impressora");
    } else {
        // A reduction the printer made whose row was never closed.
        g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_Z WHERE Z = :z AND COO_Fin IS NULL AND Serie_IF = :serie");
        if (!bd.abrir(g.SQL_Texto,
                      {{QStringLiteral(":z"), FormaFiscal::contador(l.z)}, {QStringLiteral(":serie"), serie}}))
            return kNaoGravado + bd.erro().descricao;
        if (bd.contagem() == 1) {
            if (g.ModeloECF == QLatin1String("MP-20 FI II"))
                (void)Comandos_Impressora::RegistrosTipo60(ctx);
            pendente = Grava_Z_Pendente(ctx);
        }
    }

    // The row of the next reduction: any row the device has for it, open or closed, stands.
    const Parametros chave{{QStringLiteral(":z"), FormaFiscal::contador(l.z + 1)}, {QStringLiteral(":serie"), serie}};
    g.SQL_Texto = QStringLiteral("SELECT * FROM Tb_Z WHERE Z = :z AND Serie_IF = :serie");
    if (!bd.abrirTabela(QStringLiteral("Tb_Z"), QStringLiteral("Z = :z AND Serie_IF = :serie"), chave,
                        QStringLiteral("Cod_Z")))
        return kNaoGravado + bd.erro().descricao;
    if (bd.vazio()) {
        const auto caixa = digitos(g.NumeroCaixaECF);
        g.GTInicial = static_cast<double>(l.gtCentavos.value_or(0)) / 100.0;
        bd.novo();
        bd.definir(QStringLiteral("COO_Ini"), FormaFiscal::contador(l.coo + 1));
        bd.definir(QStringLiteral("Serie_IF"), serie);
        bd.definir(QStringLiteral("Data_Z"), l.data);
        bd.definir(QStringLiteral("CX"), caixa ? QStringLiteral("%1").arg(*caixa, 4, 10, QLatin1Char('0'))
                                                : g.NumeroCaixaECF);
        bd.definir(QStringLiteral("GT_Inicial"), l.gtCentavos ? QVariant(Exato::banco(*l.gtCentavos, 2))
                                                              : QVariant(QMetaType(QMetaType::QString)));
        bd.definir(QStringLiteral("Z"), FormaFiscal::contador(l.z + 1));
        if (!bd.gravar())
            return kNaoGravado + bd.erro().descricao;
    }
    return pendente.isEmpty() ? kOK : pendente;
}

} // namespace

void Inicio_Dia(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    status(ctx, QStringLiteral("Aguarde... Gravando Inicio do Dia"));
    QString fim;
    if (Comandos_Impressora::VerificaImpressora(ctx) != kOK) {
        const QString falha = g.StatusVerificaImpressora.trimmed();
        fim = falha.isEmpty() ? QStringLiteral("ERRO") : falha;
    } else {
        fim = preparaDia(ctx);
    }
    if (fim != kOK)
        Funcoes_Genericas::GravaLog(ctx, QStringLiteral("Inicio do Dia: ") + fim);
    // Closed days still here go up whether or not the printer answered, in every mode that has
    // a server to take them.
    const bool comServidor = g.ModoRede || Funcoes_Genericas::ServidorConfigurado(g.ServidorBD);
    if (comServidor && !PAF::Atualiza_Servidor_Pendentes(ctx) && fim == kOK)
        fim = QStringLiteral("Servidor não atualizado! Redução Z pendente.");
    status(ctx, fim);
}

QString Grava_Z_Pendente(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!temMemoriaFita(g.ModeloECF))
        return Grava_Reducao_Z_Retorno(ctx);
    if (g.ModeloECF == QLatin1String("FS600"))
        g.ModeloECFInformado = QStringLiteral("FS600");
    else
        (void)Comandos_Impressora::MarcaModeloTipo(ctx);
    return Grava_Dados_Reducao_Z(ctx);
}

} // namespace lumivo::Sintegra
