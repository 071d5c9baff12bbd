#pragma once

class QWidget;

namespace lumivo {

// Puts a top-level window in the middle of the screen it is on (its frame included).
void CentralizaJanela(QWidget& janela);

} // namespace lumivo
