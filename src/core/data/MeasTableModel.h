#pragma once

#include "StringGridModel.h"
#include "util/FormatSettings.h"

#include <QDateTime>
#include <QList>

struct StoredRecord;

// The measurement table of one chain: one row per measurement by time (its readings to the right),
// or one column per measurement by sensor (its readings below). The model keeps the chain's
// records and readings in compact form and renders every cell, headers included, when it is asked
// for it, so a chain of 100 000 measurements costs the numbers it holds and no text per cell.
//
// A table is built by reset(), then appendRecord() for each record in table order, each followed
// by appendReading() for its readings in position order.
class MeasTableModel : public StringGridModel {
    Q_OBJECT
public:
    enum class View { ByTime, BySensor };

    explicit MeasTableModel(FormatSettings fs, QObject *parent = nullptr);

    QString cell(int col, int row) const override;

    // The empty table of this view and grouping: headers, fixed rows or columns and widths.
    void reset(View view, bool groupByLabel);
    // Appends the record after the last one. A record whose MeasTime text does not take apart into
    // a date and time shows only its number, and its readings are left out. Answers whether the
    // record's readings are shown.
    bool appendRecord(const StoredRecord &record);
    // A reading of the record appended last.
    void appendReading(qint64 sensorDistance, double value);

    View view() const { return m_view; }
    // The wall-clock time of the record appended last (invalid when it shows only its number).
    const QDateTime &lastTime() const { return m_records.last().time; }
    // "dd.mm.yyyy hh:nn:ss" of a record's time, as its date cell shows it.
    QString dateText(const QDateTime &time) const;
    // A reading's name in this view: "№3" (TkType 0 and 3: the sensor number, truncated by time,
    // rounded half to even by sensor) or "L1,50" (TkType 1 and 2: metres); empty for other types.
    QString sensorName(qint64 tkType, qint64 sensorDistance) const;
    // Sets the table's length to this many records, and makes room for about this many readings,
    // ahead of appending them.
    void prepare(int records, qsizetype readings);
    int recordCount() const { return int(m_records.size()); }
    // Every record whose readings are shown, in table order: onRecord(tkType, time), then
    // onReading(sensorDistance, value) for each of its readings in position order.
    template <typename OnRecord, typename OnReading>
    void visitShownReadings(OnRecord onRecord, OnReading onReading) const {
        for (const Record &record : m_records) {
            if (!record.time.isValid())
                continue;
            onRecord(record.tkType, record.time);
            for (qsizetype i = record.firstReading, end = i + record.readings; i < end; ++i)
                onReading(qint64(m_distances[i]), double(m_values[i]));
        }
    }

private:
    struct Record {
        qint64 measNum = 0;
        QDateTime time; // invalid: only the number is shown
        qint64 tkSN = 0;
        QString label;
        qint64 tkType = 0;
        qsizetype firstReading = 0;
        int readings = 0;
    };

    // The cell of field k (0 number, 1 date, 2 chain, 3.. readings) of table position p (0 the
    // header, 1.. the records): (k, p) by time, (p, k) by sensor.
    QString fieldText(int k, int p) const;
    QString headerText(int k) const;
    QString readingText(const Record &record, int j) const;
    void setRecordCount(int records);
    // Readings shown at most by one record: the table is that wide (by time) or tall (by sensor).
    void growReadingFields(int readings);

    FormatSettings m_fs;
    View m_view = View::ByTime;
    bool m_byLabel = true;
    QList<Record> m_records;
    // Every reading of every shown record, record after record: positions and temperatures apart,
    // so a reading costs 6 bytes. The temperatures are the singles the controller sent; the store
    // keeps each as its 15-digit text reads, which formats and draws the same.
    QList<qint16> m_distances;
    QList<float> m_values;
};
