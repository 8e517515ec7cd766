#pragma once

#include <QFlags>
#include <QString>

// Every message box of the program goes through a Prompter: the window shows a real box, the
// command line and the tests answer from a script.
class Prompter {
public:
    enum class Icon { None, Error, Warning, Question, Information };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
    Q_DECLARE_FLAGS(Buttons, Button)

    virtual ~Prompter() = default;

    // Shows the text and answers the button pressed.
    virtual Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) = 0;

    // The device operations' box: caption "ОРВЕКС2", error icon, OK.
    void showError(const QString &text);
    // The same caption with another icon.
    void show(const QString &text, Icon icon);
    // "Внимание!" with the question icon, Yes and No; true for Yes.
    bool confirm(const QString &text);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Prompter::Buttons)

inline constexpr const char16_t *ProgramCaption = u"ОРВЕКС2";
inline constexpr const char16_t *QuestionCaption = u"Внимание!";
