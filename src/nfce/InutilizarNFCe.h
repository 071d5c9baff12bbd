#pragma once
// The logic of Frm_Inutilizar_NFCe: a range of this series' note numbers voided at the
// authority with the typed justification, the protocol shown after a success. It writes nothing
// into the local tables.

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

class InutilizarNFCe {
public:
    explicit InutilizarNFCe(Contexto& ctx);

    // Load: year, model and series; the range of the shared state emptied; the justification;
    // the boxes hold the lowest number of this series listed for voiding, if any.
    void Form_Load();
    // "&Inutilizar": checks the boxes, voids the range, shows "OK" or "Erro!". A range holding
    // the number of a contingency note not yet sent or of a key without a final answer is
    // refused, as is one that could not be checked. A click while one runs does nothing.
    void Cmd_Inutilizar_Click();
    // The message label: `texto` shown and painted at once; AguardeOff empties it.
    void AguardeOn(const QString& texto);
    void AguardeOff();
    // The number boxes' key filter: digits and Backspace.
    static bool Somente_Numeros(QChar tecla);

    QString Lbl_Ano, Lbl_Modelo, Lbl_Serie;
    QString Txt_Inicial, Txt_Final, Txt_Justificativa, Txt_Protocolo;
    QString Lbl_Mensagem;

    // The window: reflect the texts, let the label be painted, copy the boxes in.
    std::function<void()> aoMudar;
    std::function<void()> pintar;
    std::function<void()> leCaixas;

private:
    void mudou();
    Contexto& m_ctx;
    bool m_ocupada = false;
};

} // namespace lumivo
