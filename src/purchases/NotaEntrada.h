#pragma once
// The purchase invoice window (Frm_Entrada) without its widgets: a supplier's invoice, or an
// outgoing note, found by the supplier's CNPJ and its number, its header checked and stored in
// Tb_Entrada, closed against the sums of its items, cancelled, or deleted whole or item by item.
//
// The window works on a database of its own, chosen at each activation: the data folder's if.db
// in network mode (after a ping), the program folder's stand-alone. The console's product list
// (Form2.BD) is never repointed. Every stock effect is taken from the stored header's type and
// status, never from the boxes: the items moved stock by the type they were entered under, and a
// cancelled invoice has already given its stock back.

#include "base/Banco.h"
#include "base/Cursor.h"
#include "base/Dinheiro.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {
class Sonda;
}

// The sale screen's network-state box, which the invoice window writes at each activation. The
// sale implements it; the purchase window includes nothing of the sale.
class RedeVendaEntrada {
public:
    virtual ~RedeVendaEntrada() = default;
    virtual void frmVendaItem_Txt_Rede(const QString& texto) = 0;
};

namespace TipoNotaEntrada {
inline const QString Entrada = QStringLiteral("ENTRADA");
inline const QString Saida = QStringLiteral("SAÍDA");
inline const QString SaidaCupom = QStringLiteral("SAÍDA COM CUPOM FISCAL");
// The direction of an item's stock effect under a stored type: +1 adds, -1 takes out, 0 none.
int sentidoEstoque(const QString& tipo);
} // namespace TipoNotaEntrada

// An invoice's total from its parts, as the window shows it and the fiscal files declare it:
// what the supplier charges, the goods, the taxes added on them (IPI, ICMS-ST) and the expenses,
// less the discount. The ICMS base is no part of it (it lies inside the goods).
struct ParcelasNotaEntrada {
    Dinheiro produtos, ipi, st, frete, outras, seguro, desconto;
    Dinheiro total() const { return produtos + ipi + st + frete + outras + seguro - desconto; }
};

// The product master's stock moved by a purchase in network mode: the server's PRODUTOS.QD, the
// stock every stock figure reads, besides the window's own file. One server transaction per
// action, opened on the first movement and committed after the window's file committed, so a
// refused movement leaves both as they were. Stand-alone the window's file is the master: nothing
// to do.
class EstoqueServidorEntrada {
public:
    explicit EstoqueServidorEntrada(Contexto& ctx);
    EstoqueServidorEntrada(const EstoqueServidorEntrada&) = delete;
    EstoqueServidorEntrada& operator=(const EstoqueServidorEntrada&) = delete;
    // Adds `milesimos` (thousandths, any sign) to the product's server stock.
    [[nodiscard]] bool mover(qint64 codigo, qint64 milesimos, ErroBanco& erro);
    // After the window's file committed. A server that refuses the commit then is logged.
    void confirmar();

private:
    Contexto& m_ctx;
    QSqlDatabase m_servidor;
    std::optional<Transacao> m_transacao; // rolls back unless confirmed
};

// The invoice in hand, which the item window reads and numbers its rows from.
struct EstadoNotaEntrada {
    qint64 NumeroNFEntrada = 0;
    QString CNPJFornecedorEntrada; // digits only
    QString UFFornecedorEntrada;
    QString IEFornecedorEntrada;
    qint16 QtdItensNFEntrada = 0;
};

class NotaEntrada {
public:
    // `rede` receives "ON-LINE" or "STAND-ALONE" at each activation; `sonda` replaces the real
    // ICMP echo of the network-mode ping (tests). Either may be null.
    NotaEntrada(Contexto& ctx, RedeVendaEntrada* rede = nullptr, Mod_ICMP::Sonda* sonda = nullptr);
    NotaEntrada(const NotaEntrada&) = delete;
    NotaEntrada& operator=(const NotaEntrada&) = delete;

    // The network box this window writes to, for the time the window is shown.
    void defineRede(RedeVendaEntrada* rede) { m_rede = rede; }
    Contexto& contexto() const { return m_ctx; }

    QString legenda() const { return QStringLiteral(" Nota Fiscal Série 1 /  NF-e"); }

    // The controls a check or an action sends the focus to.
    enum class Controle { Nenhum, CNPJ, NF, DataEmissao, DataEntrada, CFOP, Modelo, Tipo, Serie, Pagamento, Frete };

    // ---- the boxes ----
    QString cnpj;         // Msk_CNPJ: the digits typed
    QString rs;           // Lbl_RS
    QString numero;       // Txt_NF: digits, at most 9
    QString tipo;         // Cmb_Tipo: the chosen text, empty when none
    QString cfop;         // Txt_CFOP: digits, at most 4
    QString modelo;       // Cmb_Mod_NF
    QString serie;        // Combo1
    QString dataEmissao;  // Msk_Data: the digits typed (ddmmyyyy), at most 8
    QString dataEntrada;  // Msk_Data_Entrada
    QString pagamento;    // Cmb_PGTO
    QString frete;        // Combo2
    // The amount boxes, in the Brazilian form with two decimals.
    QString baseICMS;     // Text2 "Base de Cálculo ICMS:"
    QString valorICMS;    // Text3 "Valor  do ICMS:"
    QString baseST;       // Text4 "Base de Cálculo do ICMS Substituição:"
    QString valorST;      // Text5 "Valor do ICMS Substituição:"
    QString valorFrete;   // Text6 "Valor do Frete:"
    QString seguro;       // Text10 "Valor Seguro:"
    QString desconto;     // Text1 "Desconto:"
    QString outras;       // Text9 "Outras Despesas:"
    QString ipi;          // Text7 "Valor Total do IPI:"
    QString totalNota;    // Text8 "Valor Total da Nota:" (computed)
    QString status;       // Label1
    QString totalProdutos; // Label2 "Total dos Produtos:"

