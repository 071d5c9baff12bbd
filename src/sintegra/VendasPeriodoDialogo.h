#pragma once
// The routines of the period-sales dialog Frm_VendaPeriodo ("Vendas no Período"), apart from its
// widgets: the dates' own check, the staging of the period's products, the writer of the chosen
// layout, and the way out.
//
// "&Convênio 57/95" is the layout chosen when the dialog opens, so "&OK" always ends in a file
// or a message. The "&Ato COTEP/ICMS 09/08" writer comes from a higher folder
// (definirVendasPeriodoAtoCotepe); until one is registered that option says so and writes
// nothing.

#include "sintegra/VendasPeriodo.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;

class Frm_VendaPeriodoLogica {
public:
    enum class Layout { Convenio57_95, AtoCotepe09_08 };

    // Steps of other subsystems; tests put their own in. Empty members run the real ones.
    struct Etapas {
        // Stages the period's products; false when it refused (it has shown why). Unset, the real
        // staging runs and hands the sources it read to the writer; a step put in its place
        // leaves the writer to choose its own.
        std::function<bool(Contexto&, const QDate&, const QDate&)> Prepara_Tb_75;
        PAF::EtapasVendasPeriodo vendas; // the Convênio writer's steps (ping, connect step, Limpa_Tb_75)
        std::function<void(Contexto&)> ConectaBancos; // "&Sair"'s reconnection
    };

    explicit Frm_VendaPeriodoLogica(Contexto& ctx, Etapas etapas = {});

    Layout layout = Layout::Convenio57_95;

    // "ddmmaaaa" as a date; nothing for fewer than 8 characters or no calendar date.
    static std::optional<QDate> dataDigitada(const QString& texto);
    // Digits and Backspace ('\b') pass; every other character is dropped.
    static bool SoNumeros(QChar c);

    // Checks the two boxes, stages Tb_75 and runs the chosen writer. False when the dates were
    // refused (the message shown): the window then empties both boxes and focuses the first.
    bool valida_dados(const QString& text2, const QString& text3);

    // "&Sair": asks "Deseja sair ?"; Yes reconnects the cursors and answers true (unload).
    // ECFInicializado goes to 0 either way.
    bool Sair();

    // The last file the Convênio writer reported (tests and the window's status).
    const PAF::ResultadoVendasPeriodo& ultimoResultado() const { return m_ultimo; }

private:
    Contexto& m_ctx;
    Etapas m_etapas;
    PAF::ResultadoVendasPeriodo m_ultimo;
};

} // namespace lumivo
