#include "ChainTables.h"

#include "MeasurementStore.h"
#include "graph/GraphLines.h"
#include "util/DateTimeText.h"
#include "util/StringFunc.h"

#include <limits>

namespace {

bool toInt(const QString &text, int &value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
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

// The graph lines of a chain: by time one line per reading name, by sensor one line per date text
// of a measurement. The pass that fills the table lists the lines only (Points::Left); their
// points are added by a second pass over the table's readings when the graph needs them.
class GraphPass {
public:
    enum class Points { Left, Added };

    GraphPass(GraphLineLists &lines, const MeasTableModel &table, qsizetype records, Points points)
        : m_lines(lines), m_table(table), m_records(records),
          m_byTime(table.view() == MeasTableModel::View::ByTime), m_points(points == Points::Added) {}

    void startRecord(qint64 tkType, const QDateTime &time) {
        m_tkType = tkType;
        m_time = time;
        m_days = DateTimeToDays(time);
        m_profile = -1;
    }

    void addReading(qint64 sensorDistance, double value) {
        if (m_byTime) {
            // A reading of a type without names of its own has no line.
            if (const int line = timeLine(sensorDistance); line >= 0 && m_points)
                m_lines.AddTimePoint(m_lines.LinesByTime[line], m_days, value);
            return;
        }
        // Every reading of the measurement goes to its one line, whatever its type.
        if (m_profile < 0)
            m_profile = m_lines.FindOrAddGraphLine(m_lines.LinesBySensor, m_table.dateText(m_time));
        if (m_points)
            m_lines.AddSensorPoint(m_lines.LinesBySensor[m_profile], double(sensorDistance) / 100.0, value);
    }

private:
    // The line of a reading's name, found once per type and position rather than once per reading.
    int timeLine(qint64 sensorDistance) {
        const qint64 key = sensorDistance * 8 + (m_tkType >= 0 && m_tkType < 4 ? m_tkType : 4);
        if (const auto found = m_timeLines.constFind(key); found != m_timeLines.cend())
            return found.value();
        const QString name = m_table.sensorName(m_tkType, sensorDistance);
        int line = -1;
        if (!name.isEmpty()) {
            line = m_lines.FindOrAddGraphLine(m_lines.LinesByTime, name);
            if (m_points && m_lines.LinesByTime[line].Points.capacity() == 0)
                m_lines.LinesByTime[line].Points.reserve(m_records);
        }
        m_timeLines.insert(key, line);
        return line;
    }

    GraphLineLists &m_lines;
    const MeasTableModel &m_table;
    qsizetype m_records;
    bool m_byTime;
    bool m_points;
    QHash<qint64, int> m_timeLines;
    qint64 m_tkType = 0;
    QDateTime m_time;
    double m_days = 0;
    int m_profile = -1;
};

} // namespace

ChainTables::ChainTables(GraphLineLists &lines, FormatSettings fs, QObject *parent)
    : QObject(parent), m_lines(lines), m_fs(std::move(fs)), m_meas(m_fs) {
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
    // Lines still waiting for their points take them from this table before it empties.
    m_lines.BuildPoints();
    m_meas.reset(m_view == ByTime ? MeasTableModel::View::ByTime : MeasTableModel::View::BySensor, m_byLabel);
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
    try {
        fillTable(records, [&](const MeasurementStore::ReadingVisitor &visit) {
            if (m_byLabel)
                m_store->readingsByLabel(first, visit);
            else
                m_store->readingsByNumber(number, sensors, visit);
        });
    } catch (...) {
        m_meas.endBulkChange();
        throw;
    }
    m_meas.endBulkChange();
    transaction.commit();
    m_lines.AttachGraphLines([this] { addGraphPoints(); });
    m_lines.SetGraphMode(m_view == ByTime ? GraphMode::ByTime : GraphMode::BySensor,
                         chainTitle(chain, number));
    onMeasTableFilled();
}

// The records come in Id order and their readings, read with one query, in the same order: one
// walk over both fills the table and lists the graph lines.
void ChainTables::fillTable(const QList<StoredRecord> &records,
                            const std::function<void(MeasurementStore::ReadingVisitor)> &readings) {
    InitMeasGrid();
    qsizetype expected = 0;
    for (const StoredRecord &record : records)
        expected += record.SensorCount;
    m_meas.prepare(int(records.size()), expected);
    GraphPass graph(m_lines, m_meas, records.size(), GraphPass::Points::Left);
    qsizetype next = 0;
    bool shown = false; // the readings of the record appended last are shown
    auto appendUpTo = [&](qint64 id) {
        while (next < records.size() && records[next].Id <= id) {
            const StoredRecord &record = records[next++];
            shown = m_meas.appendRecord(record) && record.Id == id;
            if (shown)
                graph.startRecord(record.TkType, m_meas.lastTime());
        }
    };
    readings([&](qint64 measId, qint64 sensorDistance, double value) {
        if (next == 0 || records[next - 1].Id != measId)
            appendUpTo(measId);
        if (!shown || records[next - 1].Id != measId)
            return;
        m_meas.appendReading(sensorDistance, value);
        // Listed by the position the table holds, as the points will be added later.
        graph.addReading(qint16(sensorDistance), value);
    });
    appendUpTo(std::numeric_limits<qint64>::max());
}

// The points of the lines listed with the table, from the readings the table holds.
void ChainTables::addGraphPoints() {
    GraphPass graph(m_lines, m_meas, m_meas.recordCount(), GraphPass::Points::Added);
    m_meas.visitShownReadings(
        [&](qint64 tkType, const QDateTime &time) { graph.startRecord(tkType, time); },
        [&](qint64 sensorDistance, double value) { graph.addReading(sensorDistance, value); });
}

QString ChainTables::chainTitle(int chain, qint64 number) const {
    if (m_byLabel)
        return QStringLiteral("График для термокосы '") + m_chains.cell(0, chain + 1) + u'\'';
    return QStringLiteral("График для термокосы № ") + QString::number(number);
}

bool IsOutOfRange(const QString &cellText, double max, double min, const FormatSettings &fs) {
    const qsizetype colon = cellText.indexOf(u':');
    if (colon < 0)
        return false;
    bool ok = false;
    const double value = StrToFloat(cellText.mid(colon + 2), fs, &ok);
    return ok && (value > max || value < min);
}
