#pragma once
// The fiscal memory printed for a range of dates ("Memória Fiscal"): six two-digit boxes, Enter
// moving from box to box and on to "&Imprimir". Nothing in the system opens it.

#include "fiscalmenu/LeiturasAntigas.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumivo {

class frmImpMF : public QDialog {
    Q_OBJECT
public:
    explicit frmImpMF(Contexto& ctx, QWidget* pai = nullptr);

    frmImpMFLogica& logica() { return m_logica; }
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void btOK_Click();

    frmImpMFLogica m_logica;
    QLineEdit *d1 = nullptr, *m1 = nullptr, *a1 = nullptr, *d2 = nullptr, *m2 = nullptr, *a2 = nullptr;
    QPushButton *btOK = nullptr, *Command1 = nullptr;
    QLabel* msg = nullptr;
    bool m_ocupado = false;
};

} // namespace lumivo
