#pragma once
// The windows' designs are laid out in twips: 15 twips to a pixel at 96 dots per inch.

#include <QRect>

namespace lumivo {

inline int pxDeTwips(int twips) { return twips / 15; }

inline QRect retanguloDeTwips(int esquerda, int topo, int largura, int altura) {
    return QRect(pxDeTwips(esquerda), pxDeTwips(topo), pxDeTwips(largura), pxDeTwips(altura));
}

} // namespace lumivo
