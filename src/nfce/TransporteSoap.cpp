#include "nfce/TransporteSoap.h"

#include "base/EsperaPar.h"
#include "nfce/CurlComum.h"

#include <QRegularExpression>

#include <memory>

namespace lumivo::Funcoes_NFCe {

namespace {

namespace curl = nfce::curl;

struct Envio : curl::Corpo {
    QByteArray resposta;
};

// One handle per thread, kept between calls: its connection to the authority (TLS session
// included) serves the next call instead of a new handshake each time. The body cannot be
// rewound on purpose: a kept connection that dies after the request went out must end as "may
// have reached" (the note is then consulted), never be sent again silently.
CURL* handleDaThread() {
    thread_local std::unique_ptr<CURL, curl::Libera> h(curl_easy_init());
    if (h)
        curl_easy_reset(h.get());
    return h.get();
}

size_t gravaResposta(char* origem, size_t tamanho, size_t n, void* dados) {
    auto* e = static_cast<Envio*>(dados);
    e->resposta.append(origem, static_cast<qsizetype>(tamanho * n));
    return tamanho * n;
}

} // namespace

QByteArray EnvelopeSoap(ServicoSefaz servico, const QByteArray& dados) {
    QByteArray e;
    e.reserve(dados.size() + 400);
    e += "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/";
    e += NomeServico(servico).toLatin1();
    e += "\">";
    e += dados;
    e += "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    return e;
}

QByteArray ConteudoResposta(const QByteArray& envelope) {
    // The element may carry a prefix of the authority's choosing.
    static const QRegularExpression re(
        QStringLiteral(R"(<(?:[\w.-]+:)?nfeResultMsg\b[^>]*>(.*)</(?:[\w.-]+:)?nfeResultMsg\s*>)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(envelope));
    return m.hasMatch() ? m.captured(1).toUtf8() : QByteArray();
}

namespace {

RespostaSoap enviaSoapAqui(const ConfigTransporte& cfg, const QString& url, ServicoSefaz servico,
                           const QByteArray& dados) {
    curl::inicia();
    RespostaSoap r;
    if (url.trimmed().isEmpty()) {
        r.erro = QStringLiteral("endereço do serviço %1 não configurado").arg(NomeServico(servico));
        return r;
    }
    CURL* h = handleDaThread();
    if (!h) {
        r.erro = QStringLiteral("biblioteca de comunicação indisponível");
        return r;
    }
    // The kept handle must not keep pointers to this call's buffers.
    struct Limpa {
        CURL* h;
        ~Limpa() { curl_easy_reset(h); }
    } limpa{h};
    const QByteArray corpo = EnvelopeSoap(servico, dados);
    Envio envio;
    envio.dados = &corpo;

    const QByteArray urlB = url.trimmed().toUtf8();
    const QByteArray certificado = cfg.certificado.toLocal8Bit();
    const QByteArray senha = cfg.senha.toUtf8();
    const QByteArray ac = cfg.certificadosAC.toLocal8Bit();
    const QByteArray tipo = "Content-Type: application/soap+xml; charset=utf-8; action=\"" +
                            AcaoServico(servico).toLatin1() + '"';
    std::unique_ptr<curl_slist, curl::LiberaLista> cabecalhos(curl_slist_append(nullptr, tipo.constData()));
    // No "Expect: 100-continue" round trip: the authority answers the whole request.
    curl_slist_append(cabecalhos.get(), "Expect:");

    curl_easy_setopt(h, CURLOPT_URL, urlB.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &curl::le);
    curl_easy_setopt(h, CURLOPT_READDATA, static_cast<curl::Corpo*>(&envio));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &gravaResposta);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &envio);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ac.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ac.constData());
    if (!certificado.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_SSLCERTTYPE, "P12");
        curl_easy_setopt(h, CURLOPT_SSLCERT, certificado.constData());
        curl_easy_setopt(h, CURLOPT_KEYPASSWD, senha.constData());
    }
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(cfg.tempoLimiteMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(cfg.tempoConexaoMs));
    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);

    const CURLcode res = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.http);
    if (res != CURLE_OK) {
        r.erro = QString::fromUtf8(detalhe[0] ? detalhe : curl_easy_strerror(res));
        // A request counts as sent once any byte of its body went out.
        r.resultado = envio.lidos > 0 ? ResultadoEnvio::TalvezRecebido : ResultadoEnvio::NaoEnviado;
        return r;
    }
    r.mensagem = ConteudoResposta(envio.resposta);
    if (r.mensagem.trimmed().isEmpty()) {
        r.resultado = ResultadoEnvio::TalvezRecebido;
        r.erro = QStringLiteral("resposta sem retorno da SEFAZ (HTTP %1)").arg(r.http);
        return r;
    }
    r.resultado = ResultadoEnvio::Respondido;
    return r;
}

} // namespace

// The exchange runs on the wait worker, whose thread keeps the handle (and its connection)
// between calls.
RespostaSoap EnviaSoap(const ConfigTransporte& cfg, const QString& url, ServicoSefaz servico, const QByteArray& dados) {
    return EsperaPar::aguarda([&] { return enviaSoapAqui(cfg, url, servico, dados); });
}

} // namespace lumivo::Funcoes_NFCe
