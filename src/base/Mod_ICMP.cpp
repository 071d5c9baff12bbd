/*
 * Sends one ICMP echo over a socket opened for that attempt, waits until a deadline for a reply or
 * an error that belongs to it, and turns the outcome into a status number. The checks of server
 * and Internet run that echo through a Sonda (start, ping, finish) and store the result in one
 * shared field, StatusServidor, so each check that runs replaces the other's result. A server
 * check that ends in success then points the server cursors at the server again. The last
 * functions decide from the network interfaces alone, without sending anything, whether the
 * machine has a usable connection.
 */
#include "base/Mod_ICMP.h"

#include "base/Contexto.h"
#include "base/EsperaPar.h"

#include <QNetworkInterface>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumivo {
namespace Mod_ICMP {

namespace {

constexpr quint8 IcmpEchoReply = 0;
constexpr quint8 IcmpDestUnreach = 3;
constexpr quint8 IcmpSourceQuench = 4;
constexpr quint8 IcmpEcho = 8;
constexpr quint8 IcmpTimeExceeded = 11;
constexpr quint8 IcmpParamProblem = 12;
constexpr int TamanhoCabecalho = 8;
constexpr char DadosEco[] = "hello";
// The five letters only; the literal's terminating zero is not sent.
constexpr int TamanhoDados = 5;
// The reply area the original handed to the echo call; big enough for any answer we read.
constexpr int TamanhoResposta = 280 + 60;

// Going through an unsigned byte matters where char is signed: 0xff would otherwise widen to -1
// and spoil the shifts and sums below.
quint8 byte(const char* p, int i) { return static_cast<quint8>(p[i]); }
// Reads two bytes in network order whatever the host's own order: 0x12 0x34 gives 0x1234. The
// caller must ensure that i + 1 is inside the buffer.
quint16 palavra(const char* p, int i) {
    return static_cast<quint16>((byte(p, i) << 8) | byte(p, i + 1));
}
void porPalavra(QByteArray& b, int i, quint16 v) {
    b[i] = static_cast<char>(v >> 8);
    b[i + 1] = static_cast<char>(v & 0xff);
}

// Internet checksum: the ones' complement of the ones' complement sum of the 16-bit words. For an
// echo with identifier 0, sequence 1 and "hello" the words add up to 0x14BD2, the carry folds to
// 0x4BD3, and the result is 0xB42C.
quint16 somaVerificacao(const QByteArray& b) {
    quint32 soma = 0;
    for (int i = 0; i + 1 < b.size(); i += 2)
        soma += palavra(b.constData(), i);
    // An odd last byte counts as the high half of a word padded with zero. The 13-byte echo built
    // here takes this path for its final "o".
    if (b.size() % 2)
        soma += static_cast<quint32>(byte(b.constData(), b.size() - 1)) << 8;
    // Repeats because adding the carry back can itself produce a new carry.
    while (soma >> 16)
        soma = (soma & 0xffff) + (soma >> 16);
    return static_cast<quint16>(~soma & 0xffff);
}

QByteArray pedidoEco(quint16 id, quint16 sequencia) {
    QByteArray p(TamanhoCabecalho, '\0');
    p[0] = static_cast<char>(IcmpEcho);
    porPalavra(p, 4, id);
    porPalavra(p, 6, sequencia);
    p.append(DadosEco, TamanhoDados);
    // The checksum goes in last: it covers the finished message, and its own field must still be
    // zero while the sum is taken.
    porPalavra(p, 2, somaVerificacao(p));
    return p;
}

// An ICMP socket: datagram (no privilege needed where ping_group_range admits our group; the
// kernel then owns the identifier and filters replies) or raw (needs CAP_NET_RAW; sees every
// ICMP message of the host, so replies are matched by identifier and sequence).
class Soquete {
public:
    // Raw is tried only when the datagram socket is refused. When both fail the descriptor stays
    // negative and ok() is false, so callers must test it before use.
    Soquete() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_bruto = m_fd >= 0;
        } else {
            // ICMP errors for our echo arrive on the error queue.
            int sim = 1;
            ::setsockopt(m_fd, SOL_IP, IP_RECVERR, &sim, sizeof sim);
        }
    }
    ~Soquete() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is forbidden because two objects would close the same descriptor.
    Soquete(const Soquete&) = delete;
    Soquete& operator=(const Soquete&) = delete;

