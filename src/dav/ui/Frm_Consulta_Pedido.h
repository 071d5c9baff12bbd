#pragma once
// The open pre-sale order search (O on the sale screen): a shell over ConsultaPedido, which
// holds every rule. The grid reads the list a page at a time as it scrolls.

#include "dav/ConsultaPedido.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lumivo {

class ModeloPedidos;

class Frm_Consulta_Pedido : public QDialog {
    Q_OBJECT
public:
    Frm_Consulta_Pedido(ConsultaPedido& logica, QWidget* pai = nullptr);
    ~Frm_Consulta_Pedido() override;

    static void mostrar(Contexto& ctx, TelaVendaDAV& tela, QWidget* pai);

    QLineEdit *Msk_Dt_Inicial = nullptr, *Msk_Dt_Final = nullptr, *Txt_Pesquisar = nullptr;
    QPushButton *Cmd_Pesquisar = nullptr, *Cmd_Confirmar = nullptr, *Cmd_Fechar = nullptr;
    QLabel* Dtg_Pedidos_Caption = nullptr;
    QTableView* Dtg_Pedidos = nullptr;
    QLabel* Lbl_Total = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void pesquisa();
    void fatura();
    void refletir();

    ConsultaPedido& m_logica;
    ModeloPedidos* m_modelo = nullptr;
};

} // namespace lumivo
