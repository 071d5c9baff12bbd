#include "nfce/InutilizarNFCe.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Ocupado.h"
#include "base/Relogio.h"
#include "nfce/ServicosSefaz.h"

namespace lumivo {

namespace {

// The schema's note numbers: 1 to 999999999, digits only (a paste passes the key filter).
std::optional<qint64> numeroNota(const QString& texto) {
    if (texto.isEmpty() || texto.size() > 18)
        return std::nullopt;
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 n = texto.toLongLong();
    return n >= 1 && n <= 999999999 ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

InutilizarNFCe::InutilizarNFCe(Contexto& ctx) : m_ctx(ctx) {}

void InutilizarNFCe::mudou() {
    if (aoMudar)
        aoMudar();
}

void InutilizarNFCe::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    Lbl_Ano = QString::number(m_ctx.relogio->hoje().year());
    Lbl_Modelo = QStringLiteral("NFC-e");
    Lbl_Serie = g.SerieNFCe;
    g.NumeroInicialInutilizar.clear();
    g.NumeroFinalInutilizar.clear();
    Txt_Justificativa = QStringLiteral("Numero da NFC-e nao sera utilizado");
    mudou();
}

void InutilizarNFCe::AguardeOn(const QString& texto) {
    Lbl_Mensagem = texto;
    mudou();
    if (pintar)
        pintar();
}

void InutilizarNFCe::AguardeOff() {
    Lbl_Mensagem.clear();
    mudou();
}

bool InutilizarNFCe::Somente_Numeros(QChar tecla) { return (tecla >= u'0' && tecla <= u'9') || tecla == u'\b'; }

void InutilizarNFCe::Cmd_Inutilizar_Click() {
    // The message label lets events run while the authority is asked: a second click then must
    // not send the range again.
    const Ocupado ocupado(m_ocupada);
    if (!ocupado.livre())
        return;
    EstadoGlobal& g = *m_ctx.g;
    const QString& titulo = g.TituloSistema;
    if (leCaixas)
        leCaixas();
    AguardeOn(QStringLiteral("Aguarde... Inutilizando NFC-e"));
    g.NumeroInicialInutilizar.clear();
    g.NumeroFinalInutilizar.clear();
    const QString inicial = Txt_Inicial.trimmed();
    const QString final_ = Txt_Final.trimmed();
    const auto nIni = numeroNota(inicial);
    const auto nFim = numeroNota(final_);
    if (!nIni || !nFim) {
        m_ctx.msg->aviso(QStringLiteral("Favor informar número da NFC-e!"), titulo, Icone::Informacao);
        return;
    }
    if (*nIni > *nFim) {
        m_ctx.msg->erro(QStringLiteral("Número inicial maior que final\r\nErro!"), titulo);
        return;
    }
    // The authority takes 15 to 255 characters on one line.
    const QString justificativa = Txt_Justificativa.simplified();
    if (justificativa.size() < 15 || justificativa.size() > 255) {
        m_ctx.msg->aviso(QStringLiteral("Favor informar justificativa entre 15 e 255 caracteres!"), titulo,
                         Icone::Informacao);
        return;
    }
    g.NumeroInicialInutilizar = QString::number(*nIni);
    g.NumeroFinalInutilizar = QString::number(*nFim);
    if (Funcoes_NFCe::Inutiliza_Numeracao(m_ctx, justificativa)) {
        Txt_Protocolo = g.ProtocoloInutilizacao.trimmed();
        AguardeOn(QStringLiteral("OK"));
    } else {
        AguardeOn(QStringLiteral("Erro!"));
    }
}

} // namespace lumivo
