/*
 * Builds the widgets shared by the query windows and fills their grids. Each builder sets the
 * object name and takes the parent, which owns the new widget. Grids are created by the caller,
 * set up once by gradeConsulta() and refilled by preencheConsulta() whenever the rows change.
 */
#include "purchases/ui/ControlesConsulta.h"

#include "partners/ui/Frm_Cliente_Temporario.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace lumivo {

CaixaMascarada* dataConsulta(const char* nome, QWidget* pai) {
    auto* e = new CaixaMascarada(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->mascara = [](int) { return QStringLiteral("##/##/####"); };
    e->defineDigitos({});
    // Measured from a full date in the box's own font, plus 16 pixels to spare.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
    return e;
}

QPushButton* botaoConsulta(const QString& texto, const char* nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Push buttons inside a QDialog are auto-default from the start, so Enter in a text box could
    // press one unless this is turned off.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* resultadoConsulta(const char* nome, QWidget* pai, const QString& cor) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(cor));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    return l;
}

void gradeConsulta(QTableView* grade, const char* nome) {
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->setVisible(false);
    grade->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void preencheConsulta(QTableWidget* grade, const QList<QStringList>& linhas, const std::function<bool(int)>& direita) {
    // Rows are added or removed at the end only, without clearing the table.
    grade->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i)
        for (int j = 0; j < linhas[i].size(); ++j) {
            auto* item = new QTableWidgetItem(linhas[i][j]);
            // An empty function tests false, so a caller that passes none gets the default
            // alignment.
            if (direita && direita(j))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            grade->setItem(i, j, item);
        }
}

} // namespace lumivo
