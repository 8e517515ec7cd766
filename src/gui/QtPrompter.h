#pragma once

#include "app/Prompter.h"

class QWidget;

// Message boxes of the window: a QMessageBox over the given parent.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) override;

private:
    QWidget *m_parent;
};
