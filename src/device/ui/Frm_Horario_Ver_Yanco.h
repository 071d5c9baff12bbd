#pragma once
// The Yanco daylight-saving window, shown modally by the parameters dialog.

#include "device/HorarioVeraoYanco.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace lumivo {

class Frm_Horario_Ver_Yanco : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Horario_Ver_Yanco(Contexto& ctx, QWidget* pai = nullptr);

    HorarioVeraoYancoLogica& logica() { return m_logica; }
    // Shows the window modally, centred on the screen.
    static void mostrar(Contexto& ctx, QWidget* pai = nullptr);

private:
    HorarioVeraoYancoLogica m_logica;
    QRadioButton *Opt_Entra = nullptr, *Opt_Sair = nullptr;
    QPushButton *Cmd_Enviar = nullptr, *cmd_Sair = nullptr;
};

} // namespace lumivo
