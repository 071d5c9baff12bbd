#pragma once
// The registration window over RegistroECF: "Aguarde...", the phase and a bar while the job runs
// on the first showing; the job itself ends the program.

#include "console/RegistroECF.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace lumivo {

class Frm_Instala : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Instala(Contexto& ctx, QWidget* pai = nullptr);
    RegistroECF& logica() { return m_logica; }
    RegistroECF::Resultado Form_Activate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void MostraAguarde();

    RegistroECF m_logica;
    QLabel *Lbl_Aguarde = nullptr, *Lbl_Txt = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

} // namespace lumivo
