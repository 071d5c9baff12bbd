#pragma once
// The period of the payment-means report (Frm_Periodo's routines): the two typed dates are
// checked, the printer's totals per payment form of the day are recorded when it shows gross
// sales (Bematech and Daruma), then the report of the period runs.

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;

class Frm_PeriodoLogica {
public:
    explicit Frm_PeriodoLogica(Contexto& ctx) : m_ctx(ctx) {}

    // "&OK": false after a refusal (the window then empties both boxes); true when the report
    // ran and the dialog is to close. Does nothing (false) while TipoRelatorioFiscal is 1.
    bool Command1_Click(const QString& inicial, const QString& final_);
    bool valida_dados(const QString& inicial, const QString& final_);
    // "&Sair": asks "Deseja sair ?"; true for Yes.
    bool Command6_Click();
    // The date boxes' key filter: digits and backspace pass.
    static bool SoNumeros(QChar tecla);
    // "ddmmaaaa" as the date of those digits; nothing when it is no calendar date.
    static QDate dataDigitada(const QString& digitos);

    // The period handed to the report.
    QDate DataInicial, DataFinal;
    // The window's wait banner: on (true) and off; the logic puts it off on every way out.
    std::function<void(bool)> aguarde;

private:
    // Whether the day's gross sales call for recording the totals; nothing when unreadable.
    std::optional<bool> temVendaBruta();

    Contexto& m_ctx;
};

} // namespace lumivo
