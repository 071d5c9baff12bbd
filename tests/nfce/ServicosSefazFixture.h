#pragma once
// A terminal whose NFC-e component is loaded from the configuration the program writes and talks
// to the tax-authority simulator: certificate, server lists and time limits in milliseconds.

#include "base/Arq_INI.h"
#include "nfce/ComponenteNFCe.h"
#include "base/Grava_Config_NFCe.h"
#include "nfce/ServicosSefaz.h"
#include "support/SimuladorSefaz.h"
#include "support/Fixtures.h"

#include <QFileInfo>

namespace lumivo::teste {

class ServicosSefazTeste : public ::testing::Test {
protected:
    AmbienteTeste t;
    SimuladorSefaz sim;

    void SetUp() override {
        ASSERT_TRUE(sim.ok()) << sim.erro().toStdString();
        sim.escreveServidores(t.amb.pastaPrograma);
        t.g.TituloSistema = QStringLiteral("Lumivo");
        t.g.EmitenteUF = QStringLiteral("SP");
        t.g.EmitenteCNPJ = QStringLiteral("00000000000191");
        t.g.CertificadoTipo = QStringLiteral("0");
        t.g.CertificadoNome = sim.certificadoCliente();
        t.g.CertificadoPinCode = SimuladorSefaz::pinCliente();
        t.g.AmbienteNFCe = 2;
        t.g.SerieNFCe = QStringLiteral("1");
        Funcoes_NFCe::Grava_Config_NFCe(t.ctx);
        Arq_INI::gravar(t.g.CaminhoNfceConfig, "NFCE", "IntervaloReciboMs", "10");
        limiteDaChamada(4000);
    }
    // The authority's time limit as the terminal sets it, taken by the component at its load.
    void limiteDaChamada(int ms) {
        Arq_INI::gravar(t.g.CaminhoNfceConfig, "NFCE", "TempoLimiteMs", QString::number(ms));
        Funcoes_NFCe::Carrega_Config_Componente(t.ctx);
    }
    spdNFe& comp() { return *t.g.ComponenteNFCe; }
    QString ultimoPedido() const {
        const QStringList a = sim.arquivosPedidos();
        return a.isEmpty() ? QString() : QFileInfo(a.last()).fileName();
    }
};

} // namespace lumivo::teste
