/*
 * Keeps one chain's measurements as compact numbers and renders each cell's text only when it is
 * asked for. reset clears the table and sets the view's shape. appendRecord and appendReading
 * store records and their readings, widening or lengthening the grid as they arrive. cell maps
 * (col, row) to (field, position) by view. All readings sit in two parallel flat lists, and each
 * record holds the index of its first reading and its reading count.
 */
#include "MeasTableModel.h"

#include "MeasurementStore.h"
#include "util/DateTimeText.h"
#include "util/StringFunc.h"

#include <cmath>

namespace {

// Header of every reading field, however many readings a record has.
const QString ReadingHeader = QStringLiteral("№/расст. дат.");

// The six numbers of a stored "yyyy-mm-dd hh:nn:ss" text taken apart by position, as the
// controller's wall-clock time; an invalid date-time when any of them is not an integer.
QDateTime parseMeasTime(const QString &text) {
    int part[6];
    const int start[6] = {0, 5, 8, 11, 14, 17};
    const int length[6] = {4, 2, 2, 2, 2, 2};
    // Each part must be an integer at its fixed position; a text that is too short or has a
    // non-digit there gives an invalid time.
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        part[i] = text.mid(start[i], length[i]).toInt(&ok);
        if (!ok)
            return QDateTime();
    }
    return WallClock(QDate(part[0], part[1], part[2]), QTime(part[3], part[4], part[5]));
}

bool isSensorNumber(qint64 tkType) {
    return tkType == 0 || tkType == 3;
}
bool isDistance(qint64 tkType) {
    return tkType == 1 || tkType == 2;
}

} // namespace

MeasTableModel::MeasTableModel(FormatSettings fs, QObject *parent)
    : StringGridModel(parent), m_fs(std::move(fs)) {}

void MeasTableModel::reset(View view, bool groupByLabel) {
    // Also clears the readings, so a reused model keeps nothing of the chain shown before.
    beginBulkChange();
    m_view = view;
    m_byLabel = groupByLabel;
    m_records.clear();
    m_distances.clear();
    m_values.clear();
    setDefaults(20, 80);
    setSize(3, 3);
    // By time the header is row 0; by sensor it is column 0, as fieldText's swap of k and p shows.
    if (m_view == View::ByTime) {
        setFixed(0, 1);
        setColWidth(0, 60);
        setColWidth(1, 110);
    } else {
        setFixed(1, 0);
    }
    endBulkChange();
}

void MeasTableModel::prepare(int records, qsizetype readings) {
    m_records.reserve(records);
    m_distances.reserve(readings);
    m_values.reserve(readings);
    // Sets the full length up front, so appendRecord needs no per-record growth while the count
    // holds.
    setRecordCount(records);
}

void MeasTableModel::setRecordCount(int records) {
    // One position more than records, for the header.
    if (m_view == View::ByTime)
        setRowCount(records + 1);
    else
        setColCount(records + 1);
}

bool MeasTableModel::appendRecord(const StoredRecord &stored) {
    Record record;
    record.measNum = stored.MeasNum;
    record.time = parseMeasTime(stored.MeasTime);
    record.tkSN = stored.TkSN;
    // Records of one chain mostly share their label: one text for all of them.
    record.label = !m_records.isEmpty() && m_records.last().label == stored.LTkLabel ? m_records.last().label
                                                                                     : stored.LTkLabel;
    record.tkType = stored.TkType;
    // The index where this record's readings will start in the flat lists.
    record.firstReading = m_values.size();
    m_records.append(record);
    // Grows only past what prepare set. If 10 records were prepared, the 11th gives 12 > 11, so
    // the table is set to 11 records, that is 12 positions.
    if (m_records.size() + 1 > (m_view == View::ByTime ? RowCount() : ColCount()))
        setRecordCount(int(m_records.size()));
    return record.time.isValid();
}

void MeasTableModel::appendReading(qint64 sensorDistance, double value) {
    Record &record = m_records.last();
    // Readings of a record without a valid time are dropped, so the flat lists hold only the
    // readings that are shown.
    if (!record.time.isValid())
        return;
    m_distances.append(qint16(sensorDistance));
    m_values.append(float(value));
    // The count is raised before the call, so the grid grows to fit the reading just stored.
    growReadingFields(++record.readings);
}

void MeasTableModel::growReadingFields(int readings) {
    if (m_view == View::ByTime) {
        // Reading j is field 3 + j, after the number, date and chain fields, so the table needs
        // readings + 3 fields.
        if (readings + 3 > ColCount())
            setColCount(readings + 3);
    } else if (readings + 3 > RowCount()) {
        setRowCount(readings + 3);
    }
}

QString MeasTableModel::cell(int col, int row) const {
    if (!contains(col, row))
        return QString();
    return m_view == View::ByTime ? fieldText(col, row) : fieldText(row, col);
}

QString MeasTableModel::fieldText(int k, int p) const {
    if (p == 0)
        return headerText(k);
    // Positions made by prepare that no appended record fills yet are empty.
    if (p > m_records.size())
        return QString();
    const Record &record = m_records[p - 1];
    if (k == 0)
        return QString::number(record.measNum);
    // A record with an invalid time shows its number and nothing else.
    if (!record.time.isValid())
        return QString();
    if (k == 1)
        return dateText(record.time);
    if (k == 2)
        return m_byLabel ? QString::number(record.tkSN) : record.label;
    return k - 3 < record.readings ? readingText(record, k - 3) : QString();
}

QString MeasTableModel::headerText(int k) const {
    switch (k) {
    case 0:
        return QStringLiteral("№ замера");
    case 1:
        return QStringLiteral("Дата, время");
    case 2:
        return m_byLabel ? QStringLiteral("Номер косы") : QStringLiteral("Метка косы");
    default:
        return ReadingHeader;
    }
}

QString MeasTableModel::readingText(const Record &record, int j) const {
    const qsizetype at = record.firstReading + j;
    const QString name = sensorName(record.tkType, m_distances[at]);
    // A reading of an unknown TkType gives an empty cell, value included.
    if (name.isEmpty())
        return QString();
    return name + QStringLiteral(": ") + FormatFixed(double(m_values[at]), 2, m_fs);
}

QString MeasTableModel::sensorName(qint64 tkType, qint64 sensorDistance) const {
    if (isSensorNumber(tkType)) {
        // Distances are in hundredths. By time the division truncates: 250 and 260 both give 2. By
        // sensor, nearbyint in the default rounding mode rounds half to even: 250 gives 2, 350
        // gives 4, and 260 gives 3.
        const qint64 number = m_view == View::ByTime ? sensorDistance / 100
                                                     : qint64(std::nearbyint(double(sensorDistance) / 100.0));
        return QStringLiteral("№") + QString::number(number);
    }
    if (isDistance(tkType))
        return u'L' + FormatFixed(double(sensorDistance) / 100.0, 2, m_fs);
    return QString();
}

QString MeasTableModel::dateText(const QDateTime &time) const {
    return FormatDateTimePattern(QStringLiteral("dd.mm.yyyy hh:nn:ss"), time, m_fs);
}
