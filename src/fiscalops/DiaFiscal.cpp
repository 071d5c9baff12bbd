// Start of day, Z reduction and X readings. In NFC-e mode the cash turn stands in for the
// printer's day.

#include "base/Arq_INI.h"
#include "base/Exato.h"
#include "base/Instalacao.h"
#include "base/Relogio.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverInterno.h"
#include "device/EnvioSerial.h"
#include "device/TotaisDiaSerial.h"
#include "fiscalday/Atualiza_Servidor_Reducao_Z.h"
#include "fiscalday/Fim_Dia.h"
#include "fiscalday/Grava_Finalizadoras.h"
#include "fiscalday/Inicio_Dia.h"
#include "fiscalops/OperacoesFiscais.h"
#include "nfce/MovimentoCaixa.h"
#include "nfce/TurnoNFCe.h"
#include "nfce/VerificaTurno.h"

namespace lumivo {

using driver::aguardeOn;
using driver::bema;
using driver::caixaSemIcone;
using driver::chamar;
using driver::daruma;
using driver::eh;
using driver::ncrComStatus;
using driver::relogioImpressora;
using driver::statusConsole;
using driver::yanco;

namespace {

const QString kOK = QStringLiteral("OK");
const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// Warns when printer and computer clocks lie more than `limiteMinutos` apart. A clock that could
// not be read is not compared: the opening X reading then finds out whether the printer answers.
void confereRelogios(Contexto& ctx, int limiteMinutos) {
    const QDateTime impressora = relogioImpressora(ctx);
    if (!impressora.isValid())
        return;
    const QDateTime computador = ctx.relogio->agora();
    if (qAbs(impressora.secsTo(computador)) <= qint64(limiteMinutos) * 60)
        return;
    ctx.msg->mostrar({QString(),
                      QStringLiteral("Verificar datas da Impressora e do Computador que estão divergentes.\n") +
                          QStringLiteral("Impressora: ") + impressora.toString(kFormatoDataHora) +
                          QStringLiteral("\nComputador: ") + computador.toString(kFormatoDataHora),
                      Icone::Informacao, Botoes::Ok, 1});
}

void diaJaAberto(Contexto& ctx) {
    ctx.msg->mostrar({QStringLiteral("Atenção Operador"),
                      QStringLiteral("Impressora com o dia Aberto !\r\nPOS pronto para vendas !"), Icone::Informacao,
                      Botoes::Ok, 1});
    ctx.g->DiaNaoIniciado = 0;
}

// The float Daruma's day opening registers; a setting of the data folder's lumivo.ini.
QString suprimentoAberturaDaruma(const Contexto& ctx) {
    QString v;
    if (ctx.amb)
        v = Arq_INI::ler(InstalacaoConfig::arquivo(ctx.amb->pastaPrograma), QStringLiteral("ECF"),
                         QStringLiteral("SuprimentoAberturaDaruma"))
                .trimmed();
    return v.isEmpty() ? QStringLiteral("5,00") : v;
}

// The float the Daruma's opening registered is recorded as a float typed in the cash window:
// its movement row and the printer's non-fiscal receipt row ("CN"), with the counters read right
// after the printer took it. The printer's day is open either way: a row not saved is said.
void gravaSuprimentoAbertura(Contexto& ctx, const QString& texto) {
    EstadoGlobal& g = *ctx.g;
    g.TipoOperacaoNaoFiscal = QStringLiteral("02");
    g.FinalidadeOperacaoNaoFiscal.clear();
    g.ValorOperacaoNaoFiscal = double(Exato::ler(texto, 2).value_or(0)) / 100.0;
    (void)Comandos_Impressora::DataHoraImpressora(ctx);
    (void)Comandos_Impressora::NumeroCupom(ctx);
    (void)Comandos_Impressora::NumeroReducoes(ctx);
    if (!Funcoes_Genericas::GravaMovimentoComDocumento(ctx))
        ctx.msg->erro(QStringLiteral("ERRO ao realizar Suprimento!\r\nMovimento não gravado."), g.TituloSistema);
    g.TipoOperacaoNaoFiscal.clear();
    g.ValorOperacaoNaoFiscal = 0;
}

// Empty (null) is the answer of an operation that left after a notice.
std::optional<QString> inicioBematech(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    statusConsole(ctx, QStringLiteral("Aguarde... Executando o inicio do dia"));
    BufferTexto b(7);
    g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_DataMovimento, b.dados());
    if (g.RetornoECF.toInt() != 1) {
        caixaSemIcone(ctx, QStringLiteral("Impressora com Problemas de Comunicação"));
        return std::nullopt;
    }
    // A movement date (any but zeros, one that starts with 0 included) is a day already open.
    if (b.texto().left(6) != QLatin1String("000000")) {
        diaJaAberto(ctx);
        return std::nullopt;
    }
    confereRelogios(ctx, 70);
    return kOK;
}

std::optional<QString> inicioDaruma(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    BibliotecaDaruma* d = daruma(ctx);
    statusConsole(ctx, QStringLiteral("Aguarde... Executando o inicio do dia"));
    if (chamar(d, &BibliotecaDaruma::Daruma_FI_VerificaImpressoraLigada) != 1) {
        caixaSemIcone(ctx, QStringLiteral("Impressora com Problemas de Comunicação"));
        return std::nullopt;
    }
    g.StatusImpressora = QStringLiteral("0");
    // The library answers 1 while no day is open.
    BufferTexto b(2);
    if (chamar(d, &BibliotecaDaruma::Daruma_FI_VerificaDiaAberto, b.dados()) != 1) {
        diaJaAberto(ctx);
        return std::nullopt;
    }
    confereRelogios(ctx, 30);
    const QString texto = suprimentoAberturaDaruma(ctx);
    const QByteArray valor = texto.toLatin1();
    if (chamar(d, &BibliotecaDaruma::Daruma_FI_AberturaDoDia, valor.constData(), "DINHEIRO") != 1)
        return QStringLiteral("ERRO");
    gravaSuprimentoAbertura(ctx, texto);
    return kOK;
}

// The opening X reading that Bematech and Daruma end their start of day with.
std::optional<QString> leituraAbertura(Contexto& ctx) {
    if (Comandos_Impressora::LeituraXInicioDia(ctx) != kOK) {
        caixaSemIcone(ctx, QStringLiteral("Comando de Inicio do Dia não completado."));
        return std::nullopt;
    }
    statusConsole(ctx, kOK);
    return kOK;
}

QString inicioNFCe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    Funcoes_Genericas::VerificaTurno(ctx);
    const int estadoAntes = g.EstadoTurno;
    if (!Funcoes_Genericas::AbreTurno(ctx)) {
        // Rows that were there before mean a turn already open; with none, the turn could not be
        // opened and is not reported open.
        if (estadoAntes == 0)
            return QStringLiteral("Erro");
        ctx.msg->erro(QStringLiteral("Caixa Aberto"), g.TituloSistema);
        return kOK;
    }
    if (estadoAntes != 0)
        return QStringLiteral("Erro");
    (void)Funcoes_Genericas::ImprimeFechamentoTurno(ctx, Funcoes_Genericas::RelatorioTurno::Abertura);
    return Funcoes_Genericas::GravaAberturaTurno(ctx) ? kOK : QStringLiteral("Erro");
}

} // namespace

