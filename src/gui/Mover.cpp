/*
 * Filters the mouse events of one widget so the operator can drag it, or drag its right or bottom
 * edge, within the bounds set by SetMoveBounds. Hovering near an edge swaps the cursor. A plain
 * left press then picks the drag mode from that cursor and shows a rubber band over the widget.
 * Each move updates the working rectangle through MoveWithin or ResizeWithin. Release hands that
 * rectangle to the widget. MoveBy and ResizeBy can also be called directly and work on the same
 * rectangle.
 */
#include "Mover.h"

#include "graph/PrintGeometry.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>

namespace {

// How near the right and bottom edges the resize cursors appear.
constexpr int WidthGrip = 8;
// Both grips are distances from the edge in widget pixels. For example, a width of 200 and x of
// 195 gives 5, which is below 8, so the horizontal resize cursor appears.
constexpr int HeightGrip = 6;

} // namespace

// Mouse tracking makes moves arrive with no button held, which hover needs. The mover is a child
// of the widget and is deleted with it.
TMover::TMover(QWidget *image) : QObject(image), m_image(image) {
    m_image->setMouseTracking(true);
    m_image->installEventFilter(this);
}

TMover::~TMover() {
    m_image->removeEventFilter(this);
}

// The result of MoveWithin is always stored; the return value only reports whether it differs from
// the old rectangle.
bool TMover::MoveBy(int dx, int dy) {
    const QRect moved = MoveWithin(m_imageRect, dx, dy, m_moveBounds);
    const bool changed = moved != m_imageRect;
    m_imageRect = moved;
    return changed;
}

// An empty result from ResizeWithin leaves the rectangle as it was.
bool TMover::ResizeBy(int delta, bool horizontal) {
    const std::optional<QRect> resized = ResizeWithin(m_imageRect, delta, horizontal, m_aspect, m_moveBounds);
    if (!resized || *resized == m_imageRect)
        return false;
    m_imageRect = *resized;
    return true;
}

bool TMover::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_image)
        return false;
    // Only the three mouse events below are mouse events: the cast waits for the type check.
    const auto mouse = [event] { return static_cast<QMouseEvent *>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse()->button() == Qt::LeftButton && mouse()->buttons() == Qt::LeftButton &&
            mouse()->modifiers() == Qt::NoModifier)
            press(mouse()->pos());
        // All three mouse event types are consumed, so the widget never sees them. A press with
        // another button or with a modifier is swallowed without starting a drag.
        return true;
    case QEvent::MouseMove:
        m_dragMode == DragMode::None ? hover(mouse()->pos()) : drag(mouse()->pos());
        return true;
    case QEvent::MouseButtonRelease:
        if (m_dragMode != DragMode::None)
            release();
        return true;
    default:
        return false;
    }
}

void TMover::hover(const QPoint &pos) {
    Qt::CursorShape shape;
    // Width is tested first, so near the bottom-right corner the horizontal resize wins.
    if (std::abs(m_image->width() - pos.x()) < WidthGrip)
        shape = Qt::SizeHorCursor;
    else if (std::abs(m_image->height() - pos.y()) < HeightGrip)
        shape = Qt::SizeVerCursor;
    else {
        if (m_cursorChanged) {
            m_image->setCursor(m_savedCursor);
            m_cursorChanged = false;
        }
        return;
    }
    // The previous cursor is saved only on the first change, so a resize cursor is never saved as
    // the one to restore.
    if (!m_cursorChanged) {
        m_savedCursor = m_image->cursor().shape();
        m_cursorChanged = true;
    }
    m_image->setCursor(shape);
}

void TMover::press(const QPoint &pos) {
    m_start = pos;
    m_imageRect = m_image->geometry();
    // The aspect ratio is fixed at press time. Using max(1, ...) keeps a zero height from dividing
    // by zero.
    m_aspect = double(m_imageRect.width()) / std::max(1, m_imageRect.height());
    const Qt::CursorShape shape = m_image->cursor().shape();
    // The mode comes from the cursor hover left on the widget; with no changed cursor the press
    // always moves.
    m_dragMode = !m_cursorChanged             ? DragMode::Move
                 : shape == Qt::SizeHorCursor ? DragMode::ResizeWidth
                 : shape == Qt::SizeVerCursor ? DragMode::ResizeHeight
                                              : DragMode::Move;
    if (!m_frame)
        m_frame = new QRubberBand(QRubberBand::Rectangle, m_image->parentWidget());
    m_frame->setGeometry(m_imageRect);
    m_frame->show();
    m_frame->raise();
}

void TMover::drag(const QPoint &pos) {
    bool changed = false;
    switch (m_dragMode) {
    case DragMode::Move:
        // Deltas are measured from m_start, which advances only when the rectangle changed. A step
        // the bounds refused, say 3 pixels, is therefore added to the next one, say 2, giving 5.
        changed = MoveBy(pos.x() - m_start.x(), pos.y() - m_start.y());
        break;
    case DragMode::ResizeWidth:
        changed = ResizeBy(pos.x() - m_start.x(), true);
        break;
    case DragMode::ResizeHeight:
        changed = ResizeBy(pos.y() - m_start.y(), false);
        break;
    case DragMode::None:
        break;
    }
    if (!changed)
        return;
    m_frame->setGeometry(m_imageRect);
    m_start = pos;
}

void TMover::release() {
    m_dragMode = DragMode::None;
    if (m_frame)
        m_frame->hide();
    // Only now does the widget itself take the new place and size.
    m_image->setGeometry(m_imageRect);
}
