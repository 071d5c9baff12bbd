#pragma once
// Frm_Consulta_Pedido's logic: the open pre-sale orders of a period on the server, optionally
// narrowed by their identification, with their total; and the billing of the chosen order at
// the checkout. Billing re-reads the order and its items first and refuses one already in the
// open receipt, billed, or being billed in another receipt; only then does it take the order
// (marked being billed, listed against the receipt, FaturandoPrevenda and CodigoPrevenda set) and
// replay its items through the sale screen's item road, without writing their stock off again,
// give the order's discount on the receipt's subtotal (within the limit of the sale's own
// discount) and make its customer the sale's.
//
// The list is read a page at a time (newest first, one indexed query); its count and total come
// from one aggregate over the same conditions. Every query runs on the server connection.

#include "base/Dinheiro.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;
class TelaVendaDAV;

struct PedidoListado {
    qint64 ID_Prevenda = 0;
    QDate Data;
    QString Identificacao;
    Dinheiro Total_NF;
    QString Forma_Pgto, Condicao_Pgto, Parcelas_Pgto, Vendedor;
};

class ConsultaPedido {
public:
    static constexpr int TamanhoPagina = 200;

    ConsultaPedido(Contexto& ctx, TelaVendaDAV& tela);

    // Form.Load: today in both dates, nothing searched.
    void Form_Load();
    // Cmd_Pesquisar.Click (also Enter in the identification box).
    void Cmd_Pesquisar_Click();
    // Cmd_Confirmar.Click and a double click on a row: bills the current row. True when the
    // window closes.
    bool Cmd_Confirmar_Click();
    // Txt_Pesquisar as typed, in capitals.
    void Txt_Pesquisar_Change(const QString& texto) { Txt_Pesquisar = texto.toUpper(); }

    // The next page of the list, after the last row read; false when none is left.
    bool maisPedidos();
    bool temMais() const { return m_pesquisado && m_pedidos.size() < m_quantidade; }

    QString Msk_Dt_Inicial, Msk_Dt_Final, Txt_Pesquisar;
    QString Lbl_Total = QStringLiteral("R$ 0,00");
    QString Dtg_Pedidos_Caption;
    int linhaAtual = 0;
    const QList<PedidoListado>& pedidos() const { return m_pedidos; }
    int quantidade() const { return m_quantidade; }
    bool pesquisado() const { return m_pesquisado; }

    // The control to focus and select ("Msk_Dt_Inicial", "Msk_Dt_Final").
    std::function<void(const QString&)> focar;

private:
    bool lePagina(bool primeira);
    void MostraClientePedido(qint64 cliente);
    void aplicaDesconto(qint64 pedido, Dinheiro desconto);
    // The box of an order that cannot be billed (billed, or being billed in another receipt);
    // false for an open one.
    bool recusaPedido(qint64 pedido, int status);
    void falhaBanco(const QString& motivo);

    Contexto& m_ctx;
    TelaVendaDAV& m_tela;
    bool m_pesquisado = false;
    QDate m_inicio, m_fim;
    QString m_filtro; // the identification searched, as typed; empty for the period alone
    QList<PedidoListado> m_pedidos;
    int m_quantidade = 0;
};

} // namespace lumivo
