#include "ChainTables.h"

#include "MeasurementStore.h"
#include "graph/GraphLines.h"
#include "util/DateTimeText.h"
#include "util/StringFunc.h"

#include <cmath>

namespace {

const QString ReadingHeader = QStringLiteral("№/расст. дат.");

bool toInt(const QString &text, int &value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// The six numbers of a stored "yyyy-mm-dd hh:nn:ss" text taken apart by position, as the
// controller's wall-clock time; an invalid date-time when any of them is not an integer.
QDateTime parseMeasTime(const QString &text) {
    int part[6];
    const int start[6] = {0, 5, 8, 11, 14, 17};
    const int length[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        if (!toInt(text.mid(start[i], length[i]), part[i]))
            return QDateTime();
    return WallClock(QDate(part[0], part[1], part[2]), QTime(part[3], part[4], part[5]));
}

// A transaction around the reads of one rebuild. It ends however the rebuild ends; an error while
// ending it after a failed read is dropped, the first error is the one reported.
class ReadTransaction {
public:
    explicit ReadTransaction(MeasurementStore &store) : m_store(store) { m_store.beginTransaction(); }
    ~ReadTransaction() {
        if (m_open) {
            try {
                m_store.commit();
            } catch (...) {
            }
        }
    }
    void commit() {
        m_open = false;
        m_store.commit();
    }

private:
    MeasurementStore &m_store;
    bool m_open = true;
};

bool isSensorNumber(qint64 tkType) { return tkType == 0 || tkType == 3; }
bool isDistance(qint64 tkType) { return tkType == 1 || tkType == 2; }

} // namespace

ChainTables::ChainTables(GraphLineLists &lines, FormatSettings fs, QObject *parent)
    : QObject(parent), m_lines(lines), m_fs(std::move(fs)) {
    InitChainsGrid();
    InitMeasGrid();
}

void ChainTables::InitChainsGrid() {
    m_chains.setDefaults(20, 100);
    m_chains.setSize(m_byLabel ? 2 : 3, 2);
    m_chains.setFixed(0, 1);
    if (m_byLabel) {
        m_chains.setColWidth(0, 110);
        m_chains.setCell(0, 0, QStringLiteral("Метка КРОНТ"));
        m_chains.setCell(1, 0, QStringLiteral("Кол-во замеров"));
    } else {
        const int widths[3] = {80, 120, 120};
        for (int c = 0; c < 3; ++c)
            m_chains.setColWidth(c, widths[c]);
        m_chains.setCell(0, 0, QStringLiteral("Сер.№ КРОНТ"));
        m_chains.setCell(1, 0, QStringLiteral("Количество датчиков"));
        m_chains.setCell(2, 0, QStringLiteral("Количество замеров"));
    }
    m_chains.clearRow(1);
}

void ChainTables::InitMeasGrid() {
    m_meas.clearCells();
    m_meas.setDefaults(20, 80);
    m_meas.setSize(3, 3);
    const QString third = m_byLabel ? QStringLiteral("Номер косы") : QStringLiteral("Метка косы");
    if (m_view == ByTime) {
        m_meas.setFixed(0, 1);
        m_meas.setColWidth(0, 60);
        m_meas.setColWidth(1, 110);
        m_meas.setCell(0, 0, QStringLiteral("№ замера"));
        m_meas.setCell(1, 0, QStringLiteral("Дата, время"));
        m_meas.setCell(2, 0, third);
    } else {
        m_meas.setFixed(1, 0);
        m_meas.setCell(0, 0, QStringLiteral("№ замера"));
        m_meas.setCell(0, 1, QStringLiteral("Дата, время"));
        m_meas.setCell(0, 2, third);
    }
}

void ChainTables::FillChainsGrid() {
    m_selectedChain = -1;
    if (!m_store)
        return;
    ReadTransaction transaction(*m_store);
    if (m_byLabel) {
        m_chains.setColCount(2);
        m_chains.setCell(0, 0, QStringLiteral("Метка КРОНТ"));
        m_chains.setCell(1, 0, QStringLiteral("Количество замеров"));
    } else {
        m_chains.setColCount(3);
        m_chains.setCell(0, 0, QStringLiteral("Сер.№ КРОНТ"));
        m_chains.setCell(1, 0, QStringLiteral("Количество датчиков"));
        m_chains.setCell(2, 0, QStringLiteral("Количество замеров"));
    }
    m_chains.clearRow(1);
    int k = 0;
    if (m_byLabel) {
        const QList<ChainByLabel> chains = m_store->chainsByLabel();
        k = int(chains.size());
        m_chains.setRowCount(std::max(k, 1) + 1);
        for (int j = 0; j < k; ++j) {
            m_chains.setCell(0, j + 1, chains[j].LTkLabel);
            m_chains.setCell(1, j + 1, QString::number(chains[j].meascnt));
        }
    } else {
        const QList<ChainByNumber> chains = m_store->chainsByNumber();
        k = int(chains.size());
        m_chains.setRowCount(std::max(k, 1) + 1);
        for (int j = 0; j < k; ++j) {
            m_chains.setCell(0, j + 1, QString::number(chains[j].TkSN));
            m_chains.setCell(1, j + 1, QString::number(chains[j].SensorCount));
            m_chains.setCell(2, j + 1, QString::number(chains[j].meascnt));
        }
    }
    transaction.commit();
    if (k == 0)
        return;
    m_selectedChain = 0;
    FillMeasTable(0);
}

void ChainTables::StringGridChainsSelectCell(int row) {
    if (row == m_selectedChain + 1 || row < 1)
        return;
    m_selectedChain = row - 1;
    FillMeasTable(row - 1);
}

void ChainTables::RadioGroupMeasDataSortClick(View view) {
    m_view = view;
    if (m_selectedChain >= 0)
        FillMeasTable(m_selectedChain);
}

void ChainTables::FillMeasTable(int chain) {
    if (chain < 0 || !m_store)
        return;
    const QString first = m_chains.cell(0, chain + 1);
    int number = 0, sensors = 0;
    if (!m_byLabel && (!toInt(first, number) || !toInt(m_chains.cell(1, chain + 1), sensors)))
        return;
    m_lines.FreeGraphLines();
    ReadTransaction transaction(*m_store);
    const QList<StoredRecord> records =
        m_byLabel ? m_store->recordsByLabel(first) : m_store->recordsByNumber(number, sensors);
    m_meas.beginBulkChange();
    InitMeasGrid();
    if (m_view == ByTime)
        m_meas.setRowCount(int(records.size()) + 1);
    else
        m_meas.setColCount(int(records.size()) + 1);
    try {
        for (int i = 0; i < records.size(); ++i)
            showRecord(records[i], i + 1);
    } catch (...) {
        m_meas.endBulkChange();
        throw;
    }
    m_meas.endBulkChange();
    transaction.commit();
    m_lines.AttachGraphLines();
    m_lines.SetGraphMode(m_view == ByTime ? GraphMode::ByTime : GraphMode::BySensor, chainTitle(chain, number));
    onMeasTableFilled();
}

QString ChainTables::chainTitle(int chain, qint64 number) const {
    if (m_byLabel)
        return QStringLiteral("График для термокосы '") + m_chains.cell(0, chain + 1) + u'\'';
    return QStringLiteral("График для термокосы № ") + QString::number(number);
}

void ChainTables::growReadingHeaders(int readings) {
    if (m_view == ByTime) {
        if (readings + 3 <= m_meas.ColCount())
            return;
        m_meas.setColCount(readings + 3);
        for (int x = 3; x < m_meas.ColCount(); ++x)
            m_meas.setCell(x, 0, ReadingHeader);
    } else {
        if (readings + 3 <= m_meas.RowCount())
            return;
        m_meas.setRowCount(readings + 3);
        for (int y = 3; y < m_meas.RowCount(); ++y)
            m_meas.setCell(0, y, ReadingHeader);
    }
}

void ChainTables::showRecord(const StoredRecord &record, int p) {
    const bool byTime = m_view == ByTime;
    auto put = [&](int k, const QString &text) {
        if (byTime)
            m_meas.setCell(k, p, text);
        else
            m_meas.setCell(p, k, text);
    };
    put(0, QString::number(record.MeasNum));
    const QDateTime time = parseMeasTime(record.MeasTime);
    if (!time.isValid())
        return;
    const QString dateText = FormatDateTimePattern(QStringLiteral("dd.mm.yyyy hh:nn:ss"), time, m_fs);
    put(1, dateText);
    put(2, m_byLabel ? QString::number(record.TkSN) : record.LTkLabel);

    const QList<StoredReading> readings = m_store->readingsOf(record.Id);
    growReadingHeaders(int(readings.size()));
    const double days = DateTimeToDays(time);
    // By sensor every reading of the record goes to the one line of its measurement.
    const int profile =
        byTime || readings.isEmpty() ? -1 : m_lines.FindOrAddGraphLine(m_lines.LinesBySensor, dateText);
    for (int j = 0; j < readings.size(); ++j) {
        const double v = readings[j].SensorVal;
        const qint64 raw = readings[j].SensorDistance;
        const QString value = FormatFixed(v, 2, m_fs);
        if (byTime) {
            QString name;
            if (isSensorNumber(record.TkType))
                name = QStringLiteral("№") + QString::number(raw / 100);
            else if (isDistance(record.TkType))
                name = u'L' + FormatFixed(double(raw) / 100.0, 2, m_fs);
            else
                continue; // no name of its own: neither a cell nor a graph point
            put(j + 3, name + QStringLiteral(": ") + value);
            TGraphLine &line = m_lines.LinesByTime[m_lines.FindOrAddGraphLine(m_lines.LinesByTime, name)];
            m_lines.AddTimePoint(line, days, v);
        } else {
            const double d = double(raw) / 100.0;
            if (isSensorNumber(record.TkType))
                put(j + 3, QStringLiteral("№") + QString::number(qint64(std::nearbyint(d))) + QStringLiteral(": ") + value);
            else if (isDistance(record.TkType))
                put(j + 3, u'L' + FormatFixed(d, 2, m_fs) + QStringLiteral(": ") + value);
            m_lines.AddSensorPoint(m_lines.LinesBySensor[profile], d, v);
        }
    }
}

bool IsOutOfRange(const QString &cellText, double max, double min, const FormatSettings &fs) {
    const qsizetype colon = cellText.indexOf(u':');
    if (colon < 0)
        return false;
    bool ok = false;
    const double value = StrToFloat(cellText.mid(colon + 2), fs, &ok);
    return ok && (value > max || value < min);
}
