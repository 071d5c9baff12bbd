#pragma once
// The Sintegra dialog's logic (Frm_Sintegra is its window): month and year boxes, the record
// check boxes, and the run that writes the month's file (ArquivoSintegra.h). The window reads its
// boxes into the public fields, calls the handlers and reflects what they leave.
//
// Each run takes its options from the boxes as they stand: nothing a run did (a type 74 run, a
// 60I or 54 request) changes what the next run writes.
//
// The run reads its own connections (LeituraPeriodo.h). In network mode the load points the
// console's general cursor Form2.BD at the data folder, as the system does; the dialog's unload
// points it back where it was.

#include "sintegra/ArquivoSintegra.h"

#include <QString>
#include <functional>
#include <optional>

namespace lumivo {

struct Contexto;

class ModuloSintegra {
public:
    explicit ModuloSintegra(Contexto& ctx);
    ~ModuloSintegra();
    ModuloSintegra(const ModuloSintegra&) = delete;
    ModuloSintegra& operator=(const ModuloSintegra&) = delete;

    // Text1 the month (MM), Text2 the year (AAAA).
    QString Text1, Text2;
    // The hidden period boxes, "dd/mm/yyyy", set by a run that passed the check.
    QString Msk_Dt_Inicial, Msk_Dt_Final;
    // The boxes a user can change: Check10 "Tipo 54", Check6 "60 I", Check11 "Tipo 61",
    // Check1 "Tipo 74". Check9 (50), Check3 (60M), Check4 (60A), Check5 (60D) and Check7 (60 R)
    // stand checked and disabled, Check8 (75) unchecked and disabled: they show what a run
    // always or never writes.
    bool Check10 = false, Check6 = false, Check11 = false, Check1 = false;
    static constexpr bool Check7 = true;
    QString Lbl_Msg_Sintegra;

    // Points Form2.BD at the data folder in network mode (unless a queued cancellation ran).
    void Form_Load();
    // Puts Form2.BD back; the window's close and the destructor call it, once.
    void Form_Unload();
    // Month: empty gives the current month, digits are zero-filled to two.
    void Text1_LostFocus();
    // Year: empty gives the current year.
    void Text2_LostFocus();
    // "&Gerar".
    void cmdGerarRelSintegra_Click();
    // "&Sair".
    void Sair_Click();

    // The options the boxes give now.
    Sintegra::OpcoesSintegra opcoes() const;

    // The window's hooks: reflect the fields, focus the month box, close.
    std::function<void()> aoMudar;
    std::function<void()> focaMes;
    std::function<void()> fechar;
    // The record writers of a run (tests put a failing one in).
    std::function<std::vector<std::unique_ptr<Sintegra::RegistrosSintegra>>()> escritores =
        &Sintegra::escritoresSintegra;

    // The last run, for tests and the closing note.
    std::optional<Sintegra::ResultadoSintegra> ultimoResultado;
    Sintegra::OpcoesSintegra ultimasOpcoes;

private:
    void mudou() {
        if (aoMudar)
            aoMudar();
    }
    void mensagem(const QString& texto) {
        Lbl_Msg_Sintegra = texto;
        mudou();
    }
    // The period of the boxes; nothing after "Período Invalido".
    std::optional<Sintegra::PeriodoSintegra> periodo();

    Contexto& m_ctx;
    std::optional<FonteDados> m_bdAntes; // where Form2.BD pointed before the load moved it
};

} // namespace lumivo
