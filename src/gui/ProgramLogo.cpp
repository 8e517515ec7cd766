#include "ProgramLogo.h"

#include <QPainter>

ProgramLogo::ProgramLogo(QWidget *parent) : QWidget(parent) { setFixedSize(33, 33); }

void ProgramLogo::paint(QPainter &p, const QRectF &r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(r, r.width() * 0.18, r.height() * 0.18);
    // The cable, hanging down the middle, with three sensors on it.
    const double cx = r.center().x();
    p.setPen(QPen(QColor(0xe8, 0xee, 0xf6), r.width() * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, r.top() + r.height() * 0.14), QPointF(cx, r.bottom() - r.height() * 0.14));
    p.setPen(Qt::NoPen);
    const QColor sensors[] = {QColor(0xf5, 0x6b, 0x4b), QColor(0xf5, 0xb9, 0x42), QColor(0x5c, 0xc6, 0xe8)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(sensors[i]);
        const double y = r.top() + r.height() * (0.28 + 0.22 * i);
        p.drawEllipse(QPointF(cx, y), r.width() * 0.12, r.width() * 0.12);
    }
    p.restore();
}

void ProgramLogo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paint(p, QRectF(rect()));
}
