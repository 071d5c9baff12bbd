/*
 * Lays out a modal dialog with a search box, a read-only grid and two buttons, all in the
 * constructor. The grid shows the list owned by the ConsultaNCM it is given, so the rows come from
 * that object and the dialog keeps no copy of them.
 */
#include "products/ui/Frm_Consulta_NCM.h"

#include "base/ui/CentralizaJanela.h"
#include "base/ui/Twips.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lumivo {

Frm_Consulta_NCM::Frm_Consulta_NCM(ConsultaNCM& logica, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Frm_Consulta_NCM"));
    setWindowTitle(QStringLiteral(" Consulta Código NCM"));
    setModal(true);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Código | Descrição:"), this));
    busca->addWidget(Text1, 1);

    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The view only borrows the model, so logica must outlive the dialog. The model also has to be
    // set before the column width further down, because a width given to a column the header does
    // not have yet is ignored.
    DataGrid1->setModel(&logica.lista());
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setTabKeyNavigation(false); // Tab goes on to the next control
    DataGrid1->verticalHeader()->hide();
    DataGrid1->horizontalHeader()->setStretchLastSection(true);
    DataGrid1->setColumnWidth(0, 120);

    auto* controles = new QGroupBox(QStringLiteral(" Controles"), this);
    Command1 = new QPushButton(QStringLiteral("&Confirma"), controles);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Fechar"), controles);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the text box
    // would then click one of them.
    for (QPushButton* b : {Command1, Command2})
        b->setAutoDefault(false);
    auto* lc = new QHBoxLayout(controles);
    lc->addStretch();
    lc->addWidget(Command1);
    lc->addWidget(Command2);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(busca);
    raiz->addWidget(DataGrid1, 1);
    raiz->addWidget(controles);
    resize(pxDeTwips(12195), pxDeTwips(9195));

    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    CentralizaJanela(*this);
}

} // namespace lumivo
