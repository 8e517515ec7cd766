/*
 * Saves a PNG of the active modal window, or of the given window when none is active. It then ends
 * the event loop with exit code 0 on success or 1 on failure. The three entry points differ only
 * in when this happens: after a delay, once posted events are processed, or once a modal window
 * appears, checked every 100 ms.
 */
#include "WindowSnapshot.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

void snapshotNow(QWidget *window, const QString &pngPath) {
    QWidget *target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
    const bool saved = target->grab().save(pngPath, "PNG");
    QApplication::exit(saved ? 0 : 1);
}

} // namespace

void SnapshotAndQuit(QWidget *window, const QString &pngPath, int delayMs) {
    // The window is the timer's context, so the snapshot is dropped if the window is destroyed
    // first.
    QTimer::singleShot(delayMs, window, [window, pngPath] { snapshotNow(window, pngPath); });
}

void SnapshotWhenIdle(QWidget *window, const QString &pngPath) {
    QTimer::singleShot(0, window, [window, pngPath] {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        snapshotNow(window, pngPath);
    });
}

void SnapshotModalWhenShown(QWidget *window, const QString &pngPath) {
    auto *watch = new QTimer(window);
    watch->setInterval(100);
    QObject::connect(watch, &QTimer::timeout, window, [window, pngPath, watch] {
        if (!QApplication::activeModalWidget())
            return;
        watch->stop();
        snapshotNow(window, pngPath);
    });
    watch->start();
}
