#include "WindowSnapshot.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

void SnapshotAndQuit(QWidget *window, const QString &pngPath, int delayMs) {
    QTimer::singleShot(delayMs, window, [window, pngPath] {
        QWidget *target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window;
        const bool saved = target->grab().save(pngPath, "PNG");
        QApplication::exit(saved ? 0 : 1);
    });
}