    bool ok() const { return m_fd >= 0; }
    bool bruto() const { return m_bruto; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    bool m_bruto = false;
};

// Takes one entry from the socket's error queue and translates it to a status. It never blocks,
// and an empty queue or an entry without the expected control message gives the general failure.
qint32 erroDaFila(int fd) {
    char dados[TamanhoResposta];
    alignas(cmsghdr) char controle[512];
    iovec iov{dados, sizeof dados};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = controle;
    msg.msg_controllen = sizeof controle;
    if (::recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return IP_GENERAL_FAILURE;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err e{};
        // Copied out rather than read through a cast pointer, so the control data's alignment does
        // not matter.
        std::memcpy(&e, CMSG_DATA(c), sizeof e);
#pragma GCC diagnostic pop
        // An error that came from the network carries an ICMP type and code; other origins are
        // judged by their errno.
        if (e.ee_origin == SO_EE_ORIGIN_ICMP)
            return statusDeIcmp(e.ee_type, e.ee_code);
        return statusDeErroSistema(static_cast<int>(e.ee_errno));
    }
    return IP_GENERAL_FAILURE;
}

quint16 proximaSequencia() {
    // Two waits can ping at once, each from a worker of its own.
    static std::atomic<quint16> sequencia = 0;
    // Concurrent callers each get a different number. After 65535 the counter wraps to 0, which is
    // still a usable sequence.
    return ++sequencia;
}

} // namespace

bool enderecoValido(const QString& texto, quint32* enderecoRede) {
    const QByteArray t = texto.trimmed().toLatin1();
    if (t.isEmpty() || t.size() > 15)
        return false;
    in_addr a{};
    // inet_pton takes the plain four-part form only: no names, no short or octal forms.
    if (::inet_pton(AF_INET, t.constData(), &a) != 1)
        return false;
    // Both refused values read the same in either byte order, so no conversion is needed before
    // comparing.
    if (a.s_addr == 0 || a.s_addr == 0xffffffffu)
        return false;
    // The output, in network byte order, is written only on success; on refusal the caller's
    // variable keeps its value.
    if (enderecoRede)
        *enderecoRede = a.s_addr;
    return true;
}

// The code is looked at only for destination unreachable and time exceeded. Type 3 with code 1
// falls to the inner default and gives 11003, while type 11 with code 1 gives 11014 and any other
// code 11013.
qint32 statusDeIcmp(int tipo, int codigo) {
    switch (tipo) {
    case IcmpDestUnreach:
        switch (codigo) {
        case 0: // net
        case 6: // net unknown
        case 11: // net unreachable for type of service
            return IP_DEST_NET_UNREACHABLE;
        case 2:
            return IP_DEST_PROT_UNREACHABLE;
        case 3:
            return IP_DEST_PORT_UNREACHABLE;
        case 4:
            return IP_PACKET_TOO_BIG;
        case 5:
            return IP_BAD_ROUTE;
        default: // host, host unknown, administratively prohibited, ...
            return IP_DEST_HOST_UNREACHABLE;
        }
    case IcmpTimeExceeded:
        return codigo == 1 ? IP_TTL_EXPIRED_REASSEM : IP_TTL_EXPIRED_TRANSIT;
    case IcmpParamProblem:
        return IP_PARAM_PROBLEM;
    case IcmpSourceQuench:
        return IP_SOURCE_QUENCH;
    default:
        return IP_GENERAL_FAILURE;
    }
}

// Covers failures reported by the system itself, so a send refused for lack of a route yields the
// same number as a router's answer: ENETUNREACH gives 11002.
qint32 statusDeErroSistema(int erro) {
    switch (erro) {
    case ENETUNREACH:
    case ENETDOWN:
        return IP_DEST_NET_UNREACHABLE;
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return IP_DEST_HOST_UNREACHABLE;
    case ECONNREFUSED:
        return IP_DEST_PORT_UNREACHABLE;
    case EMSGSIZE:
        return IP_PACKET_TOO_BIG;
    case ETIMEDOUT:
        return IP_REQ_TIMED_OUT;
    case EPROTO:
        return IP_PARAM_PROBLEM;
    default:
        return IP_GENERAL_FAILURE;
    }
}

