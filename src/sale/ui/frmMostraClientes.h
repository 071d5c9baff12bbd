#pragma once
// The customer search "Consulta Clientes" and the temporary customer dialog "Cliente
// Temporário": shells over MostraClientesLogica and CliTempLogica.

#include "sale/ClienteVenda.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lumivo {

class ModeloClientes;

class frmMostraClientes : public QDialog {
    Q_OBJECT
public:
    explicit frmMostraClientes(MostraClientesLogica& logica, QWidget* pai = nullptr);
    ~frmMostraClientes() override;

    QLineEdit* Txt_Cons_RSocial = nullptr;
    QTableView* DtG_MostraClientes = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* Label1 = nullptr;

public Q_SLOTS:
    void reject() override; // Esc and Sair

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void religa();

    MostraClientesLogica& m_logica;
    ModeloClientes* m_modelo = nullptr;
};

class frmCliTemp : public QDialog {
    Q_OBJECT
public:
    explicit frmCliTemp(CliTempLogica& logica, QWidget* pai = nullptr);

    std::array<QLineEdit*, CliTempLogica::TotalCaixas> caixas{};
    QPushButton* OK = nullptr;
    QPushButton* Command1 = nullptr;

public Q_SLOTS:
    void reject() override; // Esc and cancela

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    CliTempLogica& m_logica;
};

} // namespace lumivo
