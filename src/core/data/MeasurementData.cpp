/*
 * Keeps the memory and polled record lists together with the two grid models built over them, so
 * that every append and every clear goes through the grid's own hooks. Memory records are also
 * noted in the log and handed to the store when there is one; polled records are only noted. The
 * grids are built over references to the lists and over m_log.fs, so the lists and m_log must be
 * constructed first, which their declaration order ensures.
 */
#include "MeasurementData.h"

MeasurementData::MeasurementData(RecordLog log, MeasurementStore *store, QObject *parent)
    : QObject(parent), m_log(std::move(log)), m_store(store),
      m_memoryGrid(m_memoryRecords, RecordGridModel::Numbering::ByMeasNum, RecordGridModel::MemoryLayout,
                   m_log.fs),
      m_currentGrid(m_currentRecords, RecordGridModel::Numbering::ByGridCount, RecordGridModel::CurrentLayout,
                    m_log.fs) {}

// Bracketing the append lets the grid announce the new row around the list's growth; appending
// outside this pair would leave the grid's row count out of step with the list.
void MeasurementData::append(QList<TOrvex2DataRec> &list, RecordGridModel &grid,
                             const TOrvex2DataRec &record) {
    grid.beginAppendRecord();
    list.append(record);
    grid.endAppendRecord();
}

void MeasurementData::AddMemoryRecord(const TOrvex2DataRec &record) {
    append(m_memoryRecords, m_memoryGrid, record);
    m_log.memo2.append(QStringLiteral("aDataRec.TkNum = %1").arg(record.TkNum));
    // The signal carries the row count after the append, so the first record emits 1.
    emit memoryRecordAdded(m_memoryGrid.rowCount());
    // The store comes last, so a store that throws leaves the record already listed and shown.
    if (m_store)
        m_store->StoreRecord(record);
}

void MeasurementData::AddCurrentRecord(const TOrvex2DataRec &record) {
    append(m_currentRecords, m_currentGrid, record);
    m_log.memo2.append(QStringLiteral("aDataRec.TkNum = %1").arg(record.TkNum));
    emit currentRecordAdded(m_currentGrid.rowCount());
}

void MeasurementData::ResetDataPanels() {
    ClearMemoryRecords();
    ClearCurrentRecords();
}

// The grids refer to the lists: each list is emptied inside its grid's reset.
void MeasurementData::ClearMemoryRecords() {
    m_memoryGrid.resetGrid([this] { m_memoryRecords.clear(); });
    m_memoryOrigin = RecordsOrigin{};
}

void MeasurementData::ClearCurrentRecords() {
    m_currentGrid.resetGrid([this] { m_currentRecords.clear(); });
}
