/*
 * Makes a widget accept dropped data files. The filter installed on the target answers drags and
 * drops itself. It accepts a drag only while the open action is enabled and the drag carries a
 * local file with the ox2 extension. On a drop it hands that file's absolute path to the opener
 * once the event loop is free. Drag and drop both use dataFileIn, so what the cursor offers and
 * what the drop opens are the same file.
 */
#include "DataFileDrop.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

// The object is parented to the target, so it is deleted with the widget it watches. Both the
// target and the action are used without null checks, so both must be valid, and the action must
// outlive this object.
DataFileDrop::DataFileDrop(QWidget *target, QAction *openAction, Opener open)
    : QObject(target), m_openAction(openAction), m_open(std::move(open)) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

// Null mime data or data without URLs yields an empty string. Only the first URL that is a local,
// existing regular file with the extension ox2 (in any case) counts. For example, dropping
// notes.txt and then a.OX2 yields the absolute path of a.OX2, while a folder named x.ox2 is
// skipped because isFile fails.
QString DataFileDrop::dataFileIn(const QMimeData *mime) {
    if (!mime || !mime->hasUrls())
        return QString();
    for (const QUrl &url : mime->urls()) {
        const QFileInfo file(url.toLocalFile());
        if (url.isLocalFile() && file.isFile() &&
            file.suffix().compare(QStringLiteral("ox2"), Qt::CaseInsensitive) == 0)
            return file.absoluteFilePath();
    }
    return QString();
}

// Every drag and drop event is consumed here (true is returned) whether it is accepted or ignored,
// so the widget's own handlers never see one.
bool DataFileDrop::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Both enter and move are answered, so the action's state is checked again at each move; a
        // reading started while the cursor is over the window turns the accepting cursor into a
        // refusal.
        if (m_openAction->isEnabled() && !dataFileIn(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = dataFileIn(drop->mimeData());
        if (!m_openAction->isEnabled() || file.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Opened once the drop is over, so the file manager is not held by the questions the
        // opening may ask.
        QTimer::singleShot(0, this, [this, file] {
            // The check is repeated because the action may have been disabled between the drop and
            // the timer firing.
            if (m_openAction->isEnabled())
                m_open(file);
        });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
