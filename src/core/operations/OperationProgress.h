#pragma once

#include "app/Session.h"

#include <QObject>
#include <QString>

// What the "Ход выполнения" box of the main window shows while a device operation runs: the
// progress bar (ProgressBarExec), the line above it (LabelExecution) and the line below it
// (JvLabelProgressStatus). Kept in the core so the window, the command line and the tests follow
// the same values.
class OperationProgress : public QObject {
    Q_OBJECT
public:
    struct Bar {
        int minimum = 0;
        int maximum = 100;
        int step = 1;
        int position = 0;
        bool visible = false;
    };

    explicit OperationProgress(QObject *parent = nullptr) : QObject(parent) {}

    const Bar &bar() const { return m_bar; }
    const QString &LabelExecution() const { return m_execution; }
    const QString &JvLabelProgressStatus() const { return m_status; }

    // Range 0..maximum, position 0, shown.
    void showBar(int maximum, int step = 1);
    void setPosition(int position);
    // Advances by one step, never past the maximum.
    void stepIt();
    // Position 0 and hidden.
    void hideBar();
    void setExecution(const QString &text);
    void setStatus(const QString &text);

    // Asks the window to show the new texts with its next frame, so they move while replies keep
    // coming.
    void repaintNow() { emit repaintRequested(); }
    // Asks the window to bring a data page to front.
    void showPage(Session::DataPage page) { emit pageRequested(page); }

signals:
    void changed();
    void repaintRequested();
    void pageRequested(Session::DataPage page);

private:
    Bar m_bar;
    QString m_execution;
    QString m_status;
};
