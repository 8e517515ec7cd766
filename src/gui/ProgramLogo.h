#pragma once

#include <QWidget>

// The program's mark: a thermometric chain of sensors on a cable, drawn so it scales to any size.
class ProgramLogo : public QWidget {
    Q_OBJECT
public:
    explicit ProgramLogo(QWidget *parent = nullptr);
    static void paint(QPainter &painter, const QRectF &area);

protected:
    void paintEvent(QPaintEvent *event) override;
};