namespace Comandos_Impressora {

QString InicioDia(Contexto& ctx, const QString& nomeSupervisor) {
    EstadoGlobal& g = *ctx.g;
    QString resultado = kOK;
    if (eh(ctx, "YANCO")) {
        resultado = yanco(ctx, QStringLiteral("121") + nomeSupervisor, 20, 1, false);
    } else if (eh(ctx, "NCR")) {
        const Resposta r = ctx.msg->mostrar({QString(), QStringLiteral("Estamos em Horário de Verão ?"), Icone::Nenhum,
                                             Botoes::SimNaoCancelar, g.HorarioVeraoNCR ? 1 : 2});
        if (r == Resposta::Cancelar)
            return {};
        g.HorarioVeraoNCR = r == Resposta::Sim;
        resultado = ncrComStatus(ctx,
                                 QStringLiteral("01") + (g.HorarioVeraoNCR ? u'1' : u'0') + u'\\' + g.CodigoOperador +
                                     QStringLiteral("\\0"),
                                 2, 2, 10);
    } else if (eh(ctx, "BEMATECH") || eh(ctx, "DARUMA")) {
        auto r = eh(ctx, "BEMATECH") ? inicioBematech(ctx) : inicioDaruma(ctx);
        if (!r)
            return {};
        // Daruma's refused opening ends here, without the common end.
        if (*r != kOK)
            return *r;
        r = leituraAbertura(ctx);
        if (!r)
            return {};
        resultado = *r;
    } else if (eh(ctx, "NFC-e")) {
        resultado = inicioNFCe(ctx);
    }
    g.DiaNaoIniciado = resultado == kOK ? 0 : 1;
    // Only a day the printer opened gets the fiscal-day row of its reduction.
    if (resultado == kOK && !eh(ctx, "NFC-e"))
        Sintegra::Inicio_Dia(ctx);
    return resultado;
}

QString LeituraXInicioDia(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (eh(ctx, "BEMATECH")) {
        g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_LeituraX);
        if (g.RetornoECF.toInt() == 1)
            return kOK;
    } else if (eh(ctx, "DARUMA")) {
        if (chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_LeituraX) == 1)
            return kOK;
    }
    return QStringLiteral("ERRO");
}

