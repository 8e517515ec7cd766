/*
 * Records each box, holds it open while the whileOpen hook runs, then answers from the queue.
 */
#include "ScriptedPrompter.h"

Prompter::Button ScriptedPrompter::ask(const QString &caption, const QString &text, Icon icon,
                                       Buttons buttons) {
    m_shown.append({caption, text, icon, buttons});
    OpenBox open(*this);
    if (whileOpen) {
        const Shown shown = m_shown.last(); // the hook may show further boxes
        whileOpen(shown);
    }
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // For example, Yes|No gives Yes and Ok alone gives Ok.
    return buttons.testFlag(Yes) ? Yes : Ok;
}
