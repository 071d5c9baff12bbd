#pragma once
// Which modal windows a step opens: each one is closed as soon as it shows, so a step that opens
// windows runs unattended, and the class names are answered in the order they opened.

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace lumivo::teste {

inline QStringList JanelasModaisAbertas(const std::function<void()>& passo) {
    QStringList abertas;
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            abertas << QString::fromLatin1(w->metaObject()->className());
            w->close();
        }
    });
    fecha.start(20);
    passo();
    fecha.stop();
    return abertas;
}

} // namespace lumivo::teste
