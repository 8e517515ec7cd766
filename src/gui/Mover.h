#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QRubberBand;
class QWidget;

// Lets the operator move a picture inside a rectangle with the left mouse button and resize it
// with fixed proportions by its right or bottom edge (the cursor tells which near the edge).
// A frame follows the drag; the picture itself moves when the button is released.
class TMover : public QObject {
    Q_OBJECT
public:
    enum class DragMode : quint8 { None, Move, ResizeWidth, ResizeHeight };

    explicit TMover(QWidget *image);
    ~TMover() override;

    void SetMoveBounds(const QRect &bounds) { m_moveBounds = bounds; }
    const QRect &MoveBounds() const { return m_moveBounds; }
    // Each answers whether ImageRect changed.
    bool MoveBy(int dx, int dy);
    bool ResizeBy(int delta, bool horizontal);

    const QRect &ImageRect() const { return m_imageRect; }
    DragMode dragMode() const { return m_dragMode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hover(const QPoint &pos);
    void press(const QPoint &pos);
    void drag(const QPoint &pos);
    void release();

    QWidget *m_image;
    QRubberBand *m_frame = nullptr;
    QPoint m_start;
    QRect m_imageRect;
    QRect m_moveBounds;
    double m_aspect = 1;
    DragMode m_dragMode = DragMode::None;
    Qt::CursorShape m_savedCursor = Qt::ArrowCursor;
    bool m_cursorChanged = false;
};
