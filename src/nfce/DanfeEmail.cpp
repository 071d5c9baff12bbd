/*
 * Prints the DANFE of the current note, or mails the note to its customer, through the spdNFe
 * component that ComponenteCarregado hands out. Both jobs take their input from the shared
 * EstadoGlobal and only set the component up; the printing and the sending happen inside it.
 * Printing starts from the XML kept on disk, while mailing passes just the access key. Mailing
 * turns an ErroComponenteNFCe into a label text and a message box; printing lets it through to the
 * caller.
 */
#include "nfce/DanfeEmail.h"

#include "base/Mensagens.h"
#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/ServicosSefaz.h"

#include <QFile>

namespace lumivo::Funcoes_NFCe {

void Imprime_Danfe(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    spdNFe& c = ComponenteCarregado(ctx);
    c.DefineLogotipo(g.LogoTipoNFCe);
    // Only a whole key names a file: anything else would reach outside the XML folder.
    const QString chave = g.ChaveNFCe.trimmed();
    const QString arquivo = c.DiretorioXml() + chave + QStringLiteral("-nfce.xml");
    QFile f(arquivo);
    // FormatoChave is tested first, so with a malformed key the open is not even tried; both cases
    // end in the same message.
    if (!nfce::FormatoChave(chave) || !f.open(QIODevice::ReadOnly)) {
        ctx.msg->erro(QStringLiteral("Arquivo XML não localizado!"), g.TituloSistema);
        return;
    }
    c.ImprimeDanfce(QStringLiteral("1"), QString::fromUtf8(f.readAll()), QString(), g.ImpressoraDANFe);
}

QString AssuntoEmailNFCe(const EstadoGlobal& g) {
    bool numero = false;
    const qlonglong n = g.CCFTexto.trimmed().toLongLong(&numero);
    // A numeric text is padded to eight digits, so "123" gives "00000123"; a negative or
    // non-numeric one goes in trimmed but otherwise as it stands.
    return QStringLiteral("Nota Fiscal Consumidor Eletrônica: ") +
           (numero && n >= 0 ? QString::number(n).rightJustified(8, QLatin1Char('0')) : g.CCFTexto.trimmed());
}

QString CorpoEmailNFCe(const EstadoGlobal& g) {
    return QStringList{QStringLiteral("Segue em anexo, XML com a Nota Fiscal Consumidor Eletrônica e o DANFE"),
                       QStringLiteral("Emitente: ") + g.EmitenteRazaoSocial,
                       QStringLiteral("Destinatário: ") + g.ConsumidorNome,
                       QStringLiteral("Nota: ") + g.CCFTexto,
                       QStringLiteral("Data Emissão: ") + g.DataAuxiliar.toString(QStringLiteral("dd/MM/yyyy")),
                       QStringLiteral("Chave de Acesso: ") + g.ChaveNFCe,
                       QStringLiteral("Sistema para emissão de NFC-e *** Kavro Tecnologia Ltda *** ") +
                           g.DesenvolvedorFone}
        .join(QStringLiteral("\r\n"));
}

void Envia_Email(Contexto& ctx, const std::function<void(const QString&)>& lbl_Informacao) {
    EstadoGlobal& g = *ctx.g;
    const QString& titulo = g.TituloSistema;
    // Calling an empty std::function throws, so the guard lets a caller without a label pass one.
    auto rotulo = [&](const QString& t) {
        if (lbl_Informacao)
            lbl_Informacao(t);
    };
    auto falhou = [&](const QString& motivo) {
        rotulo(QStringLiteral("Falha no envio do e-Mail!"));
        ctx.msg->erro(motivo, titulo);
    };
    auto vazio = [](const QString& s) { return s.trimmed().isEmpty(); };
    const QString corpo = CorpoEmailNFCe(g);
    try {
        // Fetched inside the try, so that an ErroComponenteNFCe raised here ends in falhou like
        // one from the sending. Each required setting below is checked just before it is handed
        // over: the first missing one decides the message and nothing after it is set.
        spdNFe& c = ComponenteCarregado(ctx);
        if (vazio(g.EmitenteEmailResponsavel))
            return falhou(QStringLiteral("E-mail do Remetende não Cadastrado!"));
        c.DefineEmailRemetente(g.EmitenteEmailResponsavel.trimmed());
        if (vazio(g.SMTPServidor))
            return falhou(QStringLiteral("Servidor SMTP não Cadastrado!"));
        c.DefineServidorSmtp(g.SMTPServidor.trimmed());
        if (vazio(g.SMTPPorta))
            return falhou(QStringLiteral("Porta do Servidor SMTP não Cadastrado!"));
        bool numero = false;
        const int porta = g.SMTPPorta.trimmed().toInt(&numero);
        // toInt refuses a text such as "58x"; the range is that of the usable TCP ports, without
        // 0.
        if (!numero || porta < 1 || porta > 65535)
            return falhou(QStringLiteral("Porta do Servidor SMTP inválida: \"%1\".").arg(g.SMTPPorta.trimmed()));
        c.DefinePortaSmtp(porta);
        // The account's own login when the settings name one; the sender's address otherwise.
        c.DefineLoginEmail(vazio(g.SMTPUsuario) ? g.EmitenteEmailResponsavel.trimmed() : g.SMTPUsuario.trimmed());
        if (vazio(g.SMTPSenha))
            return falhou(QStringLiteral("Senha do E-mail não Cadastrada!"));
        // Passed untrimmed, unlike the server and the port: a blank at either end may belong to
        // the password.
        c.DefineSenhaEmail(g.SMTPSenha);
        c.DefineEmailDestinatario(g.ConsumidorEmail.trimmed());
        c.DefineAssuntoEmail(AssuntoEmailNFCe(g));
        c.DefineCorpoEmail(corpo);
        c.DefineOpcaoEmail(true);
        c.DefineTempoLimiteEmail(60000);
        c.DefineAutenticacaoEmail(g.SMTPAutenticacao);
        c.EnviaEmailNota(g.ChaveNFCe, QString(), QString());
    } catch (const ErroComponenteNFCe& e) {
        return falhou(e.descricao());
    }
    rotulo(QStringLiteral("E-mail Enviado com Sucesso!"));
    ctx.msg->mostrar({titulo, QStringLiteral("E-Mail enviado com Sucesso!"), Icone::Nenhum, Botoes::Ok, 1});
    rotulo(QString());
}

} // namespace lumivo::Funcoes_NFCe
