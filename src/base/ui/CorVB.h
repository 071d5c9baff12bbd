#pragma once
// Colours as the system stores them: VB values 0x00BBGGRR.

#include <QColor>

namespace lumivo {

inline QColor corVB(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

} // namespace lumivo
