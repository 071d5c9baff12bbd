#pragma once
// A real serial link for the printer protocol tests: a socat pseudo-terminal pair, the console's
// serial port on one end and a printer simulator on the other, and a context with scripted boxes.
// The protocols' windows run on the port's clock (PortaTempoSimulado), so the tests of 20-second
// silences take no real 20 seconds and no load can stretch or shorten what they measure.

#include "ParPty.h"
#include "Simuladores.h"
#include "device/PortaSerial.h"
#include "support/Fixtures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lumivo::teste {

// The console's port whose far end is a simulator in this process. Its clock is the real one
// plus the time skipped while the link is at rest: the simulator has answered every byte the
// program wrote and the program has read every byte the simulator wrote. Nothing can arrive
// then, so a wait for input or a pause ends at once with its whole length passed on this clock;
// while a byte is on its way the waits are real. A slow answer is never taken for a silence.
class PortaTempoSimulado : public PortaSerial {
public:
    std::function<qint64()> tratadosPeloPar, enviadosPeloPar;

    qint64 agoraMs() const override { return PortaSerial::agoraMs() + m_saltado; }
    bool escrever(const QByteArray& dados) override {
        const bool ok = PortaSerial::escrever(dados);
        if (ok)
            m_escritos += dados.size();
        return ok;
    }
    QByteArray ler() override {
        const QByteArray b = PortaSerial::ler();
        m_lidos += b.size();
        return b;
    }
    // Bytes the clearing throws away count as read; any it drops uncounted keep the link busy,
    // and its waits real, from then on.
    void limparEntrada() override {
        m_lidos += PortaSerial::ler().size();
        PortaSerial::limparEntrada();
    }
    bool aguardarEntrada(int ms) override {
        const qint64 fim = agoraMs() + ms;
        for (;;) {
            if (PortaSerial::aguardarEntrada(0))
                return true;
            const qint64 resta = fim - agoraMs();
            if (resta <= 0)
                return false;
            if (emRepouso()) {
                m_saltado += resta;
                return false;
            }
            if (PortaSerial::aguardarEntrada(static_cast<int>(qMin<qint64>(resta, 5))))
                return true;
        }
    }
    void pausar(int ms) override {
        const qint64 fim = agoraMs() + ms;
        for (qint64 resta = ms; resta > 0; resta = fim - agoraMs()) {
            if (emRepouso()) {
                m_saltado += resta;
                return;
            }
            PortaSerial::pausar(static_cast<int>(qMin<qint64>(resta, 5)));
        }
    }

private:
    bool emRepouso() const {
        // The simulator's sends for the bytes it answered are counted before those bytes are.
        return tratadosPeloPar && tratadosPeloPar() == m_escritos && enviadosPeloPar() == m_lidos;
    }
    qint64 m_saltado = 0, m_escritos = 0, m_lidos = 0;
};

template <class Simulador>
class LigacaoSerial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(par.ok()) << par.erro().toStdString();
        ASSERT_TRUE(memoria.isValid());
        sim = std::make_unique<Simulador>(memoria.path());
        ASSERT_TRUE(sim->conectar(par.ladoSimulador()));
        porta.tratadosPeloPar = [this] { return sim->bytesTratados(); };
        porta.enviadosPeloPar = [this] { return sim->bytesEnviados(); };
        porta.definirDispositivo(par.ladoPrograma());
        ASSERT_TRUE(porta.conectar()) << porta.erro().toStdString();
        amb.ctx.MSComm1 = &porta;
        amb.g.TituloSistema = QStringLiteral("Lumivo");
    }
    void TearDown() override {
        porta.desconectar();
        if (sim)
            sim->desconectar();
    }

    pares::ParPty par;
    QTemporaryDir memoria;
    std::unique_ptr<Simulador> sim;
    PortaTempoSimulado porta;
    AmbienteTeste amb{false};
};

// Milliseconds passed on the port's clock since it was made.
struct Cronometro {
    const LinkSerial& porta;
    qint64 inicio = porta.agoraMs();
    qint64 elapsed() const { return porta.agoraMs() - inicio; }
};

inline QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b += static_cast<char>(x);
    return b;
}

inline std::string hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

} // namespace lumivo::teste
