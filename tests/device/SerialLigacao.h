#pragma once
// A real serial link for the printer protocol tests: a socat pseudo-terminal pair, the console's
// serial port on one end and a printer simulator on the other, and a context with scripted boxes.

#include "ParPty.h"
#include "Simuladores.h"
#include "device/PortaSerial.h"
#include "support/Fixtures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace lumivo::teste {

template <class Simulador>
class LigacaoSerial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(par.ok()) << par.erro().toStdString();
        ASSERT_TRUE(memoria.isValid());
        sim = std::make_unique<Simulador>(memoria.path());
        ASSERT_TRUE(sim->conectar(par.ladoSimulador()));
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
    PortaSerial porta;
    AmbienteTeste amb{false};
};

inline QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b += static_cast<char>(x);
    return b;
}

inline std::string hex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

} // namespace lumivo::teste
