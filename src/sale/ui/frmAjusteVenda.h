#pragma once
// The four adjustment dialogs (frmDescontoSubTotal, frmAcrescimoSubTotal, frmDescontoItem,
// frmAcrescimoItem): one shell over AjusteLogica, which holds every rule. The window previews
// the figure box's keys; Enter presses the default button "OK", Esc leaves.

#include "sale/AjusteVenda.h"

#include "sale/ui/DialogoValor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumivo {

class frmAjusteVenda : public DialogoValor {
    Q_OBJECT
public:
    explicit frmAjusteVenda(AjusteLogica& logica, QWidget* pai = nullptr);

    QRadioButton* optValor = nullptr;
    QRadioButton* optPercent = nullptr;
    QLineEdit* txtFigura = nullptr; // txtDesconto or txtAcrescimo
    QLineEdit* txtSubTotal = nullptr;
    QLineEdit* txtTotal = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* Command1 = nullptr;

public Q_SLOTS:
    void reject() override; // Esc

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void refletir();

    AjusteLogica& m_logica;
};

// The system's names for the four dialogs.
class frmDescontoSubTotal : public frmAjusteVenda {
public:
    using frmAjusteVenda::frmAjusteVenda;
};
class frmAcrescimoSubTotal : public frmAjusteVenda {
public:
    using frmAjusteVenda::frmAjusteVenda;
};
class frmDescontoItem : public frmAjusteVenda {
public:
    using frmAjusteVenda::frmAjusteVenda;
};
class frmAcrescimoItem : public frmAjusteVenda {
public:
    using frmAjusteVenda::frmAjusteVenda;
};

} // namespace lumivo
