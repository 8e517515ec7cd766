/*
 * Two small widgets that turn a mouse release into a signal. ColorSwatch also paints itself as a
 * rounded square in its colour, with a one-pixel outline in the text colour.
 */
#include "ClickableControls.h"

#include <QMouseEvent>
#include <QPainter>

ColorSwatch::ColorSwatch(int size, QWidget *parent) : QFrame(parent) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setColor(const QColor &color) {
    m_color = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(m_color);
    // The half-pixel inset keeps the antialiased one-pixel outline inside the widget, so its edges
    // are not cut.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing outside the swatch after pressing on it emits nothing.
    if (rect().contains(event->pos()))
        emit released();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event) {
    // Only the left button counts here, unlike the swatch.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked();
}
