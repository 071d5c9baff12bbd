#pragma once
// What the kill-test peers share: a whole context over a data folder, whose boxes go to stderr
// as "CAIXA <text>" so the test sees any box that would have stopped a cashier.

#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "ecf/DriverECF.h"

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
