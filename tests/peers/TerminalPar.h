#pragma once
// What the kill-test peers share: a whole context over a data folder, whose boxes go to stderr
// as "CAIXA <text>" so the test sees any box that would have stopped a cashier.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "device/DriverECF.h"

#include <cstdio>

namespace lumivo {

class MensagensErro : public Mensagens {
public:
    Resposta mostrar(const Caixa& c) override {
        std::fprintf(stderr, "CAIXA %s\n", c.texto.toUtf8().constData());
        return respostaPadrao(c);
    }
    std::optional<QString> entrada(const CaixaEntrada&) override { return std::nullopt; }
};

// The server is taken as answering: the peers test the sale and the copy, not the network.
class SondaResponde : public Mod_ICMP::Sonda {
public:
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override { return r.status = Mod_ICMP::IP_SUCCESS; }
    void finalizar() override {}
};

struct TerminalPar {
    explicit TerminalPar(const QString& pasta) : amb(Ambiente::padrao(pasta)) {
        ctx.g = &g;
        ctx.amb = &amb;
        ctx.msg = &msg;
        ctx.relogio = &relogio;
        ctx.status = &status;
        ctx.form2 = &form2;
        ctx.vendaItem = &vendaItem;
        ctx.driverECF = &driver;
    }
    EstadoGlobal g;
    Ambiente amb;
    MensagensErro msg;
    Relogio relogio;
    LinhaStatusMemoria status;
    CursoresForm2 form2;
    CursoresVendaItem vendaItem;
    DriverECF driver;
    Contexto ctx;
};

} // namespace lumivo
