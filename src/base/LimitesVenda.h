#pragma once
// The largest unit price a product may have: the printers' unit price field (8 digits, 3
// decimals) and the sale screen's price box. The product editor refuses a higher one, which the
// till could never sell.

#include <QtGlobal>

namespace lumivo::LimitesVenda {

inline constexpr qint64 PrecoMaximoCentavos = 9999999; // 99.999,99

} // namespace lumivo::LimitesVenda
