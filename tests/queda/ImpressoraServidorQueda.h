#pragma once
// A Bematech library printer on a terminal whose server is the second test server, which a test
// may stop and start again (para, volta): the sale's cursors on the local file, the device's
// model and serial set, and the Movimento por ECF run after each Z taken back at the end. Skips
// when scripts/test.sh did not start that server.

#include "base/ConectaBancos.h"
#include "device/ImpressoraBiblioteca.h"
#include "salerecord/ReplicacaoTeste.h"

namespace lumivo::teste {

class ImpressoraServidorQueda : public ImpressoraBiblioteca, protected ServidorQuedaTeste {
protected:
    ImpressoraServidorQueda() : ImpressoraBiblioteca(true) {}
    void SetUp() override {
        const auto base = servidorQuedaDeTeste();
        if (!base)
            GTEST_SKIP() << "Segundo servidor de teste não configurado (LUMIVO_PG2_PORT): rode scripts/test.sh.";
        ImpressoraBiblioteca::SetUp();
        servidor.emplace(true, base);
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        apontaCursoresVenda(a);
        a.form2.BD_Est.apontar(a.pasta.local());
        a.g.ServidorBD = servidor->config();
        a.g.ModeloECF = QStringLiteral("MP-4000 TH FI");
        a.g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    }
    void TearDown() override {
        PAF::definirGeradorMovimentoECF({});
        if (parado)
            volta();
        servidor.reset();
    }
    // Whether the shared set-up went through: the test's own set-up goes on only then.
    bool preparado() const { return !IsSkipped() && !HasFatalFailure(); }

    int movimentos = 0;
};

} // namespace lumivo::teste
