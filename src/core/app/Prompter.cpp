#include "Prompter.h"

void Prompter::showError(const QString &text) { show(text, Icon::Error); }

void Prompter::show(const QString &text, Icon icon) {
    ask(QString::fromUtf16(ProgramCaption), text, icon, Ok);
}

bool Prompter::confirm(const QString &text) {
    return ask(QString::fromUtf16(QuestionCaption), text, Icon::Question, Buttons(Yes) | No) == Yes;
}
