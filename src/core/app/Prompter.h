#pragma once

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QObject;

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

    // Whether a box, or another window that waits for the operator (a file dialog, the settings),
    // is open now. Such a window runs its own event loop, so replies, timers and plugged devices are
    // handled while the operator has not answered yet.
    bool boxOpen() const { return m_openBoxes > 0; }
    // Runs work at once when no box is open; otherwise once the last open box is closed, from the
    // event loop (never inside the handler that showed the box). Dropped if context goes first.
    void whenNoBoxOpen(QObject *context, std::function<void()> work);

    // Brackets the time a box or another modal window is shown: implementations that show real
    // boxes hold one while they do, and the window holds one for each of its modal dialogs.
    class OpenBox {
    public:
        explicit OpenBox(Prompter &prompter) : m_prompter(prompter) { ++m_prompter.m_openBoxes; }
        ~OpenBox() { m_prompter.boxClosed(); }
        OpenBox(const OpenBox &) = delete;
        OpenBox &operator=(const OpenBox &) = delete;

    private:
        Prompter &m_prompter;
    };

private:
    void boxClosed();

    struct Deferred {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    int m_openBoxes = 0;
    QList<Deferred> m_deferred;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Prompter::Buttons)

inline constexpr const char16_t *ProgramCaption = u"ОРВЕКС2";
inline constexpr const char16_t *QuestionCaption = u"Внимание!";
