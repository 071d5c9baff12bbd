#pragma once
// The product editor's logic (frmProdutoEdit), apart from its widgets: the mode ("Novo" or
// "Altera"), the defaults of a new product, the nineteen checks, the write of the boxes into the
// local PRODUTOS through the product repository (the list reads the same rows), and the filling of
// the boxes from a registered product. The window mirrors these texts and forwards its events.
//
// The stock is kept exactly: a product read has its three-decimal stock, which a save writes back
// untouched; only the stock maintenance sets a new one (defineEstoque), so saving a product never
// rounds its stock to the two decimals the label shows.

#include "base/Dinheiro.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace lumivo {

struct Contexto;

// What the editor reaches of the product list (frmProdutos): the list's code box, emptied when
// the editor clears its boxes.
class ListaDoEditor {
public:
    virtual ~ListaDoEditor() = default;
    virtual void limpaCodigoPesquisa() = 0;
};

class EdicaoProduto {
public:
    explicit EdicaoProduto(Contexto& ctx, ListaDoEditor* lista = nullptr);

    // ---- routines ----
    void DefineAcao(const QString& acao);
    // The opening request: a code (possibly empty) for a new product, or "Altera" once the list
    // has filled the boxes of its current row (preencheDe).
    void Form_Activate(const QString& tag);
    void LimpaTela();
    [[nodiscard]] bool ValidaDados();
    [[nodiscard]] bool GravaProduto();
    void cmdOK_Click();
    // "&Limpar", Esc: true when the window is to close.
    [[nodiscard]] bool cmdLimpar_Click();
    // Leaving the description box: an empty abbreviation takes its first 30 characters.
    void txtDescricao_LostFocus();
    // Leaving the purchase-unit box: an empty one takes the focus back with its message; a unit
    // not in Tb_UN gets its message and the answer that the unit registration is to open.
    enum class UnidadeCompra { Cadastrada, Vazia, NaoCadastrada };
    UnidadeCompra Txt_UN_Entrada_LostFocus();
    // "&Excluir", as the window holds it: "Deseja Excluir Produto ?" and, on Yes, the product of
    // the code box deleted and the boxes cleared. No mode enables the button, so the window never
    // deletes a product.
    void cmdExcluir_Click();
    // "&Estoque Inicial": checks the boxes and hands the code, abbreviation and stock over to the
    // stock maintenance; false when a check refused.
    [[nodiscard]] bool cmdEstoque_Click();

    // The boxes from a registered product's row (as Produtos::LeProduto gives it), mode "Altera".
    void preencheDe(const QVariantMap& produto);
    // The new stock the stock maintenance computed, exact; the label shows it with two decimals.
    void defineEstoque(const Decimal& estoque);
    // The stock the product holds now, exact (0 for a new product).
    Decimal estoque() const { return m_estoque; }

    Contexto& contexto() { return m_ctx; }

    // ---- boxes, lists and state as the window shows them ----
    QString LbAcao = QStringLiteral("Novo");
    QString txtCodigo, txtDescricao, Txt_NCM, Txt_CST, Text1, Txt_UN_Entrada, Txt_QD_Embalagem;
    QString Combo4, Combo2, Combo3; // item type, production, kind of tax
    QString Txt_Codigo_IPI, Txt_Codigo_TIPE, Txt_Codigo_Genero, Txt_Codigo_Fornecedor;
    QString txtAbreviacao, TxtUN, txtST, txtDEP, Combo1; // Combo1: rounding
    QString Txt_VL_UltimaCompra, txtUnitario, Txt_Estoque_Ideal;
    QString Txt_Ret_Est; // the stock label
    bool txtCodigoHabilitado = true, cmdExcluirHabilitado = false, cmdEstoqueHabilitado = true;
    // The control that is to take the focus (objectName), or empty.
    QString foco;
    // The new-product activation sends one Tab after setting the focus on the supplier's code.
    bool tabPendente = false;

private:
    void mensagem(const QString& texto);
    bool haFornecedores();
    void completaFiscais(QVariantMap& c, const std::optional<QVariantMap>& atual) const;
    bool recusa(const QString& texto, const char* controle);

    Contexto& m_ctx;
    ListaDoEditor* m_lista;
    Decimal m_estoque;
};

// An amount box's text as the editor stores it: every "." removed, the "," read as the decimal
// point ("1.234,56" -> 1234.56, "0.00000" -> 0). Nothing when that is no number.
std::optional<Decimal> numeroDaCaixa(const QString& texto);

} // namespace lumivo
