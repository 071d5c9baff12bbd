/*
 * Turns the typed fields into one cancellation request when the operator confirms. cmdOK_Click
 * checks the fields, then the right to cancel, and only then touches the TEF folders: it selects
 * those of the manager serving the chosen network, activates that manager and sends the request. A
 * step that fails returns early and leaves the window open. Once the request succeeds, the window
 * closes and Tmp_Tef is switched on.
 */
#include "tef/CancelaVendaCartao.h"

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "tef/ArquivosTef.h"
#include "tef/Tef.h"
#include "tef/TefInterno.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace lumivo {

namespace {

using Tef::interno::Gerente;

// Compares with ASCII '0' to '9', so digits of other scripts are refused, as is empty text.
bool digitos(const QString& t) {
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool temControle(const QString& t) {
    for (const QChar c : t)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QStringList CancelaVendaCartao::redes() {
    return {QStringLiteral("AMEX"), QStringLiteral("REDECARD"), QStringLiteral("VISANET"), QStringLiteral("TECBAN")};
}

bool CancelaVendaCartao::valida() {
    auto recusa = [this](const QString& texto) {
        m_ctx.msg->aviso(texto, QStringLiteral("Atenção"), Icone::Exclamacao);
        return false;
    };
    const QString valor = txtValor.trimmed();
    // The 12-digit cap runs before toLongLong, so the conversion cannot overflow. "1050" passes;
    // "10,50" and "000" are refused.
    if (!digitos(valor) || valor.size() > 12 || valor.toLongLong() == 0)
        return recusa(QStringLiteral("Valor da Compra inválido: informe o valor somente com números, sem ponto decimal."));
    bool daLista = false;
    // The initial blank trims to empty and matches no entry, so a network must be chosen.
    for (const QString& r : redes())
        daLista = daLista || r.compare(Cmb_Rede.trimmed(), Qt::CaseInsensitive) == 0;
    if (!daLista)
        return recusa(QStringLiteral("Nome da Rede inválido: escolha uma rede da lista."));
    if (temControle(txtDOC))
        return recusa(QStringLiteral("Número do DOC inválido."));
    const QString data = txtData.trimmed();
    // Eight digits are not enough: "31022024" has them but is no calendar date.
    if (data.size() != 8 || !digitos(data) || !QDate::fromString(data, QStringLiteral("ddMMyyyy")).isValid())
        return recusa(QStringLiteral("Data da Transação inválida: informe DDMMAAAA."));
    const QString hora = txtHora.trimmed();
    if (hora.size() != 6 || !digitos(hora) || !QTime::fromString(hora, QStringLiteral("HHmmss")).isValid())
        return recusa(QStringLiteral("Hora da Transação inválida: informe HHMMSS."));
    return true;
}

bool CancelaVendaCartao::autorizado() {
    EstadoGlobal& g = *m_ctx.g;
    if (!(g.ControleAcesso == 1 && g.PermissaoCancelamento == 0))
        return true;
    // Cleared first so that an earlier grant cannot count here; with no callback set it stays 0
    // and the cancellation is refused.
    g.AutorizacaoConcedida = 0;
    if (Frm_Login_Autorizacao)
        Frm_Login_Autorizacao(QStringLiteral("bCancelamento"));
    return g.AutorizacaoConcedida == 1;
}

void CancelaVendaCartao::cmdOK_Click() {
    if (!valida() || !autorizado())
        return;
    EstadoGlobal& g = *m_ctx.g;
    Tef::interno::RotinaTef rotina(m_ctx);

    // The dial-up manager's last acknowledgement goes first, whatever the network chosen.
    const QString sts = ArquivosTef::arquivo(m_ctx, Tef::interno::pastasDe(m_ctx, Gerente::Padrao).resp,
                                             QStringLiteral("intpos.sts"));
    if (!sts.isEmpty() && QFileInfo(sts).isFile())
        QFile::remove(sts);

    QString rede;
    // Takes the list's own spelling, so "tecban" becomes "TECBAN" and the case-sensitive test
    // below still picks the right manager.
    for (const QString& r : redes())
        if (r.compare(Cmb_Rede.trimmed(), Qt::CaseInsensitive) == 0)
            rede = r;
    const bool discado = rede != QLatin1String("TECBAN");
    Tef::interno::usaPastas(m_ctx, Tef::interno::pastasDe(m_ctx, discado ? Gerente::Padrao : Gerente::TecBan));
    Tef::Ativa_Gerenciador(m_ctx);
    // A manager that does not run gets no reversal to find later, unwatched.
    if (g.GerenciadorTEFAtivo.trimmed() != QLatin1String("1"))
        return;
    if (!Tef::Solicita_CNC(m_ctx, {txtValor.trimmed(), rede, txtDOC, txtData.trimmed(), txtHora.trimmed()}))
        return;
    fecha();
    Tef::interno::Tmp_Tef(m_ctx, true);
}

void CancelaVendaCartao::cmdCancelar_Click() { fecha(); }

void CancelaVendaCartao::fecha() {
    if (m_fechada)
        return;
    // Set before the callback, so a call to fecha from inside it returns at once.
    m_fechada = true;
    if (fechar)
        fechar();
}

} // namespace lumivo
