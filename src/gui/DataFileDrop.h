#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMimeData;
class QWidget;

// Data files dropped on a window open as with "Открыть файл данных": only while that command is
// enabled, so never over a reading or an operation that runs.
class DataFileDrop : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &file)>;

    DataFileDrop(QWidget *target, QAction *openAction, Opener open);

    // The first local data file (*.ox2, either case) the drag carries, or empty.
    static QString dataFileIn(const QMimeData *mime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *m_openAction;
    Opener m_open;
};
