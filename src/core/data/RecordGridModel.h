#pragma once

#include "Orvex2DataRec.h"
#include "util/FormatSettings.h"

#include <QAbstractTableModel>
#include <QList>
#include <QTimer>
#include <functional>

// The memory grid and the current-data grid: records rendered three rows each below one header
// row, as (column, row) cells of text. The model keeps a reference to the record list, never cell
// texts: every cell is rendered when asked, so 100 000 records cost no more than the records.
//
// The grid shows the records appended to the list since its last reset; a reset of the grid alone
// (a download or a polling start) leaves the list as it is.
class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Column 0 of a record's top row: its MeasNum (memory grid) or its place in the grid
    // (current-data grid).
    enum class Numbering { ByMeasNum, ByGridCount };

    struct Layout {
        int defaultRowHeight;
        int defaultColumnWidth;
        QList<int> columnWidths; // of the first columns; the others have the default width
    };
    static const Layout MemoryLayout;
    static const Layout CurrentLayout;

    // Each header cell answers its width in pixels (height: the default row height) here and, as
    // a QSize, under Qt::SizeHintRole.
    static constexpr int ColumnWidthRole = Qt::UserRole + 1;

    static constexpr int MinRows = 2;
    static constexpr int MinColumns = 4;

    RecordGridModel(const QList<TOrvex2DataRec> &records, Numbering numbering, Layout layout,
                    FormatSettings fs, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of cell (column, row); row 0 is the header row, column 0 the fixed column.
    QString cellText(int column, int row) const;
    int fixedRows() const { return 1; }
    int fixedColumns() const { return 1; }
    int columnWidth(int column) const;
    int defaultRowHeight() const { return m_layout.defaultRowHeight; }

    // Records rendered since the last reset (MemoryGridRecords or CurrentGridRecords), including
    // those appended while appends are held and not yet shown.
    int gridRecords() const { return int(m_records.size()) - m_first; }

    // Around appending one record to the list: the grid grows by its rows and, when its
    // SensorCount needs them, by columns (the column count never shrinks here).
    void beginAppendRecord();
    void endAppendRecord();

    // Long work (a download, a data file) holds appends: the records appended meanwhile reach the
    // views together, at most every AppendBatchMs and when the last hold is released, so a view
    // lays itself out and scrolls once per batch instead of once per record. Holds nest.
    static constexpr int AppendBatchMs = 100;
    void holdAppends();
    void releaseAppends();
    // Shows the records appended so far at once.
    void showHeldAppends();
    // Back to 2 rows and 4 columns with no record shown; records appended later are shown.
    // changeList runs inside the reset, for an owner that empties the list at the same time.
    void resetGrid(const std::function<void()> &changeList = {});

private:
    const TOrvex2DataRec &recordAt(int gridIndex) const { return m_records[m_first + gridIndex]; }
    QString headerText(int column) const;
    QString topRowText(const TOrvex2DataRec &r, int gridIndex, int column) const;
    QString bottomRowText(const TOrvex2DataRec &r, int column) const;
    QString identification(const TOrvex2DataRec &r) const;
    QString parameters(const TOrvex2DataRec &r) const;
    QString positionText(const TOrvex2DataRec &r, int reading) const;
    int rowsFor(int records) const { return std::max(MinRows, 3 * records + 1); }
    void insertRowsUpTo(int records);
    void growColumns();

    const QList<TOrvex2DataRec> &m_records;
    Numbering m_numbering;
    Layout m_layout;
    FormatSettings m_fs;
    int m_first = 0;
    int m_shown = 0;            // records the views know of
    int m_columns = MinColumns; // columns the views know of
    int m_neededColumns = MinColumns;
    int m_holds = 0;
    QTimer m_batchTimer;
};

// The texts the grids and the data file share.
namespace RecordText {
// "коса:\"LABEL\"; №17" or "логгер: \"LABEL\"; коса №17" ("---" for TkType 0).
QString Identification(const TOrvex2DataRec &r);
// Units of the position row: "№ дат." (grid) for TkType 0 and 3, "L, м" for 1 and 2, else empty.
bool IsSensorNumberType(quint8 tkType);
bool IsDistanceType(quint8 tkType);
// The position of a reading as shown: the sensor number (truncated) or metres with "%.2f";
// empty for other TkType values.
QString Position(qint16 distance, quint8 tkType, const FormatSettings &fs);
// The logger parameters "датч.:N; ош.:E; U:3,65В; пер.:P ч; зам.:C".
QString LoggerParameters(const TOrvex2DataRec &r, const FormatSettings &fs);
} // namespace RecordText
