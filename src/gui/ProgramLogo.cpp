#include "ProgramLogo.h"

#include <QPainter>
#include <QSvgRenderer>

// The icon is compiled into the library; a static library has to register it explicitly.
static QString logoPath() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
    return QStringLiteral(":/icons/orvex2.svg");
}

ProgramLogo::ProgramLogo(QWidget *parent) : QWidget(parent) { setFixedSize(33, 33); }

QIcon ProgramLogo::icon() { return QIcon(logoPath()); }

void ProgramLogo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QSvgRenderer(logoPath()).render(&p, QRectF(rect()));
}
