#pragma once
// The network choice "Selecione Rede": three options in the frame "&Redes", OK and Fechar. A shell
// over TipoTef; closing it by Esc or the title bar is "&Fechar".

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace lumivo {

struct Contexto;
class TipoTef;

class Frm_Tipo_Tef : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Tipo_Tef(TipoTef& logica, QWidget* pai = nullptr);

    QGroupBox* Frm_Redes = nullptr;
    QRadioButton* Opt_Redes = nullptr;
    QRadioButton* Opt_TecBan = nullptr;
    QRadioButton* Opt_HiperCard = nullptr;
    QPushButton* Cmd_Redes_Ok = nullptr;
    QPushButton* Cmd_Redes_Fechar = nullptr;

protected:
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    TipoTef& m_logica;
    bool m_ativada = false;
};

// Loads the logic and runs the window modally.
void MostraFrm_Tipo_Tef(TipoTef& logica, QWidget* pai);

} // namespace lumivo
