// The NFC-e component's paper and mail: the DANFE printed or kept as PDF, and the note by e-mail.

#include "nfce/ComponenteNFCe.h"

#include "base/Arq_INI.h"
#include "nfce/ChaveAcessoNFCe.h"
#include "nfce/DanfeNFCe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <mutex>

namespace lumivo {

namespace nfce {

namespace {
// Guards the pointer below, not the printing itself.
std::mutex g_impressoraMutex;
std::shared_ptr<ImpressoraDanfce> g_impressora;
} // namespace

// Passing null removes the printer, and ImprimeDanfce then accepts only PDF names.
void DefineImpressoraDanfce(std::shared_ptr<ImpressoraDanfce> impressora) {
    const std::lock_guard trava(g_impressoraMutex);
    g_impressora = std::move(impressora);
}

// Returns a shared copy, so the caller prints without holding the lock and the printer outlives a
// replacement made meanwhile.
std::shared_ptr<ImpressoraDanfce> ImpressoraDanfceDefinida() {
    const std::lock_guard trava(g_impressoraMutex);
    return g_impressora;
}

} // namespace nfce

namespace {

[[noreturn]] void falha(const QString& descricao) { throw ErroComponenteNFCe(descricao); }

// falha does not return, so the dereference is reached only when the reading produced data.
nfce::DadosDanfe notaDe(const QByteArray& xml) {
    nfce::LeituraDanfe l = nfce::LeNotaDanfe(xml);
    if (!l.dados)
        falha(l.erro);
    return *l.dados;
}

} // namespace

void spdNFe::carregaConfigDanfeEmail(const QString& arquivo) {
    const QString logo = Arq_INI::ler(arquivo, QStringLiteral("DANFCE"), QStringLiteral("LogotipoEmitente")).trimmed();
    // A logo already set, by DefineLogotipo or an earlier load, wins over the file's; the mail
    // settings below are replaced on each load.
    if (m_logotipo.isEmpty())
        m_logotipo = logo;
    const QString mail = QStringLiteral("MAIL");
    m_email.certificadosAC = Arq_INI::ler(arquivo, mail, QStringLiteral("CertificadosAC")).trimmed();
    bool ok = false;
    const int limite = Arq_INI::ler(arquivo, mail, QStringLiteral("TempoLimiteMs")).trimmed().toInt(&ok);
    // Zero stands for no usable limit: "5000" gives 5000, while an empty, non-numeric or negative
    // text gives 0.
    m_email.tempoLimiteTerminalMs = ok && limite > 0 ? limite : 0;
}

QString spdNFe::DiretorioDanfe() const {
    if (Servicos.diretorioXml.isEmpty())
        falha(QStringLiteral("Componente NFC-e sem configuração: execute LoadConfig antes de gerar o DANFE."));
    // QDir drops the trailing slash first; with it, QFileInfo would answer the XML folder itself
    // instead of its parent. So "/dados/xml/" leads to "/dados/Danfe/".
    QDir xml(Servicos.diretorioXml);
    return QDir(QFileInfo(xml.absolutePath()).absolutePath()).filePath(QStringLiteral("Danfe")) + QLatin1Char('/');
}

namespace {

QImage logotipo(const QString& arquivo, const QString& pastaPrograma) {
    if (arquivo.trimmed().isEmpty())
        return {};
    // A relative name is taken from the program folder, an absolute one stays as it is.
    const QString caminho = QDir(pastaPrograma).absoluteFilePath(arquivo.trimmed());
    return QImage(caminho); // a logo that cannot be read leaves the DANFE without one
}

} // namespace

void spdNFe::ImprimeDanfce(const QString&, const QString& xml, const QString&, const QString& impressora) {
    nfce::DocumentoDanfe danfe(notaDe(xml.toUtf8()), logotipo(m_logotipo, PastaPrograma));
    // An installed printer service receives every name, even one ending in .pdf. Without one,
    // "cupom.PDF" is written as a file, and an empty or ordinary printer name raises the error.
    if (const auto sistema = nfce::ImpressoraDanfceDefinida()) {
        sistema->imprime(impressora, danfe);
        return;
    }
    if (!impressora.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        falha(QStringLiteral("Impressora \"%1\" indisponível: nenhum serviço de impressão instalado.").arg(impressora));
    nfce::GravaDanfePdf(danfe, impressora);
}

QString spdNFe::ExportaDanfcePdf(const QString&, const QString& xml, const QString&, int, const QString&) {
    // The note is read before the folder is created, so an unreadable note leaves no empty folder
    // behind.
    nfce::DocumentoDanfe danfe(notaDe(xml.toUtf8()), logotipo(m_logotipo, PastaPrograma));
    const QString pasta = DiretorioDanfe();
    if (!QDir().mkpath(pasta))
        falha(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    const QString arquivo = pasta + danfe.dados().chave + QStringLiteral("-nfce.pdf");
    nfce::GravaDanfePdf(danfe, arquivo);
    return arquivo;
}

// Checks the key and the mail settings before touching any file, then gathers the attachments and
// sends. A failure at any step throws, so nothing is sent without the DANFE when the option asks
// for it.
void spdNFe::EnviaEmailNota(const QString& chave, const QString&, const QString&) {
    const QString k = chave.trimmed();
    if (!nfce::FormatoChave(k))
        falha(QStringLiteral("Chave de acesso inválida: \"%1\".").arg(k));
    const nfce::ConfigEmail& e = m_email;
    if (!nfce::EnderecoValido(e.remetente.trimmed()))
        falha(QStringLiteral("E-mail do remetente inválido: \"%1\".").arg(e.remetente.trimmed()));
    if (!nfce::EnderecoValido(e.destinatario.trimmed()))
        falha(QStringLiteral("E-mail do destinatário inválido: \"%1\".").arg(e.destinatario.trimmed()));
    if (e.servidor.trimmed().isEmpty())
        falha(QStringLiteral("Servidor SMTP não informado."));
    if (e.porta < 1 || e.porta > 65535)
        falha(QStringLiteral("Porta do servidor SMTP inválida: %1.").arg(e.porta));

    // Plain concatenation: the XML folder must already end with its separator.
    const QString arquivoXml = DiretorioXml() + k + QStringLiteral("-nfce.xml");
    QFile f(arquivoXml);
    if (!f.open(QIODevice::ReadOnly))
        falha(QStringLiteral("Arquivo XML da NFC-e não localizado: %1").arg(arquivoXml));
    const QByteArray xml = f.readAll();
    // The attachment carries the bytes as read; the decoded text further down serves only to draw
    // the DANFE.
    QList<nfce::Anexo> anexos{{k + QStringLiteral("-nfce.xml"), QStringLiteral("application/xml"), xml}};
    if (e.anexaDanfe) {
        // The export uses just the XML among these arguments. The PDF it writes stays in the Danfe
        // folder after the mail is sent.
        const QString pdf = ExportaDanfcePdf(QStringLiteral("1"), QString::fromUtf8(xml), QString(), 1, QString());
        QFile p(pdf);
        if (!p.open(QIODevice::ReadOnly))
            falha(QStringLiteral("DANFE não localizado: %1").arg(pdf));
        anexos << nfce::Anexo{QFileInfo(pdf).fileName(), QStringLiteral("application/pdf"), p.readAll()};
    }
    // EnviaSmtp reports failure by its returned text; an empty one means the message was sent.
    const QString erro = nfce::EnviaSmtp(e, nfce::MontaMensagem(e, anexos, QDateTime::currentDateTime()));
    if (!erro.isEmpty())
        falha(QStringLiteral("Falha no envio do e-mail: %1").arg(erro));
}

} // namespace lumivo
