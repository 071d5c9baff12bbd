/*
 * Reads one state's web service addresses from a server list file and derives the name and SOAP
 * action of each service. NomeServico supplies both the key looked up in the file and a part of
 * the action, so a change to a name there affects both. LeServidores fills a ServidoresNFCe, from
 * which url() later picks the address for a service.
 */
#include "nfce/ServidoresNFCe.h"

#include "base/Arq_INI.h"

#include <QDir>
#include <QFileInfo>

namespace lumivo::Funcoes_NFCe {

// A new ServicoSefaz value needs a case here, in AcaoServico and in url(), and a read in
// LeServidores; without one here its name is empty.
QString NomeServico(ServicoSefaz s) {
    switch (s) {
    case ServicoSefaz::Autorizacao: return QStringLiteral("NFeAutorizacao4");
    case ServicoSefaz::RetAutorizacao: return QStringLiteral("NFeRetAutorizacao4");
    case ServicoSefaz::ConsultaProtocolo: return QStringLiteral("NFeConsultaProtocolo4");
    case ServicoSefaz::StatusServico: return QStringLiteral("NFeStatusServico4");
    case ServicoSefaz::Inutilizacao: return QStringLiteral("NFeInutilizacao4");
    case ServicoSefaz::RecepcaoEvento: return QStringLiteral("NFeRecepcaoEvento4");
    }
    return {};
}

QString AcaoServico(ServicoSefaz s) {
    const char* operacao = "";
    switch (s) {
    case ServicoSefaz::Autorizacao: operacao = "nfeAutorizacaoLote"; break;
    case ServicoSefaz::RetAutorizacao: operacao = "nfeRetAutorizacaoLote"; break;
    case ServicoSefaz::ConsultaProtocolo: operacao = "nfeConsultaNF"; break;
    case ServicoSefaz::StatusServico: operacao = "nfeStatusServicoNF"; break;
    case ServicoSefaz::Inutilizacao: operacao = "nfeInutilizacaoNF"; break;
    case ServicoSefaz::RecepcaoEvento: operacao = "nfeRecepcaoEvento"; break;
    }
    // The action ends in service name and operation, so StatusServico gives
    // "NFeStatusServico4/nfeStatusServicoNF" after the common prefix.
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + NomeServico(s) + QLatin1Char('/') +
           QLatin1String(operacao);
}

// Returns a reference into this object, so it must not outlive it. The last return serves
// RecepcaoEvento and any value without a case.
const QString& ServidoresNFCe::url(ServicoSefaz s) const {
    switch (s) {
    case ServicoSefaz::Autorizacao: return autorizacao;
    case ServicoSefaz::RetAutorizacao: return retAutorizacao;
    case ServicoSefaz::ConsultaProtocolo: return consultaProtocolo;
    case ServicoSefaz::StatusServico: return statusServico;
    case ServicoSefaz::Inutilizacao: return inutilizacao;
    case ServicoSefaz::RecepcaoEvento: break;
    }
    return recepcaoEvento;
}

LeituraServidores LeServidores(const QString& arquivo, const QString& uf) {
    // Sections are looked up in upper case without outer spaces, so " sp " reads section "SP".
    const QString estado = uf.trimmed().toUpper();
    if (arquivo.trimmed().isEmpty() || !QFileInfo::exists(arquivo))
        return {std::nullopt, QStringLiteral("Arquivo de servidores NFC-e não encontrado: %1").arg(arquivo)};
    if (estado.isEmpty())
        return {std::nullopt, QStringLiteral("UF do emitente não configurada para o componente NFC-e.")};

    ServidoresNFCe s;
    s.uf = estado;
    auto ler = [&](const QString& chave) { return Arq_INI::ler(arquivo, estado, chave).trimmed(); };
    s.autorizacao = ler(NomeServico(ServicoSefaz::Autorizacao));
    s.retAutorizacao = ler(NomeServico(ServicoSefaz::RetAutorizacao));
    s.consultaProtocolo = ler(NomeServico(ServicoSefaz::ConsultaProtocolo));
    s.statusServico = ler(NomeServico(ServicoSefaz::StatusServico));
    s.inutilizacao = ler(NomeServico(ServicoSefaz::Inutilizacao));
    s.recepcaoEvento = ler(NomeServico(ServicoSefaz::RecepcaoEvento));
    s.urlQRCode = ler(QStringLiteral("urlQRCode"));
    s.urlChave = ler(QStringLiteral("urlChave"));
    // A state missing from the file shows up as eight empty values. One filled address is enough
    // to pass, and the others may stay empty.
    const bool algum = !(s.autorizacao.isEmpty() && s.retAutorizacao.isEmpty() && s.consultaProtocolo.isEmpty() &&
                         s.statusServico.isEmpty() && s.inutilizacao.isEmpty() && s.recepcaoEvento.isEmpty() &&
                         s.urlQRCode.isEmpty() && s.urlChave.isEmpty());
    if (!algum)
        return {std::nullopt, QStringLiteral("UF %1 sem endereços no arquivo de servidores NFC-e %2").arg(estado, arquivo)};

    const QString ac = Arq_INI::ler(arquivo, QStringLiteral("Geral"), QStringLiteral("CertificadosAC")).trimmed();
    // A relative name is resolved against the list's own folder, not the working directory:
    // "ca.pem" beside the list is found there. An absolute path is kept as it is. Whether the file
    // exists is not checked here.
    if (!ac.isEmpty())
        s.certificadosAC = QDir(QFileInfo(arquivo).absolutePath()).absoluteFilePath(ac);
    return {s, {}};
}

} // namespace lumivo::Funcoes_NFCe
