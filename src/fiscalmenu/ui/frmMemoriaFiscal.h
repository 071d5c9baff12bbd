#pragma once
// The whole fiscal memory on screen ("Leitura Memória Fiscal"), saved to <TecnologiaECF>.MF.
// The reading starts once the window is up and lets events run between blocks, so the window
// stays painted and modal through a read of thousands of exchanges; its buttons wait for the end.

#include "fiscalmenu/LeiturasAntigas.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace lumivo {

class frmMemoriaFiscal : public QDialog {
    Q_OBJECT
public:
    explicit frmMemoriaFiscal(Contexto& ctx, QWidget* pai = nullptr);

    frmMemoriaFiscalLogica& logica() { return m_logica; }
    // Form_Load: the reading, item by item into list1.
    void ler();
    bool lendo() const { return m_lendo; }
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

    // Called after each item is listed (tests look at the window half-way through).
    std::function<void(int itens)> aCadaItem;

protected:
    void reject() override;

private:
    void Command2_Click();

    frmMemoriaFiscalLogica m_logica;
    QListWidget* list1 = nullptr;
    QPushButton *Command2 = nullptr, *Command1 = nullptr;
    bool m_lendo = false;
    bool m_pararPedido = false;
};

} // namespace lumivo
