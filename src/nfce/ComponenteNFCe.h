#pragma once
// The NFC-e component: our own library in place of the outside one, with the calls the program
// makes of it: the certificate's expiry, the component's version, and the signature of a note
// with its QR code (the note itself comes from ConversorNFCe). The services, the DANFE and the
// e-mail join it later.

#include "nfce/EmailNFCe.h"
#include "nfce/ServicosNFCe.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace lumivo {

struct Contexto;

// A failure of the component, with the description the program shows.
class ErroComponenteNFCe : public std::runtime_error {
public:
    explicit ErroComponenteNFCe(const QString& descricao, QStringList erros = {})
        : std::runtime_error(descricao.toStdString()), m_descricao(descricao), m_erros(std::move(erros)) {}
    const QString& descricao() const { return m_descricao; }
    // Each problem on its own, when there were several (the fields of a note).
    const QStringList& erros() const { return m_erros; }

private:
    QString m_descricao;
    QStringList m_erros;
};

// A call to the tax authority that got no answer. talvezRecebido: some of the request left, so
// the authority may hold it (time-out, connection lost after sending, no answer in the reply);
// otherwise it surely did not arrive.
class ErroComunicacaoNFCe : public ErroComponenteNFCe {
public:
    ErroComunicacaoNFCe(const QString& descricao, bool talvezRecebido)
        : ErroComponenteNFCe(descricao), m_talvez(talvezRecebido) {}
    bool talvezRecebido() const { return m_talvez; }

private:
    bool m_talvez;
};

class spdNFe {
public:
    // The certificate is a PKCS#12 file: NomeCertificado is its path, absolute or relative to
    // PastaPrograma. The PIN is held in memory only, as handed over by the program.
    QString NomeCertificado;
    QString PastaPrograma;

    void DefineSenhaCertificado(const QString& pin) { m_senha = pin; }
    // Takes the certificate settings of the shared state (name, PIN) and the program folder.
    void ConfiguraCertificado(const Contexto& ctx);

    // Expiry of the configured certificate (local time); a null QDateTime, the zero date, when
    // no certificate is configured or the file holds none. Throws ErroComponenteNFCe when the
    // file cannot be read or opened with the PIN.
    QDateTime ValidadeCertificado() const;

    QString VersaoComponente() const;

    // Where NomeCertificado leads.
    QString ArquivoCertificado() const;

    // Per note: the taxpayer's security code and its identifier, in memory only.
    void DefineIdCsc(const QString& idCsc) { m_idCsc = idCsc; }
    void DefineCsc(const QString& csc) { m_csc = csc; }
    void DefineVersaoManual(int versao) { m_versaoManual = versao; }
    int VersaoManual() const { return m_versaoManual; }
    // 1 production, 2 homologation, kept for the service calls; anything else is homologation.
    void DefineAmbiente(int ambiente) { m_ambiente = ambiente == 1 ? 1 : 2; }
    int Ambiente() const { return m_ambiente; }

    // The state's QR query address and "consulta por chave" address, per IBGE state code and
    // environment (tpAmb), as the server list gives them.
    void DefineEnderecosConsulta(int cUF, int tpAmb, const QString& urlQrCode, const QString& urlChave);

    // Folder of the official schema package; by default Esquemas under the program folder.
    QString PastaEsquemas;
    QString ArquivoEsquema() const;

    // Signs the note's infNFe (XML-DSig enveloped, C14N, RSA-SHA1, the certificate in X509Data),
    // adds infNFeSupl with the QR code and the query address, and validates the result against
    // the official schema. The text returned is final: it is stored and sent byte for byte.
    QString AssinaXml(const QString& xml) const;
    // Signs the group of that name (infInut, infEvento) of a service message the same way; the
    // Signature follows the group in its parent. The text returned is sent byte for byte.
    QString AssinaGrupo(const QString& xml, const QString& grupo) const;

