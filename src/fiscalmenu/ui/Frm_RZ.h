#pragma once
// The Z-reduction viewer (" Redução Z"): a printer serial's reductions of a period with their
// tax and other totalizers, read-only; "<<==" and "==>>" move through them.

#include "fiscalmenu/ReducoesZ.h"

#include <QDialog>

#include <array>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lumivo {

class Frm_RZ : public QDialog {
    Q_OBJECT
public:
    explicit Frm_RZ(Contexto& ctx, QWidget* pai = nullptr);

    Frm_RZLogica& logica() { return m_logica; }
    // Form_Load: this month's reductions of this terminal's serial.
    void carregar();
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

private:
    void cmdMostrar_Click();
    void Command1_Click();
    void Command2_Click();
    void mostrarTela(bool ok);

    Contexto& m_ctx;
    Frm_RZLogica m_logica;
    QLineEdit* txtSerie = nullptr;
    QDateEdit *dtInicial = nullptr, *dtFinal = nullptr;
    QPushButton* cmdMostrar = nullptr;
    std::array<QLineEdit*, 10> Text{}; // Text1 .. Text10
    QTableWidget *DataGrid1 = nullptr, *DataGrid2 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;
};

} // namespace lumivo
