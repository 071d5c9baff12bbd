#pragma once
// The purchase invoice window " Nota Fiscal Série 1 /  NF-e": a shell over NotaEntrada. Leaving
// the CNPJ box finds the supplier, leaving the number box shows a stored invoice; the amount boxes
// fill like a calculator from the right; the lists take no typing. The window has no close box:
// "&Sair" closes it. A failed network-mode ping at an activation hides it with its state kept.

#include "purchases/NotaEntrada.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lumivo {

class CaixaMascarada;

class Frm_Entrada : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Entrada(NotaEntrada& logica, QWidget* pai = nullptr);

    CaixaMascarada* Msk_CNPJ = nullptr;
    QLabel* Lbl_RS = nullptr;
    QLineEdit* Txt_NF = nullptr;
    QComboBox* Cmb_Tipo = nullptr;
    QLineEdit* Txt_CFOP = nullptr;
    QComboBox* Cmb_Mod_NF = nullptr;
    QComboBox* Combo1 = nullptr;
    CaixaMascarada* Msk_Data = nullptr;
    CaixaMascarada* Msk_Data_Entrada = nullptr;
    QComboBox* Cmb_PGTO = nullptr;
    QComboBox* Combo2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLineEdit* Text8 = nullptr;
    QLineEdit* Text9 = nullptr;
    QLineEdit* Text10 = nullptr;
    QPushButton* Cmd_Grava_NF = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QPushButton* Cmd_Produto = nullptr;
    QPushButton* Cmd_Excluir_Produtos = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Cmd_Finalizar = nullptr;
    QPushButton* Cmd_Excluir_NF = nullptr;
    QPushButton* Cmd_Cancelar = nullptr;
    QPushButton* Cmd_Fechar = nullptr;

    // The item window, shown modally by "&Incluir Produto"; none: the button only checks the type.
    std::function<void(NotaEntrada&, QWidget*)> abreItem;

    // Runs the activation (the window's database, the network box); hides the window when the
    // server did not answer. The window runs it when shown and after the item window closed.
    void ativar();
    // True once "&Sair" closed the window: the next opening loads it afresh.
    bool descarregada() const { return m_descarregada; }
    // The boxes, lists, labels, buttons and grid take what the logic now holds.
    void mostra();

public Q_SLOTS:
    void reject() override; // Esc does not close the window

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    QLineEdit* caixaValor(const char* nome, QString NotaEntrada::*campo);
    void aplicaFoco();
    void mostraItens();

    NotaEntrada& m_logica;
    QList<QPair<QLineEdit*, QString NotaEntrada::*>> m_valores;
    bool m_mostrando = false;
    bool m_descarregada = false;
    quint64 m_geracaoItens = ~quint64{0};
};

// Shows the window modally. A window hidden by a failed ping stays loaded with its state and is
// shown again by the next call; one closed by "&Sair" is loaded afresh.
void mostrarFrm_Entrada(Contexto& ctx, RedeVendaEntrada* rede, QWidget* pai,
                        std::function<void(NotaEntrada&, QWidget*)> abreItem = {});

} // namespace lumivo
