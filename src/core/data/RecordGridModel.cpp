/*
 * Renders records from a shared list as grid cells on demand and tells attached views how far the
 * grid has grown in rows and columns. cellText turns a row into a record index, (row-1)/3, and a
 * line within that record, then hands off to topRowText or bottomRowText; each column from
 * MinColumns on shows one reading. Each list append must sit between beginAppendRecord and
 * endAppendRecord. While appends are held, begin announces nothing and end only arms the batch
 * timer, so showHeldAppends later announces every unseen record in one insert. m_shown and
 * m_columns count what views know of, while gridRecords and m_neededColumns count what exists.
 */
#include "RecordGridModel.h"

#include "util/DateTimeText.h"
#include "util/StringFunc.h"

#include <QSize>

// Memory grid: rows are 25 px high, the first four columns take the listed widths and any later
// column is 35 px wide.
const RecordGridModel::Layout RecordGridModel::MemoryLayout{25, 35, {20, 70, 220, 45}};
const RecordGridModel::Layout RecordGridModel::CurrentLayout{20, 35, {25, 70, 220, 45}};

namespace RecordText {

QString Identification(const TOrvex2DataRec &r) {
    const QString number = r.TkType != 0 ? QString::number(r.TkNum) : QStringLiteral("---");
    if (r.isLogger())
        return QStringLiteral("логгер: \"") + r.LTkLabel + QStringLiteral("\"; коса №") + number;
    return QStringLiteral("коса:\"") + r.LTkLabel + QStringLiteral("\"; №") + number;
}

bool IsSensorNumberType(quint8 tkType) {
    return tkType == 0 || tkType == 3;
}
bool IsDistanceType(quint8 tkType) {
    return tkType == 1 || tkType == 2;
}

// The distance is in hundredths. For example, 1234 gives "12" for types 0 and 3 and 12.34 with two
// decimals for types 1 and 2, and -150 gives "-1" for type 0.
QString Position(qint16 distance, quint8 tkType, const FormatSettings &fs) {
    if (IsSensorNumberType(tkType))
        return QString::number(distance / 100); // integer division truncates toward zero
    if (IsDistanceType(tkType))
        return FormatFixed(distance / 100.0, 2, fs);
    return QString();
}

// LVcc is divided by 100, so 365 shows as 3.65, written with the decimal separator of fs.
QString LoggerParameters(const TOrvex2DataRec &r, const FormatSettings &fs) {
    return QStringLiteral("датч.:%1; ош.:%2; U:").arg(r.SensorCount).arg(r.LErrCode) +
           FormatFixed(r.LVcc / 100.0, 2, fs) +
           QStringLiteral("В; пер.:%1ч; зам.:%2").arg(r.LMeasPeriod).arg(r.LMeasCount);
}

} // namespace RecordText

// m_first starts at the list's current size, so records already in the list are never shown and
// the grid starts empty.
RecordGridModel::RecordGridModel(const QList<TOrvex2DataRec> &records, Numbering numbering, Layout layout,
                                 FormatSettings fs, QObject *parent)
    : QAbstractTableModel(parent), m_records(records), m_numbering(numbering), m_layout(std::move(layout)),
      m_fs(std::move(fs)), m_first(int(records.size())) {
    // Single-shot timer: endAppendRecord starts it while appends are held, and its timeout shows
    // the held batch, so a batch reaches the views at most once every AppendBatchMs.
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(AppendBatchMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &RecordGridModel::showHeldAppends);
}

// The grid keeps at least 2 rows, the header plus one empty row; n shown records give 3n+1 rows,
// so 2 records give 7.
int RecordGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rowsFor(m_shown);
}

int RecordGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return cellText(index.column(), index.row());
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == ColumnWidthRole)
            return columnWidth(section);
        if (role == Qt::SizeHintRole)
            return QSize(columnWidth(section), m_layout.defaultRowHeight);
    } else if (role == Qt::SizeHintRole) {
        return QSize(-1, m_layout.defaultRowHeight);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int RecordGridModel::columnWidth(int column) const {
    return column < m_layout.columnWidths.size() ? m_layout.columnWidths[column]
                                                 : m_layout.defaultColumnWidth;
}

QString RecordGridModel::headerText(int column) const {
    static const QStringList Captions{QStringLiteral("№"), QStringLiteral("Дата, время"),
                                      QStringLiteral("Параметры"), QStringLiteral("Ед. изм.")};
    // Columns past the four captions are numbered from 1: column 4 reads "1" and column 5 reads
    // "2".
    return column < Captions.size() ? Captions[column] : QString::number(column - MinColumns + 1);
}

QString RecordGridModel::cellText(int column, int row) const {
    if (column < 0 || column >= m_columns || row < 0)
        return QString();
    if (row == 0)
        return headerText(column);
    const int gridIndex = (row - 1) / 3;
    // Records appended under a hold but not yet announced stay blank, as do the empty rows of an
    // empty grid.
    if (gridIndex >= m_shown)
        return QString();
    const TOrvex2DataRec &r = recordAt(gridIndex);
    switch ((row - 1) % 3) {
    case 0:
        return topRowText(r, gridIndex, column);
    case 1:
        return bottomRowText(r, column);
    default:
        return QString(); // the row between two records
    }
}

QString RecordGridModel::topRowText(const TOrvex2DataRec &r, int gridIndex, int column) const {
    switch (column) {
    case 0:
        // In the current-data grid the number is the 1-based place since the last reset, not
        // anything stored in the record.
        return QString::number(m_numbering == Numbering::ByMeasNum ? qint64(r.MeasNum)
                                                                   : qint64(gridIndex + 1));
    case 1:
        return FormatDateTimePattern(QStringLiteral("dd/mm/yyyy"), r.MeasTime, m_fs);
    case 2:
        return RecordText::Identification(r);
    case 3:
        // Unit label of the position row; TkType values above 3 leave it empty.
        if (RecordText::IsSensorNumberType(r.TkType))
            return QStringLiteral("№ дат.");
        return RecordText::IsDistanceType(r.TkType) ? QStringLiteral("L, м") : QString();
    default:
        return positionText(r, column - MinColumns);
    }
}

QString RecordGridModel::bottomRowText(const TOrvex2DataRec &r, int column) const {
    switch (column) {
    case 0:
        return QString();
    case 1:
        return FormatDateTimePattern(QStringLiteral("hh:nn:ss"), r.MeasTime, m_fs);
    case 2:
        return parameters(r);
    case 3:
        return r.TkType <= 3 ? QStringLiteral("T, °C") : QString();
    default: {
        // Readings start at column 4. Columns widened for a record with more sensors stay blank
        // for shorter records.
        const int reading = column - MinColumns;
        return reading < r.shownReadings() ? FormatFixed(r.SensorData[reading].SensorVal, 2, m_fs)
                                           : QString();
    }
    }
}

QString RecordGridModel::parameters(const TOrvex2DataRec &r) const {
    if (r.RecordType == LoggerRecordType)
        return RecordText::LoggerParameters(r, m_fs);
    return QStringLiteral("датчиков:%1").arg(r.SensorCount);
}

QString RecordGridModel::positionText(const TOrvex2DataRec &r, int reading) const {
    if (reading >= r.shownReadings())
        return QString();
    return RecordText::Position(r.SensorData[reading].SensorDistance, r.TkType, m_fs);
}

// Must run before the list grows, because it announces rows for gridRecords()+1 while gridRecords
// still counts the old list. Under a hold it announces nothing.
void RecordGridModel::beginAppendRecord() {
    if (m_holds == 0)
        insertRowsUpTo(gridRecords() + 1);
}

void RecordGridModel::endAppendRecord() {
    // Reads the record just appended, so it must run after the append. A record with 10 sensors
    // needs 14 columns, and the target never shrinks.
    m_neededColumns = std::max(m_neededColumns, recordAt(gridRecords() - 1).SensorCount + MinColumns);
    if (m_holds > 0) {
        // Starting the timer only when it is idle lets the first append of a batch set the
        // deadline; later appends don't push it back.
        if (!m_batchTimer.isActive())
            m_batchTimer.start();
        return;
    }
    // m_shown is updated before endInsertRows so that rowCount already includes the new rows when
    // views react.
    m_shown = gridRecords();
    endInsertRows();
    growColumns();
}

// Announces the rows of the records up to the given count. The first record takes the empty row
// 1, which moves down to separate it from the next.
void RecordGridModel::insertRowsUpTo(int records) {
    // With m_shown 0 and 1 record: before is 2, first is 1 and the last row is 1+4-2-1 = 2. With
    // m_shown 1 and 3 records: rows 4 to 9 are announced.
    const int before = rowsFor(m_shown);
    const int first = m_shown == 0 ? 1 : before;
    beginInsertRows(QModelIndex(), first, first + rowsFor(records) - before - 1);
}

void RecordGridModel::growColumns() {
    if (m_neededColumns <= m_columns)
        return;
    // The new columns are announced from the current count up to the needed count minus one, and
    // only once the last release or the timer gets here.
    beginInsertColumns(QModelIndex(), m_columns, m_neededColumns - 1);
    m_columns = m_neededColumns;
    endInsertColumns();
}

void RecordGridModel::holdAppends() {
    ++m_holds;
}

void RecordGridModel::releaseAppends() {
    // An unbalanced release is ignored. The last release shows everything at once, without waiting
    // for the timer.
    if (m_holds == 0)
        return;
    if (--m_holds == 0)
        showHeldAppends();
}

void RecordGridModel::showHeldAppends() {
    // Stopping the timer keeps a pending timeout from running again after a direct call. Rows are
    // announced only when unseen records exist, but columns are still checked.
    m_batchTimer.stop();
    if (gridRecords() > m_shown) {
        insertRowsUpTo(gridRecords());
        m_shown = gridRecords();
        endInsertRows();
    }
    growColumns();
}

void RecordGridModel::resetGrid(const std::function<void()> &changeList) {
    beginResetModel();
    // changeList runs between beginResetModel and endResetModel, so views never see the list
    // change while counts are stale. m_first is taken after it, so whatever the list then holds
    // stays hidden.
    if (changeList)
        changeList();
    m_batchTimer.stop();
    m_first = int(m_records.size());
    m_shown = 0;
    m_columns = MinColumns;
    m_neededColumns = MinColumns;
    endResetModel();
}
