#pragma once

#include "app/Prompter.h"

#include <QObject>
#include <memory>
#include <unordered_map>

class QWidget;

// Counts every modal window of the program (file dialogs, the settings, the print dialog) as an
// open box of the prompter while it is on screen, so that what waits for no box to be open — a
// controller plugged in meanwhile — is handled once the operator has closed it, not over it.
class ModalWindowWatcher : public QObject {
public:
    // Watches every window of the application until destroyed.
    explicit ModalWindowWatcher(Prompter &prompter, QObject *parent = nullptr);
    ~ModalWindowWatcher() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void opened(QWidget *window);
    void closed(QWidget *window);

    Prompter &m_prompter;
    std::unordered_map<QWidget *, std::unique_ptr<Prompter::OpenBox>> m_shown;
};
