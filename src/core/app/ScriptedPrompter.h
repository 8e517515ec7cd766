#pragma once

#include "Prompter.h"

#include <QList>
#include <functional>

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
    // Runs while a box is open, as the window's event loop would run (the box's record is there).
    std::function<void(const Shown &)> whileOpen;

private:
    QList<Button> m_answers;
    QList<Shown> m_shown;
};
