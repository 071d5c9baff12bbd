#pragma once
// The key help window: the keys in framed groups, the support contact, "Sair" on Enter and Esc
// and the online support-call window.

#include <QDialog>

class QPushButton;

namespace lumivo {

struct Contexto;

class frmAjuda : public QDialog {
    Q_OBJECT
public:
    frmAjuda(Contexto& ctx, QWidget* pai = nullptr);

    QPushButton* cmdOK = nullptr;
    QPushButton* Cmd_ChamadoON = nullptr;

private:
    Contexto& m_ctx;
};

} // namespace lumivo
