#pragma once
// The purchase item window (Frm_Entrada_Produto) without its widgets: a product found by the
// shop's or the supplier's code (a chooser when several match, or the product search), the item
// prefilled from the product's last purchase, its ICMS, ICMS-ST and IPI computed from the item
// total with the tax cuts, and "Confirma &Item" storing the item under the invoice in hand with
// the product's stock, price, cost and purchase data, all of it or nothing.
//
// The chosen product is handed over by its code: the lookup, the chooser and the product search
// give a code, and the save reads that product again in the purchase window's database. A code
// typed over after the lookup is not the product found: the save asks for a lookup again. The
// lookup reads the server's PRODUTOS in network mode (the invoice window pinged it), the program
// folder's stand-alone. Amounts are exact decimals read from the boxes' Brazilian text.

#include "base/Cursor.h"
#include "base/Dinheiro.h"
#include "products/PesquisaProdutos.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace lumivo {

struct Contexto;
class NotaEntrada;

class ItemEntrada : public JanelaItemPesquisa {
public:
    ItemEntrada(Contexto& ctx, NotaEntrada& nota);
    ItemEntrada(const ItemEntrada&) = delete;
    ItemEntrada& operator=(const ItemEntrada&) = delete;

    QString legenda() const { return QStringLiteral(" Produtos (Itens)"); }
    Contexto& contexto() const { return m_ctx; }

    enum class Controle { Nenhum, Codigo, CodFornecedor, NCM, QdEmbalagem, Qd, ValorUnit, ValorTotal, NVenda, ICMS, CFOP, CST };

    // ---- the boxes ----
    QString codigo;        // Txt_Cod_Vestrak: digits
    QString descricao;     // Lbl_Descricao
    QString preco;         // Lbl_Preco
    QString estoque;       // Lbl_Estoque
    QString codFornecedor; // Txt_Cod_Fornecedor
    QString ncm;           // Txt_NCM
    QString qdEmbalagem;   // Txt_QD_Embalagem, 4 decimals
    QString cst;           // Txt_CST
    QString cfop;          // Txt_CFOP
    QString un;            // Txt_UN
    QString qd;            // Txt_Qd, 4 decimals
    QString valorUnit;     // Txt_Val_Unit, 6 decimals
    QString valorTotal;    // Txt_Val_Total
    QString nVenda;        // Txt_NVenda
    QString bcICMS;        // Txt_BC_ICMS
    QString icms;          // Txt_ICMS (%)
    QString vlICMS;        // Txt_VL_ICMS
    QString vlIPI;         // Txt_VL_IPI
    QString ipi;           // Txt_IPI (%)
    QString bcST;          // Txt_BC_ICMS_ST
    QString icmsST;        // Txt_ICMS_ST (%)
    QString vlST;          // Txt_VL_ICMS_ST
    QString vlDesconto;    // Txt_VL_Desconto
    QString stDesconto;    // Txt_ST_Desconto (%)

    // The unit value's caption and the sale-price box, by the invoice type.
    QString rotuloValorUnit() const { return m_saida ? QStringLiteral("Valor Venda") : QStringLiteral("Valor Compra"); }
    bool precoVisivel() const { return !m_saida; }
    bool consultarHabilitado = true; // "&Consultar Produto"
    Controle foco = Controle::Nenhum;

    // ---- window state ----
    // The product the last lookup (or the chooser) found, and the code box's text it was found
    // for: the item is saved on that product only while the box still holds that text.
    std::optional<qint64> produto;
    QString codigoConsultado;
    Decimal QdEmbalagem;
    QString CodFornProduto;
    Decimal EstoqueAnterior;
    Decimal IndiceBC, AliquotaICMS, IndiceIPI, IndiceBCST, AliquotaICMSST;

    // The matches of a lookup with several: code and description, in description order.
    QList<QPair<qint64, QString>> correspondencias;

    // ---- procedures ----
    void FormataCampos();
    void Limpa_Dados();
    enum class Busca { Falhou, Achou, Varios };
    // "&OK": the lookup. Varios leaves the matches for the chooser, which ends in escolheProduto.
    Busca Cmd_Confirma_Prod_Click();
    // Enter in the code box.
    Busca Txt_Cod_Vestrak_Enter();
    // The chooser's "&Confirma" (the selected row) or "&Fechar" (the row moved to).
    void escolheProduto(qint64 codigo);
    // "&Consultar Produto": the search opens with origin 2.
    void Cmd_Consultar_Prod_Click();
    // The search's hand-back: the code into the code box; the window then runs the lookup.
    void codigoEscolhido(const QString& codigo) override;

    void Txt_Qd_LostFocus();
    void Txt_Val_Unit_LostFocus();
    void Txt_Val_Total_LostFocus();
    void Txt_BC_ICMS_LostFocus();
    void Txt_BC_ICMS_ST_LostFocus();
    void Txt_VL_ICMS_GotFocus();
    void Txt_VL_ICMS_ST_GotFocus();
    void Calcula_BC();

    bool ValidaDados();
    // "Confirma &Item": the checks, then the item row and the product update in one transaction.
    // True when the item was stored (the window is then cleared for the next item).
    bool Cmd_Confirma_Venda_Click();

    // v cut to d decimals: v x 10^d rounded to one decimal (ties to even), then the floor.
    static Decimal Truncar(const Decimal& v, int d);
    // The calculator fill of an amount box with `casas` decimals (see NotaEntrada::teclaValor).
    static QString teclaValor(const QString& texto, bool selecionado, QChar tecla, int casas);
    // The decimals of each amount box.
    static constexpr int CasasQd = 4, CasasValorUnit = 6, CasasEmbalagem = 4, CasasValor = 2;
    static constexpr int MaxDigitosCodigo = 18;

private:
    bool GRAVA_DADOS();
    void preenche(const QVariantMap& p);
    Decimal numero(const QString& caixa) const;
    void mensagemItem(const QString& texto, Controle c);
    // The products the lookup reads: the server's in network mode, the program folder's
    // stand-alone. The cursor keeps its statements prepared from one lookup to the next.
    Cursor& produtosConsulta();

    Contexto& m_ctx;
    NotaEntrada& m_nota;
    bool m_saida = false;
    Cursor m_produtos{QStringLiteral("Ado_ProdutoItem")};
};

} // namespace lumivo
