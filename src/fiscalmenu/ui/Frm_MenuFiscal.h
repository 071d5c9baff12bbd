#pragma once
// Frm_MenuFiscal (" Menu Fiscal"): the PAF-ECF fiscal menu, a shell over Frm_MenuFiscalLogica.
// Twelve buttons in two columns, the red wait banner txtMsg across them and the hidden list of
// companion files List1. The dialogs it opens are the landed windows of this folder; the
// period-sales dialog comes from a later folder through definirVendaPeriodo.

#include "fiscalmenu/MenuFiscal.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumivo {

class Frm_MenuFiscal : public QDialog {
    Q_OBJECT
public:
    // `janelas` none: the real dialogs (and the registered period-sales one).
    explicit Frm_MenuFiscal(Contexto& ctx, QWidget* pai = nullptr, JanelasMenuFiscal* janelas = nullptr);
    ~Frm_MenuFiscal() override;

    Frm_MenuFiscalLogica& logica() { return m_logica; }
    // Shows the window modally, centred on the screen.
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

    // How the period-sales dialog Frm_VendaPeriodo is shown, registered by the folder that holds
    // it (TipoRelatorioFiscal is 4 when it is called). Unset: the button opens nothing.
    static void definirVendaPeriodo(std::function<void(Contexto&, QWidget*)> mostrarDialogo);

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void reflete();

    std::unique_ptr<JanelasMenuFiscal> m_janelasProprias;
    Frm_MenuFiscalLogica m_logica;
    QLabel* Label1 = nullptr;
    QLineEdit* txtMsg = nullptr;
    QListWidget* List1 = nullptr;
    QHash<QString, QPushButton*> m_botoes;
    QPushButton* m_focoAntes = nullptr;
};

} // namespace lumivo