namespace {

// Does the whole exchange on the calling thread and blocks it for up to the time limit. Every exit
// passes through fim, so the returned status and resposta.status agree.
qint32 pingAqui(const QString& endereco, RespostaEco& resposta, int tempoLimiteMs) {
    using namespace std::chrono;
    // Clears what an earlier ping left, so a failed attempt cannot show an old address or old
    // data.
    resposta = {};
    auto fim = [&resposta](qint32 status) {
        resposta.status = status;
        return status;
    };
    quint32 destinoRede = 0;
    if (!enderecoValido(endereco, &destinoRede))
        return fim(EnderecoInvalido);
    Soquete s;
    if (!s.ok())
        return fim(EnderecoInvalido);

    // The field holds 16 bits, so only the low half of the process number is kept: 70000 becomes
    // 4464. Pings of the same process share it and are told apart by sequence.
    const quint16 id = static_cast<quint16>(::getpid() & 0xffff);
    const quint16 sequencia = proximaSequencia();
    const QByteArray pedido = pedidoEco(id, sequencia);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_addr.s_addr = destinoRede;

    const auto inicio = steady_clock::now();
    if (::sendto(s.fd(), pedido.constData(), static_cast<size_t>(pedido.size()), 0,
                 reinterpret_cast<const sockaddr*>(&destino), sizeof destino) < 0)
        return fim(statusDeErroSistema(errno));

    // The deadline is fixed once from the sending time, so unrelated packets cannot prolong the
    // wait. A negative limit counts as zero.
    const auto limite = inicio + milliseconds(qMax(0, tempoLimiteMs));
    char buf[TamanhoResposta];
    for (;;) {
        // Each round waits only for what is left: after a foreign packet at 300 ms of 1000, the
        // next poll gets at most 700. At zero, poll still looks once for a packet already there.
        const auto resta = qMax<qint64>(0, duration_cast<milliseconds>(limite - steady_clock::now()).count());
        pollfd p{s.fd(), POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(resta));
        if (n < 0) {
            // A signal cut the wait short; the remaining time is worked out again.
            if (errno == EINTR)
                continue;
            return fim(statusDeErroSistema(errno));
        }
        if (n == 0)
            return fim(IP_REQ_TIMED_OUT);
        // Tested before POLLIN because a queued ICMP error raises this flag and is read from the
        // error queue, not by the normal receive below.
        if (p.revents & POLLERR)
            return fim(erroDaFila(s.fd()));
        if (!(p.revents & POLLIN))
            continue;

        sockaddr_in origem{};
        socklen_t tamOrigem = sizeof origem;
        // Non-blocking even after poll: the packet may be gone by now, and a blocking read could
        // outlast the deadline.
        const ssize_t lidos = ::recvfrom(s.fd(), buf, sizeof buf, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&origem), &tamOrigem);
        if (lidos < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return fim(statusDeErroSistema(errno));
        }
        // A raw socket hands over the IP header too; a datagram socket starts at ICMP.
        int ini = 0;
        if (s.bruto()) {
            if (lidos < 20)
                continue;
            // The low four bits of the first byte give the IP header length in 32-bit words: 0x45
            // means 5 words, 20 bytes. With options it is longer, so the ICMP start cannot be
            // fixed.
            ini = (byte(buf, 0) & 0x0f) * 4;
        }
        // From here the type, code, identifier and sequence can be read without passing the
        // received bytes.
        if (lidos < ini + TamanhoCabecalho)
            continue;
        const char* icmp = buf + ini;
        const int tamIcmp = static_cast<int>(lidos) - ini;
        const quint8 tipo = byte(icmp, 0);
        // A late reply to an earlier ping has another sequence and is dropped here, and the wait
        // goes on.
        if (tipo == IcmpEchoReply) {
            // The kernel rewrites the identifier of datagram sockets and delivers only ours.
            if (palavra(icmp, 6) != sequencia || origem.sin_addr.s_addr != destinoRede)
                continue;
            if (s.bruto() && palavra(icmp, 4) != id)
                continue;
            resposta.endereco = ntohl(origem.sin_addr.s_addr);
            resposta.tempoIdaVolta =
                static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now() - inicio).count());
            // QByteArray makes its own copy, so the data outlives the local buffer.
            resposta.dados = QByteArray(icmp + TamanhoCabecalho, tamIcmp - TamanhoCabecalho);
            return fim(IP_SUCCESS);
        }
        // A raw socket also sees echoes, including our own request when the host pings itself;
        // those are skipped.
        if (!s.bruto() || (tipo != IcmpDestUnreach && tipo != IcmpTimeExceeded && tipo != IcmpParamProblem &&
                           tipo != IcmpSourceQuench))
            continue;
        // An ICMP error quotes the IP header and first 8 bytes of the message that caused it:
        // take it only when it quotes our own echo.
        const char* citado = icmp + TamanhoCabecalho;
        const int tamCitado = tamIcmp - TamanhoCabecalho;
        if (tamCitado < 20)
            continue;
        const int iniCitado = (byte(citado, 0) & 0x0f) * 4;
        // The quoted header can carry options too, so its length is taken from the packet before
        // the echo behind it is read.
        if (tamCitado < iniCitado + TamanhoCabecalho)
            continue;
        quint32 destinoCitado = 0;
        // The destination address sits at byte 16 of an IP header. It is kept in network order,
        // like destinoRede, so the two compare directly.
        std::memcpy(&destinoCitado, citado + 16, sizeof destinoCitado);
        const char* ecoCitado = citado + iniCitado;
        if (destinoCitado != destinoRede || byte(ecoCitado, 0) != IcmpEcho || palavra(ecoCitado, 4) != id ||
            palavra(ecoCitado, 6) != sequencia)
            continue;
        // This is whoever reported the error, often a router on the way, not necessarily the
        // pinged host.
        resposta.endereco = ntohl(origem.sin_addr.s_addr);
        return fim(statusDeIcmp(tipo, byte(icmp, 1)));
    }
}

} // namespace

