#include "ScriptedPrompter.h"

Prompter::Button ScriptedPrompter::ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) {
    m_shown.append({caption, text, icon, buttons});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return buttons.testFlag(Yes) ? Yes : Ok;
}
