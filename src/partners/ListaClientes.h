#pragma once
// The customer list's logic (frmClientes), apart from its widgets: the local CLIENTES in code
// order, read a page at a time (ListaPaginada) through a source of its own, never through the
// sale's product list; the search by code (a key lookup, the code bound as a value) and by the
// beginning of a name, and what opening a row hands to the customer editor. The window draws
// this object and forwards its events here; tests drive it directly.

#include "base/ListaPaginada.h"

#include <QString>

namespace lumivo {

struct Contexto;
class EdicaoCliente;

class ListaClientes {
public:
    explicit ListaClientes(Contexto& ctx);
    ListaClientes(const ListaClientes&) = delete;
    ListaClientes& operator=(const ListaClientes&) = delete;

    QString legendaGrade() const { return QStringLiteral("Clientes Cadastrados"); }

    // The grid's columns by position: opening a row reads the cells by these positions.
    enum Coluna { Codigo, CPF, Matricula, DP, Nome, Endereco, Bairro, Cidade, UF, Telefone, Limite, Status, TipoCli,
                  Colunas };

    // ---- events ----
    void Form_Load();
    void Command1_Click(); // "< Pesquisar", Enter in the search boxes
    bool PesquisaCliente(const QString& codigo);
    void Command2_Click(); // "&Refresh"
    // "&Fechar [ESC]": true when the user answered Yes to "Deseja sair ?".
    bool Command3_Click();
    // Enter or a double-click on the grid: fills the editor from the current row and marks it
    // "Altera"; false when the list stands on no row (nothing to open).
    bool abreNoEditor(EdicaoCliente& editor);

    // ---- what the window shows ----
    ListaPaginada& lista() { return m_lista; }
    Contexto& contexto() { return m_ctx; }
    QString txtCodigo, txtNome;
    // Set when the focus should go to the grid (a customer found) or back to the code box.
    bool focoNaGrade = false, focoNoCodigo = false;

    // The current row's cell at a position, as text.
    QString celula(int coluna) const;

    static constexpr int LinhasPorPagina = 20;

private:
    void falhou();

    Contexto& m_ctx;
    ListaPaginada m_lista{LinhasPorPagina};
};

} // namespace lumivo
