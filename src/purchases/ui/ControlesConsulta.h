#pragma once
// The controls every purchase query window builds alike: the "##/##/####" date boxes, buttons
// that Enter does not press, bold right-aligned result labels and read-only row grids.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

namespace lumivo {

class CaixaMascarada;

CaixaMascarada* dataConsulta(const char* nome, QWidget* pai);
QPushButton* botaoConsulta(const QString& texto, const char* nome, QWidget* pai);
// `cor` as a style-sheet colour.
QLabel* resultadoConsulta(const char* nome, QWidget* pai, const QString& cor = QStringLiteral("blue"));
// Read-only, whole rows, no row numbers, columns as wide as their contents.
void gradeConsulta(QTableView* grade, const char* nome);
// The grid's rows as texts; the columns `direita` names (by index) aligned right.
void preencheConsulta(QTableWidget* grade, const QList<QStringList>& linhas,
                      const std::function<bool(int)>& direita = {});

} // namespace lumivo
