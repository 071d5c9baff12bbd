#pragma once
// The stock maintenance's logic (Frm_Manutencao): the initial stock of a new product or a manual
// movement of a registered one, applied when the movement box is left and undone when it is
// entered again, stored through the product editor. The stock is exact: it starts from the
// editor's three-decimal stock, not from the two decimals the labels show.

#include "base/Dinheiro.h"

#include <QString>

namespace lumivo {

struct Contexto;
class EdicaoProduto;

class ManutencaoEstoque {
public:
    ManutencaoEstoque(Contexto& ctx, EdicaoProduto& editor);

    void MostraProduto();
    void Text1_GotFocus();
    void Text1_LostFocus();
    void Cmd_Confirma_Click();
    // "Sai&r": closes without storing; the editor stays open with what was typed.
    void Cmd_Sair_Click() { fechada = true; }

    QString Ret_Cod, Ret_Desc, Ret_Atual, Ret_Estoque;
    QString Text1; // the movement box
    bool Opt_Entrada = false, Opt_Saida = false;
    QString foco;
    bool fechada = false;
    // Closed after the product was stored (the editor then closes too).
    bool gravou = false;

private:
    Contexto& m_ctx;
    EdicaoProduto& m_editor;
    Decimal m_atual;
};

} // namespace lumivo
