#include "nfce/InutilizarNFCe.h"

#include "base/Banco.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/Cursor.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Ocupado.h"
#include "base/Relogio.h"
#include "nfce/ServicosSefaz.h"

#include <algorithm>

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

struct Reservados {
    QStringList numeros;
    QString falha; // why they could not be looked up
};

// The numbers of this series between `inicial` and `final_` that belong to notes: contingency
// notes the authority has not received yet, and keys sent without a final answer (on a receipt
// row or waiting in Tb_NFCePendente, unless found absent there). Voiding one would make its
// note unsendable, or meet a note the authority may hold. The server holds the contingency notes
// already copied; in network mode a server that cannot be read leaves the range unchecked.
Reservados numerosReservados(Contexto& ctx, qint64 inicial, qint64 final_) {
    const EstadoGlobal& g = *ctx.g;
    Reservados r;
    const QString serie = g.SerieNFCe.trimmed().rightJustified(3, u'0');
    auto daFaixa = [&](const QString& chave) {
        const QString k = chave.trimmed();
        if (k.size() != 44 || k.mid(20, 2) != QLatin1String("65") || k.mid(22, 3) != serie)
            return false;
        const qint64 n = k.mid(25, 9).toLongLong();
        if (n < inicial || n > final_)
            return false;
        if (!r.numeros.contains(QString::number(n)))
            r.numeros << QString::number(n);
        return true;
    };
    const QString notas = QStringLiteral(
        "SELECT Chave_NFCe FROM Tb_Cupom WHERE TRIM(COALESCE(Chave_NFCe, '')) <> '' AND "
        "(UPPER(TRIM(COALESCE(Ocorrencia, ''))) = 'CONTINGENCIA' OR TRIM(COALESCE(Protocolo, '')) = '')");
    auto le = [&](Cursor& c, const QString& sql, const Parametros& binds = {}) {
        if (!c.abrir(sql, binds)) {
            r.falha = c.erro().descricao;
            return false;
        }
        for (c.primeiro(); !c.eof(); c.proximo())
            daFaixa(c.texto(QStringLiteral("Chave_NFCe")));
        return true;
    };

    Cursor local(QStringLiteral("BD_Geral1"));
    local.apontar(FonteDados::local(ctx.amb->pastaPrograma));
    if (!le(local, notas) ||
        !le(local, QStringLiteral("SELECT Chave_NFCe FROM Tb_NFCePendente WHERE Situacao <> :s"),
            {{QStringLiteral(":s"), QStringLiteral("INUTILIZAR")}}))
        return r;
    if (!g.ModoRede)
        return r;
    Mod_ICMP::VerificaServidor(ctx);
    ErroBanco e;
    const FonteDados fonte = Funcoes_Genericas::FonteServidor(ctx);
    if (g.StatusServidor != Mod_ICMP::IP_SUCCESS || !Banco::conexao(fonte, &e).isOpen()) {
        r.falha = QStringLiteral("Sem comunicação com Servidor de Banco de Dados!");
        return r;
    }
    Cursor servidor(QStringLiteral("Ado_Atualiza"));
    servidor.apontar(fonte);
    (void)le(servidor, notas);
    return r;
}

QString listaNumeros(QStringList numeros) {
    std::sort(numeros.begin(), numeros.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    return numeros.join(QStringLiteral(", "));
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
    // A number of this series listed for voiding (given back after later ones were used, or a
    // key the authority does not hold) is offered, the lowest first.
    Cursor c(QStringLiteral("BD_Geral1"));
    c.apontar(FonteDados::local(m_ctx.amb->pastaPrograma));
    const QString serie = QStringLiteral("%1").arg(g.SerieNFCe.trimmed().toLongLong(), 3, 10, QLatin1Char('0'));
    if (c.abrir(QStringLiteral("SELECT MIN(nNFCe) AS Numero FROM Tb_NFCePendente WHERE Situacao = 'INUTILIZAR' "
                               "AND SUBSTR(Chave_NFCe, 23, 3) = :s"),
                {{QStringLiteral(":s"), serie}}) &&
        !c.vazio()) {
        c.primeiro();
        if (const auto n = numeroNota(c.texto(QStringLiteral("Numero")).trimmed())) {
            Txt_Inicial = QString::number(*n);
            Txt_Final = Txt_Inicial;
        }
    }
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
    const Reservados reservados = numerosReservados(m_ctx, *nIni, *nFim);
    if (!reservados.falha.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("Não foi possível verificar as NFC-e da faixa. Nada foi inutilizado.\r\n") +
                            reservados.falha,
                        titulo);
        return;
    }
    if (!reservados.numeros.isEmpty()) {
        m_ctx.msg->erro(QStringLiteral("NFC-e emitidas em contingência ou aguardando retorno da Sefaz usam "
                                       "números da faixa: %1.\r\nTransmita ou consulte essas NFC-e; "
                                       "a faixa não foi inutilizada.")
                            .arg(listaNumeros(reservados.numeros)),
                        titulo);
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
