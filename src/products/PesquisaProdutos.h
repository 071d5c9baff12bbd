#pragma once
// The product search's logic (frmMostraProdutos), apart from its widgets: the list in pages of
// one indexed query ordered by description and code (ListaPaginada), never read whole and never
// through the sale's product list (Form2.BD) or Form2.BD_Prod; the search by code (a key lookup)
// or by description (start or any part), find-next after the current row, the reference search,
// the price kind, and the hand-back of the chosen code by the search's origin. The window draws
// this object and forwards its events here; tests drive it directly.

#include "base/ListaPaginada.h"

#include <QString>
#include <functional>
#include <memory>

namespace lumivo {

struct Contexto;

// What the search reaches of the sale screen; src/sale implements it.
class TelaVendaPesquisa {
public:
    virtual ~TelaVendaPesquisa() = default;
    // The network box Txt_Rede.
    virtual void Txt_Rede(const QString& texto) = 0;
    // The wait banner's text (the banner is up while the search is open).
    virtual void AguardeOn(const QString& texto) = 0;
    // Origin 1: the code goes into the code box, the price kind ("atacado"/"varejo") to the next
    // item only, and the item road's Enter runs once.
    virtual void produtoEscolhido(const QString& codigo, const QString& tipoPreco) = 0;
};

// Origins 2 and 4: the purchase-item and model-2 item windows take the chosen code into their
// code box and confirm it. Their issues implement it.
class JanelaItemPesquisa {
public:
    virtual ~JanelaItemPesquisa() = default;
    virtual void codigoEscolhido(const QString& codigo) = 0;
};

class PesquisaProdutos {
public:
    enum class Modo { Sozinho, ForaDeLinha, EmLinha };

    PesquisaProdutos(Contexto& ctx, TelaVendaPesquisa* venda, JanelaItemPesquisa* entrada = nullptr,
                     JanelaItemPesquisa* nf2 = nullptr);

    // Seams: the server ping (Mod_ICMP::VerificaServidor).
    std::function<void(Contexto&)> VerificaServidor;

    // ---- routines, by the window's events ----
    void Form_Load();
    void Command1_Click(); // "&Pesquisar", Enter in the search box
    bool PesquisaProduto(QString& wCod);
    void MostraSelecionado();
    void Opt_varejo_Click() { tipoPreco(false); }
    void Opt_atacado_Click() { tipoPreco(true); }
    void Txt_Referencia_Enter(); // the reference search
    void Cmd_Refresh_Click();    // "&Atualizar"
    void btTransferir_Click();   // "&Confirmar", Enter in the grid, Ctrl+T
    void Command3_Click();       // "&Sair", Esc
    // A key in the search box; true when it was consumed.
    enum class Tecla { PageUp, PageDown, Home, End, CtrlT, Esc, Enter, Baixo, Outra };
    bool txtProduto_KeyDown(Tecla tecla);
    // The grid's current row changed (a click, the arrows).
    void DataGrid1_RowColChange(int linha);

    // ---- what the window shows ----
    ListaPaginada& lista() { return m_lista; }
    Modo modo() const { return m_modo; }
    QString legenda() const { return m_legenda; }
    QString txtProduto;     // the search box (upper case as typed)
    QString Txt_Referencia; // the reference box
    QString COD, DESC, VALOR, Txt_Estoque;
    bool Opt_atacado_Habilitado = true;
    bool atacado() const { return m_atacado; }
    bool colunaUnidadeVisivel() const { return m_modo != Modo::ForaDeLinha; }
    bool fechada() const { return m_fechada; }
    // Set when focus should go to the search box with its text selected, or to the grid.
    bool focoNaPesquisa = false, focoNaGrade = false;

    static constexpr int LinhasPorPagina = 20;

private:
    void abrirLista(const ConsultaLista& consulta, const QString& sufixoLegenda, bool legenda = true);
    void falhou();
    void tipoPreco(bool atacado);
    void mensagem(const QString& texto);
    QList<ColunaLista> colunasGrade() const;

    Contexto& m_ctx;
    TelaVendaPesquisa* m_venda;
    JanelaItemPesquisa* m_entrada;
    JanelaItemPesquisa* m_nf2;
    ListaPaginada m_lista{LinhasPorPagina};
    Modo m_modo = Modo::Sozinho;
    QString m_legenda;
    QString m_ultProd;
    int m_tipoPesq = 1;
    bool m_atacado = false;
    bool m_fechada = false;
};

} // namespace lumivo
