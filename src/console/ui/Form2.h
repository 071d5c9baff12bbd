#pragma once
// The console: start-up window and back office of the checkout. It owns the shared data
// cursors and the status line for the whole run.

#include "base/Contexto.h"

#include <QMainWindow>

class QLabel;
class QLineEdit;

namespace lumivo {

class Form2 : public QMainWindow, public LinhaStatus {
    Q_OBJECT
public:
    explicit Form2(Contexto& ctx, QWidget* pai = nullptr);

    CursoresForm2& cursores() { return m_cursores; }

    // Status box txtMsg
    void mostrar(const QString& texto) override;
    QString texto() const override;
    void AguardeOn();

private:
    Contexto& m_ctx;
    CursoresForm2 m_cursores;
    QLineEdit* m_txtMsg = nullptr;
};

} // namespace lumivo
