/*
 * Every row reads its caption, check state and swatch colour straight from the chart's graphs when
 * asked, and the model keeps only a row count and a count of hidden lines, both rebuilt by reload.
 * Visibility and colour changes go through the model's setters, which change the graph, adjust the
 * hidden count and emit dataChanged for the one role they touched. The delegate turns a mouse
 * release into either a swatch signal or a check toggle through setData. The view lays rows out
 * with that delegate so it can report where a row's caption and swatch sit.
 */
#include "GraphLineList.h"

#include <QMouseEvent>
#include <qcustomplot.h>

GraphLineListModel::GraphLineListModel(QCustomPlot *chart, QObject *parent)
    : QAbstractListModel(parent), m_chart(chart) {}

void GraphLineListModel::reload() {
    beginResetModel();
    // The hidden count is rebuilt here so allVisible needs no walk over the graphs; between
    // reloads only setLineVisible and setAllVisible keep it in step.
    m_rows = m_chart->graphCount();
    m_hidden = 0;
    for (int i = 0; i < m_rows; ++i)
        m_hidden += m_chart->graph(i)->visible() ? 0 : 1;
    endResetModel();
}

int GraphLineListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant GraphLineListModel::data(const QModelIndex &index, int role) const {
    // Both the row count of the last reload and the chart's current graph count are checked, so a
    // row past either returns nothing.
    if (!index.isValid() || index.row() >= m_rows || index.row() >= m_chart->graphCount())
        return {};
    const QCPGraph *g = m_chart->graph(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A line named T1 in the third row reads "T1 (3)": the number is the row plus one.
        return g->name() + QStringLiteral(" (") + QString::number(index.row() + 1) + u')';
    case Qt::CheckStateRole:
        return g->visible() ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        return g->pen().color();
    default:
        return {};
    }
}

bool GraphLineListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Only check changes are taken; lineToggled is emitted after setLineVisible even when that
    // call changed nothing.
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows)
        return false;
    setLineVisible(index.row(), value.toInt() == Qt::Checked);
    emit lineToggled(index.row());
    return true;
}

Qt::ItemFlags GraphLineListModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

bool GraphLineListModel::isLineVisible(int row) const {
    return row >= 0 && row < m_rows && row < m_chart->graphCount() && m_chart->graph(row)->visible();
}

void GraphLineListModel::setLineVisible(int row, bool visible) {
    if (row < 0 || row >= m_rows || row >= m_chart->graphCount())
        return;
    QCPGraph *g = m_chart->graph(row);
    // An unchanged visibility returns before the hidden count is touched, so repeated calls cannot
    // move it.
    if (g->visible() == visible)
        return;
    g->setVisible(visible);
    m_hidden += visible ? -1 : 1;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::CheckStateRole});
    m_chart->replot();
}

void GraphLineListModel::setAllVisible(bool visible) {
    const int n = std::min(m_rows, m_chart->graphCount());
    for (int i = 0; i < n; ++i)
        m_chart->graph(i)->setVisible(visible);
    // The hidden count is set outright rather than adjusted, and one replot follows for all lines.
    m_hidden = visible ? 0 : n;
    if (n > 0)
        emit dataChanged(index(0), index(n - 1), {Qt::CheckStateRole});
    m_chart->replot();
}

bool GraphLineListModel::allVisible() const {
    return m_hidden == 0;
}

QColor GraphLineListModel::lineColor(int row) const {
    return row >= 0 && row < m_rows && row < m_chart->graphCount() ? m_chart->graph(row)->pen().color()
                                                                   : QColor();
}

void GraphLineListModel::setLineColor(int row, const QColor &color) {
    if (row < 0 || row >= m_rows || row >= m_chart->graphCount())
        return;
    QCPGraph *g = m_chart->graph(row);
    // Only the pen's colour changes; its width and style stay as they were.
    QPen pen = g->pen();
    pen.setColor(color);
    g->setPen(pen);
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {Qt::DecorationRole});
}

QRect GraphLineDelegate::swatchRect(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    // The option is filled from the model, including the DecorationRole colour, so the style
    // places the swatch where painting puts it.
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
}

bool GraphLineDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true; // the release acts
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release over the swatch, with any button, only asks for a colour; a left release
        // elsewhere in the row flips the check through the model, so lineToggled follows.
        if (swatchRect(option, index).contains(mouse->position().toPoint())) {
            emit swatchReleased(index.row());
        } else if (mouse->button() == Qt::LeftButton) {
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true;
    }
    default:
        // Other events get the standard handling.
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

GraphLineView::GraphLineView(QWidget *parent) : QListView(parent), m_delegate(new GraphLineDelegate(this)) {
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The icon size is the size of each row's colour swatch.
    setIconSize(QSize(11, 11));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QPoint GraphLineView::captionPos(int row) const {
    const QRect r = visualRect(model()->index(row, 0));
    // The point lies 4 pixels in from the row's right edge, at its vertical middle.
    return QPoint(r.right() - 4, r.center().y());
}

QPoint GraphLineView::swatchPos(int row) const {
    const QModelIndex index = model()->index(row, 0);
    QStyleOptionViewItem option;
    // The option is built the way the view paints its rows, so the delegate's swatch rect matches
    // the one drawn.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->swatchRect(option, index).center();
}