QString ReducaoZ(Contexto& ctx, const QString& texto) {
    EstadoGlobal& g = *ctx.g;
    bool aceita = false;
    QString pendente; // why the day, closed on the device, is not done here
    // Yanco and NCR keep the day's totals only until their Z: read just before it.
    std::optional<Comandos_Impressora::TotaisDiaSerial> totais;
    QString erroTotais;
    if (eh(ctx, "YANCO") || eh(ctx, "NCR"))
        totais = Comandos_Impressora::LeTotaisDiaSerial(ctx, &erroTotais);
    if (eh(ctx, "YANCO")) {
        aceita = yanco(ctx, QStringLiteral("221") + texto, 20, 1, false) == kOK;
    } else if (eh(ctx, "NCR")) {
        aceita = ncrComStatus(ctx, QStringLiteral("090"), 2, 1, 10) == kOK;
    } else if (eh(ctx, "BEMATECH") || eh(ctx, "DARUMA")) {
        statusConsole(ctx, QStringLiteral("AGUARDE REALIZANDO O FIM DO DIA"));
        aguardeOn(ctx);
        PAF::Grava_Finalizadoras(ctx);
        if (eh(ctx, "BEMATECH"))
            (void)VendaBruta(ctx);
        statusConsole(ctx, QStringLiteral("AGUARDE IMPRIMINDO REDUÇÃO Z"));
        aguardeOn(ctx);
        if (eh(ctx, "BEMATECH")) {
            g.RetornoECF = chamar(bema(ctx), &BibliotecaBematech::Bematech_FI_ReducaoZ, "", "");
            g.GerandoMovimentoECF = 0;
            aceita = g.RetornoECF.toInt() == 1;
        } else {
            aceita = chamar(daruma(ctx), &BibliotecaDaruma::Daruma_FI_ReducaoZ, " ", " ") == 1;
        }
    } else if (eh(ctx, "NFC-e")) {
        (void)NumeroReducoes(ctx);
        const Funcoes_Genericas::FechamentoLido lido =
            Funcoes_Genericas::ImprimeFechamentoTurno(ctx, Funcoes_Genericas::RelatorioTurno::Fechamento);
        // The close writes the totals the report has just computed; totals that could not be
        // read stop it, writing and uploading nothing. A turn whose close was not saved is not
        // uploaded; with no open turn at all, the upload still sends what an earlier close left
        // behind. A stand-alone terminal has no server to send to: its close is the end.
        if (lido.leitura != Funcoes_Genericas::FechamentoLido::Leitura::Falhou) {
            const auto fechamento = Funcoes_Genericas::GravaFechamentoTurno(ctx, lido.totais);
            aceita = fechamento == Funcoes_Genericas::FechamentoTurno::Gravado;
            // The turn's rows leave the file only through the upload: until then it is not done.
            if (g.ModoRede && fechamento != Funcoes_Genericas::FechamentoTurno::Falhou &&
                !PAF::Atualiza_Servidor_Reducao_Z(ctx))
                pendente = QStringLiteral("Servidor não atualizado! Redução Z pendente.");
        }
    }
    // A refused reduction captures nothing and is not shown as a closed day: the caller shows
    // the answer.
    if (!aceita)
        return QStringLiteral("ERRO");
    const QDate hoje = ctx.relogio ? ctx.relogio->hoje() : QDate::currentDate();
    if (!eh(ctx, "NFC-e")) {
        // The serial printers give no date of their reduction: it is the day it was accepted.
        if (eh(ctx, "YANCO") || eh(ctx, "NCR"))
            g.DataUltimaReducao = hoje.toString(QStringLiteral("dd/MM/yyyy"));
        g.DataMovimentoECF.clear();
        pendente = Sintegra::Fim_Dia(ctx, totais, erroTotais);
        // The day the Z closed is the movement day the capture read (or the day row's); a Z
        // whose day could not be told closes today, as the printer would.
        const QDate movimento = QDate::fromString(g.DataMovimentoECF.trimmed(), QStringLiteral("dd/MM/yyyy"));
        g.DiaFechadoUltimaZ = movimento.isValid() ? movimento : hoje;
    }
    if (g.ModoRede) {
        statusConsole(ctx, QStringLiteral("Aguarde:  Atualizando Servidor..."));
        aguardeOn(ctx);
    }
    // The printer closed its day either way; the box tells whether this program's day is done.
    statusConsole(ctx, pendente.isEmpty() ? QStringLiteral("Caixa Fechado") : pendente);
    aguardeOn(ctx);
    // The day or the turn ends here: the cashier is told so, and what was or was not recorded.
    if (!eh(ctx, "NFC-e")) {
        // A Z of an earlier movement day (taken after midnight) leaves today open for sales.
        const QString fim = g.DiaFechadoUltimaZ == hoje
                                ? QStringLiteral("\nO dia fiscal está encerrado: novas vendas somente no próximo dia.")
                                : QString();
        if (pendente.isEmpty())
            ctx.msg->aviso(QStringLiteral("Redução Z emitida.\nDia fiscal gravado (Tb_Z).") + fim, g.TituloSistema);
        else
            ctx.msg->erro(QStringLiteral("Redução Z emitida, mas o dia fiscal ficou pendente:\n") + pendente + fim,
                          g.TituloSistema);
    } else {
        const QString fim = QStringLiteral("\nO caixa está fechado: novas vendas somente após o próximo Inicio do Dia.");
        if (pendente.isEmpty())
            ctx.msg->aviso(QStringLiteral("Fim do Turno gravado (Tb_Z).") + fim, g.TituloSistema);
        else
            ctx.msg->erro(QStringLiteral("Fim do Turno gravado, mas ficou pendente:\n") + pendente + fim, g.TituloSistema);
    }
    return kOK;
}

} // namespace Comandos_Impressora
} // namespace lumivo
