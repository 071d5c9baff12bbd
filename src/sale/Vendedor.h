#pragma once
// The salesperson dialog Frm_Vendedor (" Seleciona Vendedor"): the shop's salespeople read from
// the server's staff table, the first one preselected; "OK" settles the receipt's salesperson,
// "Fechar" leaves without one. The window is a shell over this object.

#include "base/Cursor.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lumivo {

struct Contexto;

class Vendedor {
public:
    explicit Vendedor(Contexto& ctx);

    // The list Combo_Vendedor and its text.
    QStringList Combo_Vendedor;
    QString texto;
    Cursor Ado_Vendedor{QStringLiteral("Frm_Vendedor.Ado_Vendedor")};

    // False when the server did not answer: the box was shown and the dialog closes unseen.
    bool Form_Load();
    // Typing into the list is refused: a salesperson is picked from it.
    static bool Combo_Vendedor_KeyPress(QChar) { return false; }
    void Cmd_Confirma_Click(const QString& escolhido);
    void Cmd_Sair_Click();

    // The ping of the server; tests put their own in.
    std::function<void(Contexto&)> VerificaServidor;
    std::function<void()> fechar;
    bool fechado() const { return m_fechado; }

private:
    void fecha();

    Contexto& m_ctx;
    bool m_fechado = false;
};

} // namespace lumivo
