#pragma once
// The NCM list " Consulta Código NCM": a shell over ConsultaNCM, its grid bound to the paged
// list of the server's codes. The text box and "&Confirma" do nothing; "&Fechar" closes. Nothing
// in the program opens it (the editor's "..." beside the NCM box is never enabled).

#include "products/ConsultaNCM.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace lumivo {

class Frm_Consulta_NCM : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Consulta_NCM(ConsultaNCM& logica, QWidget* pai = nullptr);

    QLineEdit* Text1 = nullptr;
    QTableView* DataGrid1 = nullptr;
    QPushButton* Command1 = nullptr; // "&Confirma"
    QPushButton* Command2 = nullptr; // "&Fechar"
};

} // namespace lumivo
