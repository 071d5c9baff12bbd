#pragma once
// The movement-by-ECF dialog's logic (Frm_Dt_MovECF is its window): a till number and a period
// typed as ddmmaaaa, checked in the system's order, then the Movimento por ECF file of that
// till's printer written and signed. The window reads its boxes into the public texts, calls the
// handlers and reflects what they leave.
//
// The run queries its own connections (LeituraPeriodo.h) and never repoints the shared cursors
// nor touches the shared state (serial, national code): nothing has to be put back afterwards,
// on any way out.

#include "fiscalmenu/MovimentoECF.h"

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

class Dt_MovECF {
public:
    explicit Dt_MovECF(Contexto& ctx);

    // The boxes: Text2 start date, Text3 end date (ddmmaaaa), Text1 the till number.
    QString Text1, Text2, Text3;
    bool aguardando = false; // the wait box shown, the inputs disabled
    bool fechado = false;

    // OK: checks and runs; refused input empties both dates (the window then focuses Text2).
    void Command1_Click();
    // Leave: "Deseja sair ?"; true when the dialog closes.
    bool Command6_Click();
    // The till number zero-filled to four digits; an empty box stays empty.
    void Text1_LostFocus();
    // Digits and backspace only.
    static bool SoNumeros(QChar c);

    // False when an input message was shown; true otherwise, whatever the run then did.
    bool valida_dados();

    // The window's hooks: reflect the texts and state, focus the start date, close.
    std::function<void()> aoMudar;
    std::function<void()> focaDataInicial;
    std::function<void()> fechar;

    // The last run, for tests and the closing note.
    PAF::ExecucaoMovimento ultimaExecucao;

private:
    void AguardeOn();
    void AguardeOff();
    void mudou() {
        if (aoMudar)
            aoMudar();
    }
    Contexto& m_ctx;
};

} // namespace lumivo
