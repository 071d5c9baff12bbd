#pragma once
// Reachability of the shop's server and of the Internet: one ICMP echo of one second at most.
// The answer stays in EstadoGlobal::StatusServidor, which every caller tests after the call.
//
// Status values follow the Windows IP status codes, so that a status written in a log or a
// message means the same on every platform:
//   0      answered
//   -1     not a dotted IPv4 address (no name resolution: a host name, an empty text or 0.0.0.0),
//          or no ICMP socket could be made
//   11002  network unreachable          11003  host unreachable
//   11004  protocol unreachable         11005  port unreachable
//   11009  packet too big               11010  no answer within the time limit
//   11012  bad route                    11013  TTL expired in transit
//   11014  TTL expired in reassembly    11015  parameter problem
//   11016  source quench                11050  any other failure

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {

inline constexpr qint32 IP_SUCCESS = 0;
inline constexpr qint32 EnderecoInvalido = -1;
inline constexpr qint32 IP_DEST_NET_UNREACHABLE = 11002;
inline constexpr qint32 IP_DEST_HOST_UNREACHABLE = 11003;
inline constexpr qint32 IP_DEST_PROT_UNREACHABLE = 11004;
inline constexpr qint32 IP_DEST_PORT_UNREACHABLE = 11005;
inline constexpr qint32 IP_PACKET_TOO_BIG = 11009;
inline constexpr qint32 IP_REQ_TIMED_OUT = 11010;
inline constexpr qint32 IP_BAD_ROUTE = 11012;
inline constexpr qint32 IP_TTL_EXPIRED_TRANSIT = 11013;
inline constexpr qint32 IP_TTL_EXPIRED_REASSEM = 11014;
inline constexpr qint32 IP_PARAM_PROBLEM = 11015;
inline constexpr qint32 IP_SOURCE_QUENCH = 11016;
inline constexpr qint32 IP_GENERAL_FAILURE = 11050;

inline constexpr int TempoLimitePingMs = 1000;

// The echo reply: who answered, the status, the round trip and the data echoed back.
struct RespostaEco {
    quint32 endereco = 0; // replying address, host byte order
    qint32 status = IP_GENERAL_FAILURE;
    quint32 tempoIdaVolta = 0; // milliseconds
    QByteArray dados;
};

// A strict dotted IPv4 address ("a.b.c.d"); 0.0.0.0 and 255.255.255.255 are refused, as is
// anything that would need a name lookup.
bool enderecoValido(const QString& texto, quint32* enderecoRede = nullptr);

// Status of an ICMP error message (type, code) that came back instead of the echo reply.
qint32 statusDeIcmp(int tipo, int codigo);
// Status of a system error (errno) raised while sending or receiving the echo.
qint32 statusDeErroSistema(int erro);

// One echo ("hello", no IP options) to the address; the status as above, also left in `resposta`.
qint32 Ping(const QString& endereco, RespostaEco& resposta, int tempoLimiteMs = TempoLimitePingMs);

// True when an ICMP socket can be made here: a datagram ICMP socket where the system allows
// it (net.ipv4.ping_group_range), a raw socket otherwise. Nothing to release afterwards;
// FinalizaSocket exists for the callers' symmetry.
bool IniciaSocket();
void FinalizaSocket();

// The steps of one check. Tests replace it to simulate a layer that cannot start.
class Sonda {
public:
    virtual ~Sonda() = default;
    virtual bool iniciar() { return IniciaSocket(); }
    virtual qint32 ping(const QString& endereco, RespostaEco& resposta) { return Ping(endereco, resposta); }
    virtual void finalizar() { FinalizaSocket(); }
};

// Pings IPServidor into StatusServidor; when it is then 0, points the server cursors at the
// server again. A check that cannot run keeps the previous StatusServidor.
void VerificaServidor(Contexto& ctx);
void VerificaServidor(Contexto& ctx, Sonda& sonda);

// Pings HostTesteInternet into the same StatusServidor; true when it answered.
bool VerificaInternet(Contexto& ctx);
bool VerificaInternet(Contexto& ctx, Sonda& sonda);

} // namespace Mod_ICMP

namespace Funcoes_Genericas {

// Points Form2.Ado_Atualiza, Ado_Atualiza1, Ado_ParametrosRede, Ado_produtoRede and BD_Prod
// at the server, in this order.
void ReconectaServidor(Contexto& ctx);

// What the connection question needs to know of a network interface.
struct InterfaceRede {
    bool ativa = false;      // up
    bool funcionando = false; // running (link present)
    bool loopback = false;
    int enderecos = 0;
};

// True when the machine has a non-loopback interface that is up, running and has an address.
bool TipoConexaoInternet();
bool TipoConexaoInternet(const QList<InterfaceRede>& interfaces);

} // namespace Funcoes_Genericas
} // namespace lumivo