    // The lists' entries.
    static QStringList tipos();
    static QStringList modelos();
    static QStringList series();
    static QStringList pagamentos();
    static QStringList fretes();

    // ---- the buttons' and the type list's states ----
    struct Estados {
        bool validar = false;        // "&Validar "
        bool gravar = false;         // "&Gravar NF"
        bool excluirNF = false;      // "&Excluir NF"
        bool cancelar = false;       // "&Cancelar NF"
        bool incluir = false;        // "&Incluir Produto"
        bool excluirProduto = false; // "&Excluir Produto"
        bool listaTipo = true;       // Cmb_Tipo
    } estados;

    EstadoNotaEntrada estado;
    // Where the last action wants the focus; the window moves it and sets this back to Nenhum.
    Controle foco = Controle::Nenhum;

    // The invoice's item rows (Frm_Entrada.Ado_Venda), shown by the grid: ID_Item, CODIGO,
    // Descricao, Qd, Valor_Unit, Valor_Total.
    Cursor& itens() { return *m_itens; }
    // The window's database, as the last activation chose it; undefined before one.
    const FonteDados& fonte() const { return m_fonte; }

    // ---- the window's procedures ----
    // Chooses the window's database. False when the server did not answer a network-mode ping
    // (reported): the window hides, keeping its state, and nothing is pointed anywhere.
    bool Form_Activate();
    // True when the text is a valid 14-digit CNPJ or a valid 8-digit CNPJ root.
    static bool FU_ValidaCGC(const QString& cnpj);
    void Msk_CNPJ_LostFocus();
    // A non-empty number shows its invoice.
    void Txt_NF_LostFocus();
    void MostraNF();
    // Entering the emission date with no number sends the focus back to the number box.
    void Msk_Data_GotFocus();
    void Msk_Data_LostFocus();
    void Msk_Data_Entrada_LostFocus();
    // The header checks, the first that fails shown with its focus.
    bool ValidaDados();
    // "&Validar ": the checks, the header written (one row per number and supplier), the items shown.
    bool Cmd_Grava_NF_Click();
    // "&Incluir Produto": true when the item window may open (a type is chosen).
    bool Cmd_Produto_Click();
    // After the item window closed: the items read again, "&Excluir NF" enabled.
    void ItemJanelaFechada();
    // After an item was stored: the items read again, their total into the products total, their
    // ICMS and ICMS-ST bases and values into the header's (the sums the closing check demands, so
    // the total carries the ST the items computed), and the invoice total recomputed.
    void ItemGravado();
    // The invoice total of the boxes (ParcelasNotaEntrada).
    void Totaliza_NF();
    void FormataDadosComplementares();
    void Limpa_Pedido();
    // "&Gravar NF": the header rewritten and compared with its items, the window cleared.
    void Cmd_Finalizar_Click();
    void Valida_NF();
    void Cmd_Cancelar_Click();
    void Cmd_Excluir_NF_Click();
    // "&Excluir Produto" on the item in row `linha` of the item list.
    void Cmd_Excluir_Produtos_Click(int linha);

    // The calculator fill of an amount box: a digit joins from the right, Backspace drops the
    // last digit, Delete over a selection empties the box ("0,00"); any other key changes nothing.
    static QString teclaValor(const QString& texto, bool selecionado, QChar tecla);
    // The masked date text of typed digits: "12/0_/____".
    static QString textoData(const QString& digitos);
    static std::optional<QDate> dataDigitada(const QString& digitos);

    static constexpr int MaxDigitosNF = 9;
    static constexpr int MaxDigitosCFOP = 4;

private:
    bool pontoDados() const { return m_fonte.definida(); }
    QSqlDatabase banco(ErroBanco* erro = nullptr) const;
    void erroBanco(const QString& rotina, const ErroBanco& erro);
    // The header rows' keys of the invoice in hand, oldest first; nullopt when the database failed.
    std::optional<QList<qint64>> cabecalhos(QSqlDatabase& db);
    // The items of the invoice in hand, read again into the item cursor.
    bool leItens();
    // The items' sums, from the database: their totals, ICMS and ICMS-ST bases and values.
    struct SomaItens {
        Dinheiro produtos, baseICMS, valorICMS, baseST, valorST;
    };
    std::optional<SomaItens> somaItens();
    // Gives the stock back for these item rows (their stock quantities, by the stored type),
    // inside the caller's transaction. False with the message shown when a product is missing or
    // the database failed; the caller rolls back.
    bool devolveEstoque(QSqlDatabase& db, const QString& where, const QVariantMap& binds, int sentido,
                        EstoqueServidorEntrada& servidor);
    // The stored type and status of the invoice in hand; false when it has no header.
    bool leTipoStatus(QSqlDatabase& db, QString& tipoGravado, QString& statusGravado);
    Dinheiro valor(const QString& caixa) const;
    QString emitente() const;

    Contexto& m_ctx;
    // The CNPJ whose supplier the last check found; empty when it found none.
    QString m_cnpjAchado;
    RedeVendaEntrada* m_rede;
    Mod_ICMP::Sonda* m_sonda;
    FonteDados m_fonte;
    Cursor m_itensProprio{QStringLiteral("Frm_Entrada.Ado_Venda")};
    Cursor* m_itens;
};

} // namespace lumivo
