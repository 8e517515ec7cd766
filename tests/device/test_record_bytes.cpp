/*
 * Decodes the demo scenario's records the way the program would after a download. It feeds
 * hand-built read requests straight to the virtual controller and passes the replies to the record
 * decoder. For each record it asks for the metadata first, then for each sensor group in the plan
 * derived from the data size, and compares the decoded fields with the scenario.
 */
#include "data/RecordDecoder.h"
#include "device/Registers.h"
#include "device/VirtualOrvex2.h"

#include <QTest>

// The virtual controller's records read back by the program's own record decoder: what the demo
// scenario holds is what a download gets.
class TestRecordBytes : public QObject {
    Q_OBJECT

    EventLog m_log;
    DiagnosticList m_memo;

    // Byte 0 is 1, byte 2 the read command, bytes 3 and 4 the register with the high byte first,
    // byte 5 the offset, and bytes 6 to 9 the record number with the high byte first; record 258
    // gives 00 00 01 02. All other bytes stay zero.
    static QByteArray request(quint16 reg, quint8 offset, quint32 record) {
        QByteArray f(65, '\0');
        f[0] = 1;
        f[2] = char(CMD_READ);
        f[3] = char(reg >> 8);
        f[4] = char(reg & 0xFF);
        f[5] = char(offset);
        for (int i = 0; i < 4; ++i)
            f[6 + i] = char(record >> (8 * (3 - i)));
        return f;
    }

    // Fetches record n as a download would: metadata, then the groups of its plan.
    bool download(VirtualOrvex2 &c, quint32 n, TOrvex2DataRec &rec) {
        const RecordLog log{m_log, m_memo, FormatSettings::with(u',', u'.')};
        // The optional reply is dereferenced directly. Each reply holds its payload length at byte
        // 2 and the payload from byte 10.
        const QByteArray meta = *c.handleRequest(request(M95KOS_SYS_REG_ADR, 0, n));
        if (!DecodeRecordMetadata(QByteArrayView(meta).sliced(10, quint8(meta[2])), quint8(meta[2]), n, rec,
                                  log))
            return false;
        // Group offsets run from 1 to plan.groups, and each group is decoded with the number of
        // entries the plan gives it.
        const GroupPlan plan = GroupPlan::forDataSize(rec.DataSize);
        for (int g = 1; g <= plan.groups; ++g) {
            const QByteArray group = *c.handleRequest(request(M95KOS_DAT_REG_ADR, quint8(g), n));
            DecodeSensorGroup(QByteArrayView(group).sliced(10, quint8(group[2])), rec, plan.entriesInGroup(g),
                              g, log);
        }
        return true;
    }

private slots:
    void demoRecordsDecode() {
        VirtualScenario s = VirtualScenario::Demo();
        VirtualOrvex2 c(s);
        for (int i = 0; i < s.records.size(); ++i) {
            const VirtualRecord &want = s.records[i];
            TOrvex2DataRec rec;
            const bool accepted = download(c, quint32(i + 1), rec);
            // The metadata decode rejects a record with no sensors, so such records are skipped.
            QCOMPARE(accepted, want.sensorCount != 0);
            if (!accepted)
                continue;
            QCOMPARE(rec.MeasNum, quint32(i + 1));
            QCOMPARE(rec.RecordType, quint8(want.logger ? 1 : 0));
            QCOMPARE(rec.TkType, want.tkType);
            QCOMPARE(rec.TkNum, want.tkNum);
            QCOMPARE(rec.LTkLabel, want.label.leftJustified(10));
            QCOMPARE(int(rec.SensorCount), int(want.readings.size()));
            // A scenario date of 30 February is not a real date, so the decoder yields
            // InvalidMeasTime for it.
            const bool impossible = want.time.month == 2 && want.time.day == 30;
            QCOMPARE(rec.MeasTime,
                     impossible ? InvalidMeasTime()
                                : MeasDateTime(QDate(want.time.year, want.time.month, want.time.day),
                                               QTime(want.time.hour, want.time.minute, want.time.second)));
            QCOMPARE(rec.SensorData.size(), want.readings.size());
            for (int k = 0; k < want.readings.size(); ++k) {
                const VirtualReading &r = want.readings[k];
                // Logger positions are taken as distances as they are. Otherwise the position is
                // scaled by 10 for tkType 1 and by 100 for any other type, so position 3 on tkType
                // 1 gives 30.
                const int distance = want.logger ? r.position : r.position * (want.tkType == 1 ? 10 : 100);
                QCOMPARE(int(rec.SensorData[k].SensorDistance), distance);
                const float value = r.noValue ? NoValueTemperature : float(r.temperature);
                // Logger readings may differ from the scenario by up to 0.006, others only by
                // 1e-6.
                QVERIFY2(qAbs(rec.SensorData[k].SensorVal - value) < (want.logger ? 0.006f : 1e-6f),
                         qPrintable(QStringLiteral("record %1 reading %2").arg(i + 1).arg(k)));
            }
            if (want.logger) {
                QCOMPARE(rec.LVcc, want.vcc);
                QCOMPARE(rec.LMeasPeriod, want.measPeriod);
                QCOMPARE(rec.LMeasCount, want.measCount);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordBytes)
#include "test_record_bytes.moc"
