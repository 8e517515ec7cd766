#include "ModalWindowWatcher.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

ModalWindowWatcher::ModalWindowWatcher(Prompter &prompter, QObject *parent)
    : QObject(parent), m_prompter(prompter) {
    qApp->installEventFilter(this);
}

ModalWindowWatcher::~ModalWindowWatcher() {
    qApp->removeEventFilter(this);
}

bool ModalWindowWatcher::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::Show && widget->isWindow() && widget->isModal())
            opened(widget);
        else if (type == QEvent::Hide)
            closed(widget);
    }
    return QObject::eventFilter(watched, event);
}

// A window deleted while shown is hidden by its destructor first, so every window shown is closed.
void ModalWindowWatcher::opened(QWidget *window) {
    if (m_shown.count(window) == 0)
        m_shown.emplace(window, std::make_unique<Prompter::OpenBox>(m_prompter));
}

void ModalWindowWatcher::closed(QWidget *window) {
    const auto it = m_shown.find(window);
    if (it == m_shown.end())
        return;
    // Out of the table before the box is released: closing the last one may run deferred work.
    const std::unique_ptr<Prompter::OpenBox> box = std::move(it->second);
    m_shown.erase(it);
}
