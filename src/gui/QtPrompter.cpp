/*
 * Implements Prompter::ask with a modal QMessageBox. The prompter's icon and button flags are
 * translated into Qt's, and the box runs while an OpenBox is held. The pressed standard button is
 * then mapped back to the prompter's value.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Prompter::Icon::None, and any value not listed, gives a box without an icon.
QMessageBox::Icon boxIcon(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Error:
        return QMessageBox::Critical;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Prompter::Button QtPrompter::ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, m_parent);
    const std::pair<Button, QMessageBox::StandardButton> map[] = {
        {Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Ok, QMessageBox::Ok}, {Cancel, QMessageBox::Cancel}};
    for (const auto &[ours, theirs] : map)
        if (buttons.testFlag(ours))
            box.addButton(theirs);
    // A box asked in the middle of busy work shows the normal cursor; the busy one comes back after.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The box counts as open for the prompter while exec runs. The count drops when the function
    // returns, after the busy cursor is back.
    OpenBox open(*this);
    const int pressed = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    for (const auto &[ours, theirs] : map)
        if (pressed == theirs)
            return ours;
    // A box closed without one of its buttons falls back to Cancel if offered, else No, else Ok.
    // For example, a Yes|No box closed that way answers No.
    return buttons.testFlag(Cancel) ? Cancel : buttons.testFlag(No) ? No : Ok;
}
