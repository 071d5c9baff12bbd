#pragma once
// Routines of the NFC-e, the sale front end and the server copy that the receipt close and the
// cancellations call by name. padrao() binds the program's own; tests script them.

#include "base/Dinheiro.h"
#include "base/ResultadoOperacao.h"
#include "nfce/EmissaoNFCe.h"

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

struct RotinasVenda {
    std::function<ResultadoOperacao(Contexto&, Dinheiro)> Calcula_Impostos;
    std::function<Funcoes_NFCe::EmissaoNFCe(Contexto&, qint16&)> Emite_NFCe;
    std::function<void(Contexto&)> AcumulaFinalizadoras;
    std::function<void(Contexto&)> ImprimeCupomAdicional;
    std::function<void(Contexto&)> Sincroniza_Rede;
    std::function<ResultadoOperacao(Contexto&)> Cancela_Venda_NFCe;

    static RotinasVenda padrao();
};

namespace Comandos_Impressora {

QString FechaCupom(Contexto& ctx, bool flag, const RotinasVenda& rotinas);
QString CancelaCupomAtual(Contexto& ctx, const RotinasVenda& rotinas);
QString CancelaUltimoCupom(Contexto& ctx, const RotinasVenda& rotinas);

} // namespace Comandos_Impressora
} // namespace lumivo
