/*
 * Computes the geometry for printing the graph: the plot's size and aspect, its placement in the
 * printable part of a sheet picture, and the mapping of that picture's rectangles onto the printer
 * page. MoveWithin and ResizeWithin let the image be dragged and resized on the sheet while it
 * stays inside the bounds and keeps its aspect. All rounding goes through RoundHalfEven.
 */
#include "PrintGeometry.h"

#include "GraphScale.h"

#include <algorithm>

namespace {

constexpr int MinPlotWidth = 100;
constexpr int MinPlotHeight = 75;
constexpr int MinImageWidth = 18;
constexpr int MinImageHeight = 14;
constexpr double RelayoutTolerance = 0.02;

int roundToInt(double v) {
    return int(RoundHalfEven(v));
}

// Edges are kept as left/top/right/bottom with right and bottom exclusive, as the page picture
// and the mover count them.
struct Edges {
    int left, top, right, bottom;
    static Edges of(const QRect &r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    QRect rect() const { return QRect(left, top, right - left, bottom - top); }
};

} // namespace

QRect FitRect(int width, int height, double aspect) {
    // The height the full width would need; for 200×100 with aspect 1 that is 200, too tall, so
    // the result is the 100×100 square at x 50.
    const int c = roundToInt(width / aspect);
    if (height < c) {
        const int w = roundToInt(height * aspect);
        return QRect((width - w) / 2, 0, w, height);
    }
    return QRect(0, (height - c) / 2, width, c);
}

bool IsPrintableSize(QSize size) {
    return size.width() > 0 && size.height() > 0;
}

QSize EnsurePlotSize(QSize size) {
    if (!IsPrintableSize(size) || (size.width() >= MinPlotWidth && size.height() >= MinPlotHeight))
        return size;
    // The larger factor lifts both sides to their minimums and keeps the proportions; 50×50 scales
    // by 2, giving 101×101.
    const double k = std::max(double(MinPlotHeight) / size.height(), double(MinPlotWidth) / size.width());
    return QSize(int(size.width() * k) + 1, int(size.height() * k) + 1);
}

QRect PrintableArea(const QRect &sheet) {
    // A tenth of the sheet is left on each side, and at least one pixel even for tiny sheets.
    const int dx = std::max(1, roundToInt(0.1 * sheet.width()));
    const int dy = std::max(1, roundToInt(0.1 * sheet.height()));
    return sheet.adjusted(dx, dy, -dx, -dy);
}

QRect PlotPlacement(const QRect &printable, QSize plot, bool fitToPage) {
    if (fitToPage || !IsPrintableSize(plot))
        return printable;
    return FitRect(printable.width(), printable.height(), double(plot.width()) / plot.height())
        .translated(printable.topLeft());
}

bool ProportionsChanged(QSize oldPlot, QSize newPlot) {
    if (!IsPrintableSize(oldPlot) || !IsPrintableSize(newPlot))
        return true;
    const double ratio =
        double(oldPlot.height()) * newPlot.width() / (double(newPlot.height()) * oldPlot.width());
    return std::abs(ratio - 1) > RelayoutTolerance;
}

QRect PrintOutputRect(const QRect &sheet, const QRect &image, QSize page) {
    const double pw = page.width(), ph = page.height();
    // Each edge is scaled by the page-to-sheet ratio, measured from the sheet's top-left corner.
    return QRect(roundToInt(pw * (image.left() - sheet.left()) / sheet.width()),
                 roundToInt(ph * (image.top() - sheet.top()) / sheet.height()),
                 roundToInt(pw * image.width() / sheet.width()),
                 roundToInt(ph * image.height() / sheet.height()));
}

QRect MoveWithin(const QRect &rect, int dx, int dy, const QRect &bounds) {
    QRect r = rect.translated(dx, dy);
    const Edges b = Edges::of(bounds);
    // Each clamp moves the rectangle rather than shrinking it, so its size never changes.
    if (r.top() < b.top)
        r.moveTop(b.top);
    if (r.left() < b.left)
        r.moveLeft(b.left);
    if (r.top() + r.height() > b.bottom)
        r.moveTop(b.bottom - r.height());
    if (r.left() + r.width() > b.right)
        r.moveLeft(b.right - r.width());
    return r;
}

std::optional<QRect> ResizeWithin(const QRect &rect, int delta, bool horizontal, double aspect,
                                  const QRect &bounds) {
    const Edges b = Edges::of(bounds);
    Edges e = Edges::of(rect);
    if (horizontal) {
        // The drag moves the right edge and the height follows from the aspect; if that overruns
        // the bottom, the width is cut back to match.
        e.right = std::min(e.right + delta, b.right);
        if (e.right - e.left < MinImageWidth)
            e.right = e.left + MinImageWidth;
        e.bottom = e.top + roundToInt((e.right - e.left) / aspect);
        if (e.bottom > b.bottom) {
            e.right = e.left + roundToInt(aspect * (b.bottom - e.top));
            e.bottom = b.bottom;
        }
    } else {
        e.bottom = std::min(e.bottom + delta, b.bottom);
        if (e.bottom - e.top < MinImageHeight)
            e.bottom = e.top + MinImageHeight;
        e.right = e.left + roundToInt((e.bottom - e.top) * aspect);
        if (e.right > b.right) {
            e.right = b.right;
            e.bottom = e.top + roundToInt((b.right - e.left) / aspect);
        }
    }
    // Nothing is answered when the rounded result overruns the bounds or is not strictly larger
    // than the minimum image size.
    const bool fits = e.right <= b.right && e.bottom <= b.bottom && e.bottom - e.top > MinImageHeight &&
                      e.right - e.left > MinImageWidth;
    if (!fits)
        return std::nullopt;
    return e.rect();
}
