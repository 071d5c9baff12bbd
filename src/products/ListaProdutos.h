#pragma once
// The product list's logic (frmProdutos), apart from its widgets: the local PRODUTOS read a page
// at a time (ListaPaginada) in description order through a source of its own, never through the
// sale's product list (Form2.BD); the search by code (a key lookup, the code bound as a value)
// and by the beginning of a description; what opening a row hands to the product editor; and the
// printed list, read by a streaming query of its own. The window draws this object and forwards
// its events here; tests drive it directly.

#include "base/ListaPaginada.h"
#include "products/EdicaoProduto.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace lumivo {

struct Contexto;

class ListaProdutos : public ListaDoEditor {
public:
    explicit ListaProdutos(Contexto& ctx);
    ListaProdutos(const ListaProdutos&) = delete;
    ListaProdutos& operator=(const ListaProdutos&) = delete;

    // The grid's columns by position: opening a row reads the cells by these positions.
    enum Coluna { Codigo, Descricao, Abreviacao, IdST, ST, Dep, Preco, Estoque, UN, IAT, IPPT, TipoProduto,
                  CodGenero, TipoST, Colunas };

    // ---- events ----
    void Form_Load();
    // Each time the window becomes active (shown, or the editor closed over it): the rows read
    // again in description order from the first, the count counted again.
    void Form_Activate();
    [[nodiscard]] bool PesquisaProduto(const QString& codigo);
    // "< Pesquisar", Enter in the search boxes: what the window is to open next.
    enum class Abertura { Nenhuma, Linha, Novo };
    Abertura Command1_Click();
    void Command2_Click(); // "&Refresh", F5
    // "&Sair [ESC]": true when the user answered Yes to "Deseja sair ?".
    [[nodiscard]] bool Command3_Click();
    // Enter or a double-click on the grid: fills the editor from the current row (the stock
    // exact, as stored) and returns the opening request "Altera"; false when the list stands on
    // no row.
    [[nodiscard]] bool abreNoEditor(EdicaoProduto& editor);
    // "&Novo" and a code not found: the opening request is the code box's text.
    QString pedidoNovo() const { return txtProduto; }

    // ---- the printed list ----
    // "&Imprimir": "Não existe impressora padrão." without a default printer, else the
    // "Impressão" question; true when the user answered Yes. `impressora` receives the name.
    [[nodiscard]] bool btImprimir_Click(QString& impressora);
    enum class FimImpressao { Completa, Cancelada, Falhou };
    // Prints the list on `dispositivo`: the title in the device's own font, then Courier New 10
    // (rules, heading, a line per product in the list's order, the total). `aposProduto` runs
    // after each product with the progress bar updated (the window lets events run there, which
    // is how "Cancelar" is heard); `aborta` discards the job of a cancelled print before it is
    // closed. Failures show "Erro na Impressora.".
    FimImpressao Imprima(QPagedPaintDevice& dispositivo, const std::function<void()>& aposProduto,
                         const std::function<void()>& aborta);
    // "Cancelar" in the progress frame: "Cancela Impressão ?"; Yes or Cancel stop the print
    // before its next product.
    void btCancelar_Click();
    bool imprimindo() const { return m_imprimindo; }
    QString barra; // the progress label: count x 85 / total bars
    static constexpr int BarrasProgresso = 85;

    // ---- what the window shows ----
    QString legendaGrade() const;
    ListaPaginada& lista() { return m_lista; }
    Contexto& contexto() { return m_ctx; }
    QString txtProduto, txtDescricao;
    // Set when the focus should go to the grid (a product found) or back to the code box.
    bool focoNaGrade = false, focoNoCodigo = false;

    // The current row's cell at a position, as the grid shows it.
    QString celula(int coluna) const;

    // ListaDoEditor: the editor empties the code box when it clears its boxes.
    void limpaCodigoPesquisa() override { txtProduto.clear(); }

    static constexpr int LinhasPorPagina = 20;

private:
    void falhou();
    bool imprimeLinhas(QPainter& p, QPagedPaintDevice& d, const std::function<void()>& aposProduto, int& total);

    Contexto& m_ctx;
    ListaPaginada m_lista{LinhasPorPagina};
    bool m_cancelada = false;
    bool m_imprimindo = false;
};

} // namespace lumivo
