#pragma once

#include "DataFileFormat.h"
#include "MeasurementStore.h"
#include "Orvex2DataRec.h"
#include "RecordGridModel.h"
#include "RecordLog.h"

#include <QList>
#include <QObject>

// The measurement data of the run: the records of the controller's memory or of a data file
// (MemoryRecords), the records of chain polling (CurrentRecords), the two grids that show them
// and the store that keeps the memory records. Records come in only through AddMemoryRecord and
// AddCurrentRecord.
class MeasurementData : public QObject {
    Q_OBJECT
public:
    // The store may be null (nothing is stored then), e.g. for a command-line export.
    MeasurementData(RecordLog log, MeasurementStore *store, QObject *parent = nullptr);

    const QList<TOrvex2DataRec> &MemoryRecords() const { return m_memoryRecords; }
    const QList<TOrvex2DataRec> &CurrentRecords() const { return m_currentRecords; }
    // Where the memory records came from: the identity a data file saved from them carries and
    // whether it may be signed. Set by a download or a file reading; emptying the records resets it.
    const RecordsOrigin &memoryOrigin() const { return m_memoryOrigin; }
    void setMemoryOrigin(const RecordsOrigin &origin) { m_memoryOrigin = origin; }
    bool memoryRecordsEmpty() const { return m_memoryRecords.isEmpty(); }

    RecordGridModel &memoryGrid() { return m_memoryGrid; }
    RecordGridModel &currentGrid() { return m_currentGrid; }
    const RecordGridModel &memoryGrid() const { return m_memoryGrid; }
    MeasurementStore *store() const { return m_store; }

    // Appends a copy, renders it into the memory grid, notes it in Memo2 and stores it. A store
    // failure is thrown (SqliteError) after the record is in the list and the grid.
    void AddMemoryRecord(const TOrvex2DataRec &record);
    // Appends a copy and renders it into the current-data grid; polled records are not stored.
    void AddCurrentRecord(const TOrvex2DataRec &record);

    // The data part of ResetDataPanels: both lists emptied (and the memory records' origin with
    // them), both grids back to their first layout.
    void ResetDataPanels();
    // Each half of it: the memory records (with their origin) and the polled records.
    void ClearMemoryRecords();
    void ClearCurrentRecords();
    // A download start resets the memory grid, a polling start the current-data grid; the lists
    // keep their records.
    void resetMemoryGrid() { m_memoryGrid.resetGrid(); }
    void resetCurrentGrid() { m_currentGrid.resetGrid(); }

signals:
    // A record was rendered; rowCount is the grid's new row count (for automatic scrolling).
    void memoryRecordAdded(int rowCount);
    void currentRecordAdded(int rowCount);

private:
    static void append(QList<TOrvex2DataRec> &list, RecordGridModel &grid, const TOrvex2DataRec &record);

    RecordLog m_log;
    MeasurementStore *m_store;
    QList<TOrvex2DataRec> m_memoryRecords;
    QList<TOrvex2DataRec> m_currentRecords;
    RecordsOrigin m_memoryOrigin;
    RecordGridModel m_memoryGrid;
    RecordGridModel m_currentGrid;
};
