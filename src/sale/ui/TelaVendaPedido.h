#pragma once
// The sale screen as the pre-sale order windows see it (dav/TelaVendaDAV.h): its boxes, its item
// road for an order's items, its discount and customer lines and its clearing routines.

#include "dav/TelaVendaDAV.h"

namespace lumivo {

struct Contexto;
class VendaItem;
class TeclasVenda;

class TelaVendaPedido : public TelaVendaDAV {
public:
    TelaVendaPedido(Contexto& ctx, VendaItem& tela, TeclasVenda& teclas) : m_ctx(ctx), m_tela(tela), m_teclas(teclas) {}

    bool visivel() const override;
    QString txtSubTotal() const override;
    void definirSubTotal(const QString& texto) override;
    void NovaVenda() override;
    bool Venda_Pedido() override;
    void LinhasDescontoSubTotal(Dinheiro desconto) override;
    void MostraCli(int flag) override;
    void LimpaCaixasItem() override;

private:
    Contexto& m_ctx;
    VendaItem& m_tela;
    TeclasVenda& m_teclas;
};

} // namespace lumivo
