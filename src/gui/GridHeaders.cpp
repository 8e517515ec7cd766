#include "GridHeaders.h"

#include "DesignScale.h"
#include "FixedCellHeaderModel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

#include <algorithm>
#include <cmath>

GridHeaders::GridHeaders(QTableView *view, QAbstractItemModel *grid, Layout layout)
    : QObject(view), m_view(view), m_headers(new FixedCellHeaderModel(view)), m_layout(std::move(layout)) {
    m_headers->setSourceModel(grid);
    view->setModel(m_headers);
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    connect(&m_fitTimer, &QTimer::timeout, this, &GridHeaders::fitToTexts);

    // Headers stand for fixed cells: clicking them selects nothing, dragging their edges sizes.
    for (QHeaderView *header : {view->horizontalHeader(), view->verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setMinimumSectionSize(12);
    }
    // A double click on a column's edge fits it to the rows in view, however many rows the grid has.
    view->horizontalHeader()->setResizeContentsPrecision(0);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_applying)
            m_operatorSized.insert(column);
    });
    view->setCornerButtonEnabled(false);
    m_corner = view->findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner)
        m_corner->installEventFilter(this);
    view->installEventFilter(this);
    m_viewport = view->viewport();
    m_viewport->installEventFilter(this);

    connect(m_headers, &QAbstractItemModel::modelReset, this, &GridHeaders::relayout);
    connect(m_headers, &QAbstractItemModel::layoutChanged, this, &GridHeaders::applyFixed);
    connect(m_headers, &QAbstractItemModel::rowsInserted, this, [this] {
        applyFixed();
        scheduleFit();
    });
    connect(m_headers, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &, int first) {
        applyWidths(first);
        applyFixed();
        scheduleFit();
    });
    connect(m_headers, &QAbstractItemModel::dataChanged, this, [this] {
        applyFixed();
        scheduleFit();
    });
    for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &GridHeaders::scheduleFit);
    relayout();
}

void GridHeaders::relayout() {
    m_view->verticalHeader()->setDefaultSectionSize(m_layout.rowHeight());
    applyWidths(0);
    applyFixed();
    scheduleFit();
}

// The grid's own widths; a column the operator sized keeps its width while the grid's stays the same.
void GridHeaders::applyWidths(int firstColumn) {
    const int columns = m_headers->columnCount();
    const qsizetype known = m_gridWidths.size();
    m_gridWidths.resize(columns);
    for (qsizetype c = known; c < columns; ++c)
        m_gridWidths[c] = -1;
    const double scale = DesignScale(m_view);
    for (int c = std::max(firstColumn, 0); c < columns; ++c) {
        const int width = int(std::lround(m_layout.columnWidth(c) * scale));
        if (m_operatorSized.contains(c) && m_gridWidths[c] == width)
            continue;
        m_operatorSized.remove(c);
        m_gridWidths[c] = width;
        resizeColumn(c, width);
    }
    m_operatorSized.removeIf([columns](int c) { return c >= columns; });
}

void GridHeaders::applyFixed() {
    const int rowCount = m_headers->rowCount(), colCount = m_headers->columnCount();
    const int rows = std::clamp(m_layout.fixedRows(), 0, rowCount);
    const int cols = std::clamp(m_layout.fixedCols(), 0, colCount);
    m_headers->setFixed(cols, rows);
    m_applying = true;
    for (int r = 0; r < std::min(std::max(rows, m_hiddenRows), rowCount); ++r)
        if (m_view->isRowHidden(r) != (r < rows))
            m_view->setRowHidden(r, r < rows);
    for (int c = 0; c < std::min(std::max(cols, m_hiddenCols), colCount); ++c)
        if (m_view->isColumnHidden(c) != (c < cols))
            m_view->setColumnHidden(c, c < cols);
    m_applying = false;
    m_hiddenRows = rows;
    m_hiddenCols = cols;

    // The headers take at least the room the fixed cells had, more where their texts need it.
    QHeaderView *top = m_view->horizontalHeader();
    QHeaderView *side = m_view->verticalHeader();
    top->setVisible(rows > 0);
    side->setVisible(cols > 0);
    top->setMinimumHeight(rows * m_layout.rowHeight());
    int sideWidth = 0;
    for (int c = 0; c < cols; ++c)
        sideWidth += ScaledWidth(m_view, m_layout.columnWidth(c));
    side->setMinimumWidth(sideWidth);
}

void GridHeaders::resizeColumn(int column, int width) {
    m_applying = true;
    m_view->setColumnWidth(column, width);
    m_applying = false;
}

void GridHeaders::scheduleFit() {
    m_fitPending = true;
    m_fitTimer.start();
}

// Only the rows and columns in view are measured: a grid may hold 100 000 rows, and a column
// widens again when a longer text scrolls into view.
void GridHeaders::fitToTexts() {
    m_fitTimer.stop();
    if (!m_view->isVisible() || m_headers->columnCount() == 0)
        return;
    m_fitPending = false;
    const QRect area = m_view->viewport()->rect();
    const int top = m_view->rowAt(area.top());
    const int bottom =
        m_view->rowAt(area.bottom()) >= 0 ? m_view->rowAt(area.bottom()) : m_headers->rowCount() - 1;
    const int left = m_view->columnAt(area.left());
    const int right =
        m_view->columnAt(area.right()) >= 0 ? m_view->columnAt(area.right()) : m_headers->columnCount() - 1;
    if (left < 0)
        return;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int c = left; c <= right; ++c) {
        if (m_view->isColumnHidden(c) || m_operatorSized.contains(c))
            continue;
        int needed = header->isHidden() ? 0 : header->sectionSizeHint(c);
        for (int r = top; top >= 0 && r <= bottom; ++r)
            if (!m_view->isRowHidden(r))
                needed = std::max(needed, textWidth(m_headers->index(r, c)));
        if (needed > m_view->columnWidth(c))
            resizeColumn(c, needed);
    }
}

// The width a cell needs to show its text uncut, with the margins the item views draw it with.
int GridHeaders::textWidth(const QModelIndex &index) const {
    const QString text = index.data().toString();
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(m_view->font());
    qreal width = 0;
    // A wrapped text in a row tall enough for two lines needs only its longest word on a line.
    if (m_view->wordWrap() && m_view->rowHeight(index.row()) >= 2 * metrics.lineSpacing()) {
        for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
            width = std::max(width, metrics.horizontalAdvance(word));
    } else {
        width = metrics.horizontalAdvance(text);
    }
    const int textMargin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    return int(std::ceil(width)) + 2 * textMargin + (m_view->showGrid() ? 1 : 0);
}

bool GridHeaders::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_corner && event->type() == QEvent::Paint) {
        paintCorner(m_corner);
        return true;
    }
    if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        scheduleFit();
    if (watched == m_viewport && event->type() == QEvent::Paint && m_fitPending)
        fitToTexts();
    return QObject::eventFilter(watched, event);
}

// The corner shows the cells where the fixed rows and columns meet, drawn as a header section.
void GridHeaders::paintCorner(QWidget *corner) const {
    QStyleOptionHeader option;
    option.initFrom(m_view);
    option.state = QStyle::State_Raised;
    if (m_view->isEnabled())
        option.state |= QStyle::State_Enabled;
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.orientation = Qt::Horizontal;
    option.text = m_headers->cornerText();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}
