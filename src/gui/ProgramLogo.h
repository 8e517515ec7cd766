#pragma once

#include <QIcon>
#include <QWidget>

// The program's mark (a thermometric chain with three sensors), drawn from the same SVG the
// desktop entry uses.
class ProgramLogo : public QWidget {
    Q_OBJECT
public:
    explicit ProgramLogo(QWidget *parent = nullptr);
    // The mark as an icon for the windows.
    static QIcon icon();

protected:
    void paintEvent(QPaintEvent *event) override;
};
