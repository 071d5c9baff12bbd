#pragma once
// The logic of the model-2 invoice window (Frm_NF2, " Nota Fiscal Modelo 2 # Venda Consumidor
// Final #") and of its item window (Frm_NF2_Prod, " NF Modelo 2 # Produtos #"), on the server's
// Tb_NF2, Tb_NF2XItem, Tb_61 and PRODUTOS. Recording, cancelling, deleting an invoice or an item and
// adding an item are one server transaction each, with the stock and the day totals
// (ManutencaoTb61); a refusal or a server lost midway undoes the whole step, says so and leaves the
// window as it was. The windows draw these objects and forward their events here.

#include "base/Dinheiro.h"
#include "products/PesquisaProdutos.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace lumivo {

struct Contexto;
class ItemNotaModelo2;
struct ErroBanco;

// One stored item of the invoice on screen.
struct ItemNF2Tela {
    qint64 id = 0;
    qint64 codigo = 0;
    QString descricao;
    qint64 qdMilesimos = 0;
    Dinheiro unitario, total;
    Decimal st;
    int status = 0;
};

class NotaModelo2 {
public:
    static constexpr const char* MascaraVazia = "__/__/____";
    // The 27 states in the order the list offers them.
    static const QStringList& ListaUF();

    explicit NotaModelo2(Contexto& ctx);

    // Network mode with the server answering, else "PDV sem comunicação com o Banco de Dados!" and
    // false: the window closes unused. Points Form2.BD at the server.
    [[nodiscard]] bool Form_Load();

    // The boxes as the window shows them.
    QString Txt_NF, Msk_Data = QString::fromLatin1(MascaraVazia), Txt_Nome, Txt_Doc, Txt_Endereco, Txt_Cidade, Cmb_UF;
    QString Label1 = QStringLiteral("0,00"), Txt_Desc = QStringLiteral("0,00"), Txt_Total = QStringLiteral("0,00");
    QString Label6 = QStringLiteral("NORMAL");
    bool Cmd_Grava_NF_Habilitado = true, Cmd_Produto_Habilitado = false, Cmd_Excluir_Produtos_Habilitado = false,
         Cmd_Finalizar_Habilitado = false, Cmd_Excluir_NF_Habilitado = false, Cmd_Cancelar_Habilitado = false;
    std::vector<ItemNF2Tela> itens; // the grid (BD3)
    int itemAtual = -1;
    QString foco;

    qint64 NumeroNF2 = 0;
    int NF2Existente = 0;

    // Who shows the item window; the window layer sets it.
    std::function<void(ItemNotaModelo2&)> mostraItens;

    void Cmd_Grava_NF_Click(); // "&Validar "
    [[nodiscard]] bool ValidaNF();
    void Grava_NF();
    void MostraNF();
    void Cmd_Produto_Click();           // "&Incluir Produto"
    void Cmd_Excluir_Produtos_Click();  // "&Excluir Produto"
    void Cmd_Finalizar_Click();         // "&Gravar NF"
    void Cmd_Cancelar_Click();          // "&Cancelar NF"
    void Cmd_Excluir_NF_Click();        // "&Excluir NF"
    void Cmd_Fechar_Click();            // "&Sair" and the title-bar box
    void Limpa_Pedido();

    void Msk_Data_LostFocus();
    // A key in the discount box, calculator-like; `selecionada`: its whole text was selected.
    void Txt_Desc_Tecla(QChar tecla, bool selecionada);
    // Leaving the discount or the invoice value box: value = products total - discount.
    void Txt_Desc_LostFocus();
    void Txt_Total_LostFocus() { Txt_Desc_LostFocus(); }

    // The items read again from the server and the products total shown.
    void lerItens();
    QSqlDatabase banco() const;
    Contexto& contexto() { return m_ctx; }
    // The header's stored date, for the items.
    QDate dataNota() const { return m_data; }

private:
    bool falhaBanco(const ErroBanco& e, const QString& rotina);
    void mostraTotais(Dinheiro produtos);
    Dinheiro desconto() const;

    Contexto& m_ctx;
    QDate m_data;
};

class ItemNotaModelo2 : public JanelaItemPesquisa {
public:
    ItemNotaModelo2(Contexto& ctx, NotaModelo2& nota);

    void Form_Load();

    QString Txt_Cod_Vestrak, Lbl_Descricao, Lbl_Preco, Lbl_Estoque;
    QString Txt_Val_Unit, Txt_Qd, Txt_Val_Total, Txt_Icms;
    bool Cmd_Consultar_Prod_Habilitado = true;
    QString foco;
    int ContadorItemNF2 = 0;

    // Who shows the product search (origin 4); the window layer sets it.
    std::function<void(PesquisaProdutos&)> mostraPesquisa;

    // The code box edited: the product looked up before no longer stands for it.
    void Txt_Cod_Vestrak_Change(const QString& texto);
    void Cmd_Confirma_Prod_Click();  // "&OK"
    void Cmd_Consultar_Prod_Click(); // "&Consultar Produto"
    void codigoEscolhido(const QString& codigo) override;
    void Txt_Qd_Tecla(QChar tecla, bool selecionada);
    void Txt_Qd_LostFocus();
    [[nodiscard]] bool ValidaDados();
    void Cmd_Confirma_Venda_Click(); // "Confirma &Item"
    [[nodiscard]] bool GRAVA_DADOS();
    void Limpa_Dados();

    // The rate of a product's tax code from the rate settings: "03,00" style, and the item's Tp_ST;
    // nothing when the code has no ICMS rate programmed.
    struct Taxa {
        Decimal st;
        QString tela;
        QString tpSt;
    };
    static std::optional<Taxa> TaxaDoCodigo(const Contexto& ctx, const QString& codigoST);

private:
    struct Produto {
        qint64 codigo = 0;
        QString descricao, un, st;
        Dinheiro preco;
        std::optional<Taxa> taxa;
    };

    Contexto& m_ctx;
    NotaModelo2& m_nota;
    std::optional<Produto> m_produto;
};

} // namespace lumivo
