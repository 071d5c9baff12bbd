/*
 * Brings a weight from the scale into the sale screen's quantity box. LePesoBalanca picks the road
 * by ModeloBalanca; each road turns the answer into a weight for the driver's txtQuantidade hook
 * or shows a message. The serial road keeps its port and last reply in the BalancaPesadora held by
 * the driver: AbrePortaBalanca connects it, pergunta sends a request and gathers bytes, and
 * LeRespostaBalanca resends to a silent scale. The result of opening the port travels in the
 * global RetornoECF, which leSerial reads straight after the call.
 */
#include "device/Balanca.h"

#include "base/Arq_INI.h"
#include "base/Contexto.h"
#include "base/Instalacao.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Utilidades.h"
#include "device/DriverECF.h"
#include "device/DriverInterno.h"

#include <QElapsedTimer>

namespace lumivo {

BibliotecaP05::BibliotecaP05(const Ambiente& amb)
    : BibliotecaECF(QString::fromLatin1(kNomeWindows), amb.pastaPlataforma, amb.raizWindows) {
    resolver(AbrePorta, "AbrePorta");
    resolver(PegaPeso, "PegaPeso");
    resolver(FechaPortaP05, "FechaPortaP05");
}

// descarregar calls this before it unloads, so no pointer outlives the code it points to.
void BibliotecaP05::limparFuncoes() {
    AbrePorta = nullptr;
    PegaPeso = nullptr;
    FechaPortaP05 = nullptr;
}

BalancaPesadora::BalancaPesadora(const Ambiente& amb)
    : esperaMs(EsperaPadraoMs), pastaPlataforma(amb.pastaPlataforma), pastaPrograma(amb.pastaPrograma),
      raizWindows(amb.raizWindows) {
    bool ok = false;
    const int espera = Arq_INI::ler(InstalacaoConfig::arquivo(amb.pastaPrograma), QStringLiteral("BALANCA"),
                                    QStringLiteral("Espera"))
                           .trimmed()
                           .toInt(&ok);
    // Text that is no number, or a negative one, keeps the 500 ms default. 0 is accepted and makes
    // pergunta leave its waiting loop at once.
    if (ok && espera >= 0)
        esperaMs = espera;
}

namespace Funcoes_Genericas {

namespace {

constexpr char EOT = 4;
constexpr char ENQ = 5;

void quantidade(Contexto& ctx, const QString& texto) {
    if (ctx.driverECF && ctx.driverECF->txtQuantidade)
        ctx.driverECF->txtQuantidade(texto);
}

void aguardeOff(Contexto& ctx) {
    if (ctx.driverECF && ctx.driverECF->AguardeOff)
        ctx.driverECF->AguardeOff();
}

void critica(Contexto& ctx, const QString& texto, const QString& titulo) { ctx.msg->erro(texto, titulo); }

// Grams to kilograms with three decimals and a decimal comma ("1,250").
QString kilos(qint64 gramas) { return textoDecimalBrasil(gramas, 3, false); }

// A field of digits only (blanks around allowed): its value; nothing otherwise.
std::optional<qint64> digitos(const QString& campo) { return digitosInteiro(campo.trimmed()); }

// Sends one request and gathers what the scale answers within its waiting time. The events
// waiting meanwhile run through the shared helper, so the screen keeps painting.
QByteArray pergunta(BalancaPesadora& b, char pedido) {
    // Bytes left from an earlier reply would lengthen this one, and leSerial chooses the layout by
    // the reply's length.
    b.porta.limparEntrada();
    if (!b.porta.escrever(QByteArray(1, pedido)))
        return {};
    QByteArray recebido;
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        // The first bytes do not end the loop: it gathers until the waiting time is spent, so a
        // reply that comes in pieces is joined and a request that was sent costs the full
        // esperaMs.
        const qint64 resta = b.esperaMs - relogio.elapsed();
        if (resta <= 0)
            break;
        // Waiting in slices of at most 20 ms lets DeixaEventos run in between; with 7 ms left the
        // slice is 7.
        if (b.porta.aguardarEntrada(static_cast<int>(qMin<qint64>(resta, 20))))
            recebido += b.porta.ler();
        DeixaEventos();
    }
    return recebido + b.porta.ler();
}

void leBematech(Contexto& ctx, EstadoGlobal& g) {
    BibliotecaBematech* lib = driver::bema(ctx);
    g.RetornoECF = driver::chamar(lib, &BibliotecaBematech::Bematech_FI_BaudRateBalanca, 9600);
    BufferTexto peso(7), precoKilo(7), total(7);
    const QByteArray porta = QStringLiteral("COM%1").arg(g.PortaBalanca).toLatin1();
    // The library is told the model configured for this terminal (1 to 4).
    g.RetornoECF = driver::chamar(lib, &BibliotecaBematech::Bematech_FI_InfoBalanca, porta.constData(),
                                  g.ModeloBalanca, peso.dados(), precoKilo.dados(), total.dados());
    if (g.RetornoECF.toInt() != 1) {
        critica(ctx, QStringLiteral("ERRO! Balança não encontrada."), QStringLiteral("ATENÇÃO"));
        return;
    }
    // Text that is no number becomes 0 here, so it ends like a zero weight: the message, then a
    // quantity of 1,000.
    const qint64 gramas = digitos(peso.texto()).value_or(0);
    if (gramas == 0) {
        critica(ctx, QStringLiteral("ERRO ao ler informações de peso da balança."), g.TituloSistema);
        quantidade(ctx, QStringLiteral("1,000"));
        return;
    }
    quantidade(ctx, kilos(gramas));
}

void leP05(Contexto& ctx, EstadoGlobal& g, BalancaPesadora& b) {
    const Ambiente amb{b.pastaPrograma, b.raizWindows, b.pastaPlataforma, {}};
    BibliotecaP05 lib(amb);
    if (lib.AbrePorta)
        (void)lib.AbrePorta(g.PortaBalanca, 2, 0, 2);
    BufferTexto peso(5);
    // A missing library or function gives 0 and so takes the same error path as a failed reading.
    const int r = lib.PegaPeso ? lib.PegaPeso(0, peso.dados(), "c:\\") : 0;
    // Both ways out below call this, the failed reading included, because lib lives only for this
    // one reading and nothing else would close its port.
    auto fecha = [&lib] {
        if (lib.FechaPortaP05)
            (void)lib.FechaPortaP05();
    };
    if (r != 1) {
        ctx.msg->mostrar({QStringLiteral("ILVO"),
                          QStringLiteral("Erro ao Abrir Porta de Comunicação COM&") + QString::number(g.PortaBalanca),
                          Icone::Nenhum, Botoes::Ok, 1});
        fecha();
        aguardeOff(ctx);
        return;
    }
    const QString lido = peso.texto();
    const auto gramas = digitos(lido);
    if (!gramas) {
        // The markers SSSSS, NNNNN, PPPPP, IIIII and anything else that is no weight.
        critica(ctx, QStringLiteral("ERRO ao ler informações de peso da balança. << Peso Instável / Negativo  >>"),
                QStringLiteral("ILVO "));
    } else if (*gramas == 0) {
        // A zero weight would only give an item the sale refuses: the Bematech road's answer.
        critica(ctx, QStringLiteral("ERRO ao ler informações de peso da balança."), g.TituloSistema);
        quantidade(ctx, QStringLiteral("1,000"));
    } else {
        quantidade(ctx, kilos(*gramas));
    }
    fecha();
}

void leSerial(Contexto& ctx, EstadoGlobal& g, BalancaPesadora& b) {
    if (g.MarcaBalanca <= 0)
        return;
    AbrePortaBalanca(ctx, QString::number(g.PortaBalanca));
    // AbrePortaBalanca has already shown its message when it leaves 1 here.
    if (g.RetornoECF.toInt() == 1)
        return;
    // This choice holds for the first request only; the resends in LeRespostaBalanca use EOT for
    // every brand.
    const char pedido = g.MarcaBalanca == 4 ? EOT : ENQ;
    if (!b.porta.conectada())
        return;
    b.RespostaBalanca = QString::fromLatin1(pergunta(b, pedido));
    if (b.RespostaBalanca.trimmed().isEmpty())
        LeRespostaBalanca(ctx);

    const QString& r = b.RespostaBalanca;
    const QString erroPeso = QStringLiteral("Erro ao ler peso da balança!");
    bool positivo = false;
    switch (r.size()) {
    case 7:
    case 46: {
        // The weight is in whole grams. A 7-character reply holds it in the five characters after
        // the first, so 01250 gives 1250 and the box gets 1,250; a 46-character reply holds it in
        // the seven from offset 31.
        const auto gramas = digitos(r.size() == 7 ? r.mid(1, 5) : r.mid(31, 7));
        if (!gramas) {
            critica(ctx, erroPeso, g.TituloSistema);
            return;
        }
        if (*gramas > 0) {
            quantidade(ctx, kilos(*gramas));
            return;
        }
        break;
    }
    case 56:
    case 112: {
        // These layouts hold a decimal number in the 16 characters from offset 8. It is parsed
        // only to check its sign; the box receives the trimmed text as the scale sent it.
        const QString campo = r.mid(8, 16).trimmed();
        const auto valor = lerDecimalBrasil(campo);
        if (!valor) {
            critica(ctx, erroPeso, g.TituloSistema);
            return;
        }
        positivo = valor->sinal() > 0;
        if (positivo) {
            quantidade(ctx, campo);
            return;
        }
        break;
    }
    default:
        critica(ctx, QStringLiteral("Erro ao Lêr informação da Balança!"), g.TituloSistema);
        b.TentativasBalanca = 0;
        return;
    }
    // Only a readable weight that is not above zero gets here. The port is closed in that case,
    // while a good reading returns earlier and leaves it connected.
    FechaPortaBalanca(ctx);
    critica(ctx, QStringLiteral("Erro!\r\nPeso não pode ser Igual ou menor que ZERO!"), g.TituloSistema);
}

} // namespace

BalancaPesadora* Balanca(Contexto& ctx) {
    if (!ctx.driverECF || !ctx.amb)
        return nullptr;
    // Made once and owned by the driver, so the open port and the last reply last from one reading
    // to the next. The waiting time is therefore read from the configuration only at this point.
    if (!ctx.driverECF->balanca)
        ctx.driverECF->balanca = std::make_shared<BalancaPesadora>(*ctx.amb);
    return ctx.driverECF->balanca.get();
}

void LePesoBalanca(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    BalancaPesadora* b = Balanca(ctx);
    if (!b)
        return;
    // LeRespostaBalanca counts up from whatever it finds, so each reading has to start from 0.
    b->TentativasBalanca = 0;
    if (g.BalancaHabilitada != 1) {
        ctx.msg->aviso(QStringLiteral("Balança Pesadora Não Habilitada neste Terminal!"), g.TituloSistema);
        aguardeOff(ctx);
        return;
    }
    // There is no lower bound: a model of 0 takes the Bematech road too.
    if (g.ModeloBalanca <= 4)
        leBematech(ctx, g);
    else if (g.ModeloBalanca == 5)
        leP05(ctx, g, *b);
    else if (g.ModeloBalanca == 6)
        leSerial(ctx, g, *b);
    else
        critica(ctx, QStringLiteral("Marca da Balança não informada!"), g.TituloSistema);
}

void AbrePortaBalanca(Contexto& ctx, const QString& porta) {
    EstadoGlobal& g = *ctx.g;
    BalancaPesadora* b = Balanca(ctx);
    if (!b)
        return;
    // The port may still be connected from the last good reading, so it is released before its
    // number and device are set again.
    b->porta.desconectar();
    // The port that is opened comes from g.PortaBalanca; the porta argument serves only the error
    // message.
    b->porta.definirPorta(g.PortaBalanca);
    b->porta.definirDispositivo(PortaSerial::dispositivoConfigurado(b->pastaPrograma, g.PortaBalanca));
    if (!b->porta.conectar()) {
        critica(ctx, QStringLiteral("Balança não localizada na Porta Serial COM: ") + porta +
                         QStringLiteral(" não pode ser aberta"),
                g.TituloSistema);
        g.RetornoECF = 1;
        return;
    }
    g.RetornoECF = 0;
}

void FechaPortaBalanca(Contexto& ctx) {
    if (BalancaPesadora* b = Balanca(ctx))
        b->porta.desconectar();
}

void LeRespostaBalanca(Contexto& ctx) {
    BalancaPesadora* b = Balanca(ctx);
    if (!b)
        return;
    for (;;) {
        b->RespostaBalanca = QString::fromLatin1(pergunta(*b, EOT)).trimmed();
        // The test comes before the increment, so counts 0, 1, 2 and 3 each send a request: four
        // for a silent scale. With the first request in leSerial that makes five waits, 2500 ms at
        // the default.
        if (!b->RespostaBalanca.isEmpty() || b->TentativasBalanca == 3)
            return;
        ++b->TentativasBalanca;
    }
}

} // namespace Funcoes_Genericas
} // namespace lumivo
