#pragma once
// What the component's two libcurl clients (SOAP over HTTPS, SMTP) share: the one global set-up,
// the handle owners and the reader that hands a request's bytes to the connection, counting them.

#include <QByteArray>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lumivo::nfce::curl {

inline void inicia() {
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Libera {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Corpo {
    const QByteArray* dados = nullptr;
    qsizetype lidos = 0; // bytes handed to the connection
};

// CURLOPT_READFUNCTION over a Corpo.
inline size_t le(char* destino, size_t tamanho, size_t n, void* corpo) {
    auto* c = static_cast<Corpo*>(corpo);
    const qsizetype k = std::min(static_cast<qsizetype>(tamanho * n), c->dados->size() - c->lidos);
    std::memcpy(destino, c->dados->constData() + c->lidos, static_cast<size_t>(k));
    c->lidos += k;
    return static_cast<size_t>(k);
}

} // namespace lumivo::nfce::curl