    // Standing configuration and the calls to the tax authority (ComponenteNFCeServicos.cpp).
    // Each answer is the authority's XML; an answer for another key, range or event, a note of
    // the other environment and a call without configuration raise ErroComponenteNFCe.
    void LoadConfig(const QString& arquivo);
    QString DiretorioXml() const { return Servicos.diretorioXml; }
    QString StatusServico(); // empty when the authority cannot be reached
    QString ConsultaNota(const QString& chave);
    // Sends the signed note unchanged; the final answer of its lot. On 100 or 150 for this note the
    // note with its protocol is kept as DiretorioXml() + key + "-nfce.xml". Once the lot was
    // received (103) any failure, and an answer without the note's protocol, is an
    // ErroComunicacaoNFCe that may have been received: the authority holds the lot.
    QString TransmiteNota(const QString& lote, const QString& xml, int modo);
    // Keeps the signed note with the protNFe of an answer (a consultation found it authorised)
    // as DiretorioXml() + key + "-nfce.xml"; false when the protocol is not 100/150 for its key
    // or the file cannot be written.
    bool GuardaNotaAutorizada(const QString& xml, const QString& resposta) const;
    QString InutilizaNumeracao(const QString& id, const QString& ano, const QString& cnpj, const QString& modelo,
                               const QString& serie, const QString& inicial, const QString& final_,
                               const QString& justificativa);
    void CancelarNFeEvento(const QString& chave, const QString& protocolo, const QString& justificativa,
                           const QString& dataHora, int sequencia, QString& fuso, const QString& lote,
                           QString& resposta);
    ConfigServicosNFCe Servicos;

    // The DANFE and the note by e-mail (ComponenteNFCeDanfe.cpp). Each takes the note's XML text
    // (the note alone or with its protocol); a failure raises ErroComponenteNFCe.
    void DefineLogotipo(const QString& arquivo) { m_logotipo = arquivo; }
    // Prints on that printer (empty: the default printer). `modo` and the third text are unused.
    void ImprimeDanfce(const QString& modo, const QString& xml, const QString& reservado, const QString& impressora);
    // Writes "<key>-nfce.pdf" in DiretorioDanfe() and answers its path; the template, copies
    // and destination arguments are not used (the layout is this component's own).
    QString ExportaDanfcePdf(const QString& modo, const QString& xml, const QString& modelo, int vias,
                             const QString& destino);
    // Danfe/ beside the XML folder, ending with a path separator.
    QString DiretorioDanfe() const;

    void DefineEmailRemetente(const QString& s) { m_email.remetente = s; }
    void DefineServidorSmtp(const QString& s) { m_email.servidor = s; }
    void DefinePortaSmtp(int porta) { m_email.porta = porta; }
    void DefineLoginEmail(const QString& s) { m_email.login = s; }
    void DefineSenhaEmail(const QString& s) { m_email.senha = s; }
    void DefineEmailDestinatario(const QString& s) { m_email.destinatario = s; }
    void DefineAssuntoEmail(const QString& s) { m_email.assunto = s; }
    void DefineCorpoEmail(const QString& s) { m_email.corpo = s; }
    void DefineOpcaoEmail(bool anexaDanfe) { m_email.anexaDanfe = anexaDanfe; }
    void DefineTempoLimiteEmail(int ms) { m_email.tempoLimiteMs = ms; }
    void DefineAutenticacaoEmail(bool autenticar) { m_email.autenticacao = autenticar; }
    const nfce::ConfigEmail& Email() const { return m_email; }
    // Sends the kept "<key>-nfce.xml" byte for byte and, with the mail option, its DANFE as PDF.
    void EnviaEmailNota(const QString& chave, const QString& reservado1, const QString& reservado2);

private:
    void carregaConfigDanfeEmail(const QString& arquivo);
    QString m_logotipo;
    nfce::ConfigEmail m_email;
    QString m_senha;
    QString m_idCsc;
    QString m_csc;
    int m_versaoManual = 0;
    int m_ambiente = 2;
    struct Enderecos {
        QString qrCode, chave;
    };
    QHash<QString, Enderecos> m_enderecos;
};

} // namespace lumivo
