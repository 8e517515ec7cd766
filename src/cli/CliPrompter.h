#pragma once

#include "app/Prompter.h"

#include <QString>
#include <functional>

// The message boxes of a command-line run: questions are answered Yes at once (a file that exists
// is replaced), errors and warnings are handed to onMessage, since each of them ends the command.
class CliPrompter : public Prompter {
public:
    std::function<void(const QString &)> onMessage;
    Button ask(const QString &, const QString &text, Icon icon, Buttons buttons) override {
        if (icon != Icon::Question && onMessage)
            onMessage(text);
        return buttons.testFlag(Yes) ? Yes : Ok;
    }
};
