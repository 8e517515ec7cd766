#pragma once

#include <QFrame>
#include <QLabel>

// A colour swatch: a small framed square in one colour that reports a mouse release of any
// button on it (the graph window opens its colour dialog then).
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(int size, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void released();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_color = Qt::black;
};

// A label that reports a click (the line list's captions toggle their line).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
