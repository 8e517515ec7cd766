#pragma once

#include "Prompter.h"

#include <QList>

// A Prompter that records every box and answers from a queue (Yes for questions, Ok otherwise
// once the queue is empty). Used by the command line and the tests.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
    };

    Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) override;

    void enqueue(Button answer) { m_answers.append(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    QList<Button> m_answers;
    QList<Shown> m_shown;
};
