#pragma once
// The X reading window ("LEITURA X"): the Bematech reading's lines, or the day's totals of a
// Yanco or NCR printer on a tabbed panel.

#include "fiscalmenu/LeiturasAntigas.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace lumivo {

class frmLeituraX : public QDialog {
    Q_OBJECT
public:
    explicit frmLeituraX(Contexto& ctx, QWidget* pai = nullptr);

    frmLeituraXLogica& logica() { return m_logica; }
    // Form_Load: runs the reading and fills the window.
    void carregar();
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

private:
    frmLeituraXLogica m_logica;
    QListWidget* list1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QLineEdit *txtGTAtual = nullptr, *txtGTAnterior = nullptr, *txtVendasBrutas = nullptr, *txtLiquidoDia = nullptr,
              *txtAcrescimos = nullptr, *txtDescontos = nullptr, *txtCancelamentos = nullptr;
    QLabel* lbCancela = nullptr;
    QListWidget *lstFinalizadoras = nullptr, *lstNaoFiscais = nullptr, *lstAliquotas = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace lumivo