// The echo is awaited off the window thread: the screen goes on while a host stays silent.
qint32 Ping(const QString& endereco, RespostaEco& resposta, int tempoLimiteMs) {
    // The lambda holds references to the arguments, so they must stay alive until the echo has
    // finished.
    return EsperaPar::aguarda([&] { return pingAqui(endereco, resposta, tempoLimiteMs); });
}

// The socket is a temporary, closed as soon as the test is done; each ping opens its own.
bool IniciaSocket() { return Soquete().ok(); }

void FinalizaSocket() {}

void VerificaServidor(Contexto& ctx) {
    Sonda sonda;
    VerificaServidor(ctx, sonda);
}

// A failed start skips both the ping and finalizar, so finalizar runs only after a successful
// iniciar.
void VerificaServidor(Contexto& ctx, Sonda& sonda) {
    if (sonda.iniciar()) {
        RespostaEco resposta;
        ctx.g->StatusServidor = sonda.ping(ctx.g->IPServidor, resposta);
        sonda.finalizar();
    }
    // A check that could not run leaves the previous status to decide.
    if (ctx.g->StatusServidor == IP_SUCCESS)
        Funcoes_Genericas::ReconectaServidor(ctx);
}

bool VerificaInternet(Contexto& ctx) {
    Sonda sonda;
    return VerificaInternet(ctx, sonda);
}

// Writes the same field as the server check: whoever needs the server's status must read it before
// calling this.
bool VerificaInternet(Contexto& ctx, Sonda& sonda) {
    if (sonda.iniciar()) {
        RespostaEco resposta;
        ctx.g->StatusServidor = sonda.ping(ctx.g->HostTesteInternet, resposta);
        sonda.finalizar();
    }
    return ctx.g->StatusServidor == IP_SUCCESS;
}

} // namespace Mod_ICMP

namespace Funcoes_Genericas {

// Without the form there are no cursors to point, and the call does nothing. All five get the same
// source, built once from ServidorBD.
void ReconectaServidor(Contexto& ctx) {
    if (!ctx.form2)
        return;
    const FonteDados servidor = FonteDados::doServidor(ctx.g->ServidorBD);
    CursoresForm2& f = *ctx.form2;
    f.Ado_Atualiza.apontar(servidor);
    f.Ado_Atualiza1.apontar(servidor);
    f.Ado_ParametrosRede.apontar(servidor);
    f.Ado_produtoRede.apontar(servidor);
    f.BD_Prod.apontar(servidor);
}

// One interface must meet all four conditions by itself: one that is up without an address and
// another that is down with one do not add up to a connection. An empty list gives false.
bool TipoConexaoInternet(const QList<InterfaceRede>& interfaces) {
    for (const InterfaceRede& i : interfaces)
        if (i.ativa && i.funcionando && !i.loopback && i.enderecos > 0)
            return true;
    return false;
}

// Reduces the system's interfaces to plain values and leaves the decision to the overload above,
// which can thus be tried with made-up lists.
bool TipoConexaoInternet() {
    QList<InterfaceRede> lista;
    const auto todas = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& n : todas) {
        InterfaceRede i;
        const auto flags = n.flags();
        i.ativa = flags.testFlag(QNetworkInterface::IsUp);
        i.funcionando = flags.testFlag(QNetworkInterface::IsRunning);
        i.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        i.enderecos = static_cast<int>(n.addressEntries().size());
        lista << i;
    }
    return TipoConexaoInternet(lista);
}

} // namespace Funcoes_Genericas
} // namespace lumivo
