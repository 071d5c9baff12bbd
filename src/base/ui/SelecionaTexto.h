#pragma once

class QWidget;

namespace lumivo::Variaveis_Globais {

// Selects the whole text of the focused text box or masked box; any other control (a button,
// a list) or no focus at all changes nothing.
void SelecionaTexto();
void SelecionaTexto(QWidget* focado);

} // namespace lumivo::Variaveis_Globais
