#pragma once
// The printer parameters window ("Leitura de Parâmetros da Impressora"): read-only, closed only
// through its button (Enter or Esc).

#include "fiscalmenu/LeiturasAntigas.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumivo {

class frmMostraParametros : public QDialog {
    Q_OBJECT
public:
    explicit frmMostraParametros(Contexto& ctx, QWidget* pai = nullptr);

    frmMostraParametrosLogica& logica() { return m_logica; }
    // Form_Load: reads the printer (YANCO, NCR) and fills the boxes.
    void carregar();
    // Created, loaded and shown modally, centred on the screen.
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

private:
    frmMostraParametrosLogica m_logica;
    QListWidget *txtCabecalho = nullptr, *lstFinalizadoras = nullptr;
    std::array<QLineEdit*, 13> st{};
    QLineEdit *txtMoeda = nullptr, *txtDecimais = nullptr, *txtVersao = nullptr, *txtLoja = nullptr, *txtCaixa = nullptr,
              *txtDataHora = nullptr, *txtReducaoZ = nullptr, *txtReinicio = nullptr, *txtOrdemOperacao = nullptr;
    QPushButton* Command1 = nullptr;
};

// The fixed-pitch font of the reading lists.
QFont fonteLeitura();
// Centres a window on its screen.
void centralizaNaTela(QWidget& janela);

} // namespace lumivo
