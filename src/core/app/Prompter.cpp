/*
 * Builds the common boxes on top of ask and defers work while a box is open, with OpenBox counting
 * the open boxes.
 */
#include "Prompter.h"

#include <QObject>
#include <utility>

void Prompter::showError(const QString &text) {
    show(text, Icon::Error);
}

void Prompter::show(const QString &text, Icon icon) {
    ask(QString::fromUtf16(ProgramCaption), text, icon, Ok);
}

bool Prompter::confirm(const QString &text) {
    return ask(QString::fromUtf16(QuestionCaption), text, Icon::Question, Buttons(Yes) | No) == Yes;
}

void Prompter::whenNoBoxOpen(QObject *context, std::function<void()> work) {
    if (!boxOpen()) {
        work();
        return;
    }
    m_deferred.append({context, std::move(work)});
}

void Prompter::boxClosed() {
    // Only the outermost box closing releases the deferred work. Each item is posted to the event
    // loop rather than run here, and items whose context was destroyed are dropped.
    if (--m_openBoxes > 0)
        return;
    const QList<Deferred> deferred = std::exchange(m_deferred, {});
    for (const Deferred &d : deferred)
        if (d.context)
            QMetaObject::invokeMethod(d.context, d.work, Qt::QueuedConnection);
}
