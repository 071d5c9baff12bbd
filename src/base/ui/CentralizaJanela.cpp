/*
 * Moves the window within the screen's available area, so space kept by taskbars is not counted;
 * without a screen it stays put.
 */
#include "base/ui/CentralizaJanela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lumivo {

void CentralizaJanela(QWidget& janela) {
    const QScreen* tela = janela.screen() ? janela.screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect area = tela->availableGeometry();
    // The area's origin counts on a second monitor: x 1920, width 1920 and a frame of 800 give
    // 1920 + 560 = 2480.
    janela.move(area.x() + (area.width() - janela.frameGeometry().width()) / 2,
                area.y() + (area.height() - janela.frameGeometry().height()) / 2);
}

} // namespace lumivo
