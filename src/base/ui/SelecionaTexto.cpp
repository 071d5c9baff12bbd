#include "base/ui/SelecionaTexto.h"

#include <QApplication>
#include <QLineEdit>

namespace lumivo::Variaveis_Globais {

void SelecionaTexto(QWidget* focado) {
    // Text boxes and masked boxes are both QLineEdit here (a mask is a property of the box).
    if (auto* caixa = qobject_cast<QLineEdit*>(focado))
        caixa->selectAll();
}

void SelecionaTexto() { SelecionaTexto(QApplication::focusWidget()); }

} // namespace lumivo::Variaveis_Globais
