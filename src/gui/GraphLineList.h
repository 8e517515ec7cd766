#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

class QCustomPlot;

// The graph window's line list as a model over the chart's graphs: one row per line with its
// visibility (check), colour (swatch) and caption with its number. Rows are drawn on demand, so
// a chain of thousands of lines costs no widgets; rows always read the chart, so a row never
// acts on a line that is gone.
class GraphLineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit GraphLineListModel(QCustomPlot *chart, QObject *parent = nullptr);

    // The chart's lines were replaced.
    void reload();
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isLineVisible(int row) const;
    void setLineVisible(int row, bool visible);
    // Every line shown or hidden at once, with one repaint.
    void setAllVisible(bool visible);
    bool allVisible() const;
    QColor lineColor(int row) const;
    void setLineColor(int row, const QColor &color);

signals:
    // The operator showed or hid one line.
    void lineToggled(int row);

private:
    QCustomPlot *m_chart;
    int m_rows = 0;
    int m_hidden = 0;
};

// Draws the rows of the line list and takes their clicks: a left click on the caption or the
// box shows or hides the line; releasing any button over the swatch asks for its colour.
class GraphLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Where a row's swatch is drawn.
    QRect swatchRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

signals:
    void swatchReleased(int row);
};

// The list view of the lines: uniform rows, laid out without measuring every caption.
class GraphLineView : public QListView {
    Q_OBJECT
public:
    explicit GraphLineView(QWidget *parent = nullptr);
    GraphLineDelegate *lineDelegate() const { return m_delegate; }
    // The centre of a row's caption and of its swatch, in viewport coordinates.
    QPoint captionPos(int row) const;
    QPoint swatchPos(int row) const;

private:
    GraphLineDelegate *m_delegate;
};
