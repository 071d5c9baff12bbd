#pragma once
// Frm_Inutilizar_NFCe: the console's window for voiding a range of note numbers, a shell over
// InutilizarNFCe. Enter runs "&Inutilizar", Esc closes.

#include "nfce/InutilizarNFCe.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumivo {

class Frm_Inutilizar_NFCe : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Inutilizar_NFCe(Contexto& ctx, QWidget* pai = nullptr);
    ~Frm_Inutilizar_NFCe() override;
    InutilizarNFCe& logica() { return m_logica; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void reflete();

    InutilizarNFCe m_logica;
    QLabel *Lbl_Ano = nullptr, *Lbl_Modelo = nullptr, *Lbl_Serie = nullptr, *Lbl_Mensagem = nullptr;
    QLineEdit *Txt_Inicial = nullptr, *Txt_Final = nullptr, *Txt_Protocolo = nullptr;
    QPlainTextEdit* Txt_Justificativa = nullptr;
    QPushButton *Cmd_Inutilizar = nullptr, *Cmd_Fechar = nullptr;
};

} // namespace lumivo
