/*
 * Writes a starting input for each fuzz target into OUTPUT_FOLDER/<target>/, one file per seed,
 * shaped the way that target's LLVMFuzzerTestOneInput reads its bytes. Data, settings and marker
 * files are first written by the program's own writers to the process scratch folder and their
 * bytes copied out; replies and packets are built in memory from the virtual controller's demo
 * scenario. A leading byte picks the target's form or operation where the target reads one. Any
 * failed write or save aborts through FUZZ_CHECK or Fuzz::writeFile.
 */
#include "FuzzSupport.h"
#include "app/ProgramSettings.h"
#include "app/ScriptedPrompter.h"
#include "data/DataFileWriter.h"
#include "device/RecordEncoder.h"
#include "device/Registers.h"
#include "device/VirtualScenario.h"
#include "operations/MarkerText.h"
#include "util/Cp1251Codec.h"
#include "util/IniFile.h"

#include <QDateTime>

// Writes the seed corpus of each fuzz target, made by the program's own writers and encoders:
//   fuzz_seeds OUTPUT_FOLDER
// gives OUTPUT_FOLDER/<target>/<seed> files.
namespace {

// The output folder, set once by main before any seed is written.
QString g_out;

void seed(const QString &target, const QString &name, const QByteArray &bytes) {
    QDir().mkpath(g_out + u'/' + target);
    Fuzz::writeFile(g_out + u'/' + target + u'/' + name, bytes);
}

// An unreadable file gives an empty seed rather than a failure.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A record as the download hands it on, from a record of the virtual controller's demo.
TOrvex2DataRec asDownloaded(const VirtualRecord &v, quint32 number) {
    TOrvex2DataRec r;
    r.RecordType = v.logger ? LoggerRecordType : ChainRecordType;
    r.MeasNum = number;
    r.TkType = v.tkType;
    r.TkNum = v.tkNum;
    r.SensorCount = quint8(v.readings.size());
    // Six bytes per reading, the same size the reply fuzzer's GroupPlan::forDataSize expects, so
    // the record passes its checks.
    r.DataSize = quint32(v.readings.size() * 6);
    r.LTkLabel = v.label.leftJustified(10, u' ');
    r.MeasTime = QDateTime(QDate(v.time.year, v.time.month, v.time.day),
                           QTime(v.time.hour, v.time.minute, v.time.second), Qt::UTC);
    r.LErrCode = v.errCode;
    r.LVcc = v.vcc;
    r.LMeasPeriod = v.measPeriod;
    r.LMeasCount = v.measCount;
    for (const VirtualReading &reading : v.readings)
        r.SensorData.append(TSensorReading{qint16(reading.position * 100), float(reading.temperature)});
    return r;
}

void dataFiles(const VirtualScenario &demo) {
    QList<TOrvex2DataRec> records;
    for (int i = 0; i < 4 && i < demo.records.size(); ++i)
        records.append(asDownloaded(demo.records[i], quint32(i + 1)));
    // Needs a demo with at least nine records.
    records.append(asDownloaded(demo.records[8], 9)); // the radio logger
    ScriptedPrompter prompter;
    const QString path = Fuzz::scratchFile(QStringLiteral("seed.ox2"));
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    // One seed with a single record and one with all of them; SaveDataFile overwrites the same
    // scratch file each time.
    for (int n : {1, int(records.size())}) {
        FUZZ_CHECK(SaveDataFile(path, records.mid(0, n), DataFileIdentity{3, 0x0105, 42}, fs, prompter));
        const QByteArray file = fileBytes(path);
        // Raw form: the file as saved. Signed form: its lines before the blank line.
        seed(QStringLiteral("datafile"), QStringLiteral("raw-%1").arg(n), '\0' + file);
        // Cuts before the line holding one space: for "A\r\nB\r\n \r\nSIG\r\n" this finds 4, and
        // left(6) keeps "A\r\nB\r\n", since the target appends its own blank line and signature.
        const qsizetype blank = file.lastIndexOf("\r\n \r\n");
        seed(QStringLiteral("datafile"), QStringLiteral("signed-%1").arg(n), '\1' + file.left(blank + 2));
    }
}

// A reply as the controller sends it: length, function, data count, register, offset, for the
// record-holding registers the record number, then the data.
QByteArray reply(quint8 function, quint16 reg, quint8 offset, const QByteArray &data, quint32 record = 0) {
    const bool recordReg = IsRecordRegister(reg);
    QByteArray b;
    // Four more for record registers, matching the four record-number bytes.
    b.append(char(data.size() + (recordReg ? 11 : 7)));
    b.append(char(function));
    b.append(char(data.size()));
    b.append(char(reg >> 8));
    b.append(char(reg & 0xFF));
    b.append(char(offset));
    if (recordReg)
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char(record >> shift));
    b.append(data);
    // Pads to a 64-byte report; data that would run past 64 bytes is cut off.
    b.resize(64, '\0');
    return b;
}

QByteArray framed(const QList<QByteArray> &reports) {
    QByteArray out;
    for (const QByteArray &r : reports)
        out += char(r.size()) + r;
    return out;
}

void replies(const VirtualScenario &demo) {
    const VirtualRecord &rec = demo.records[0];
    QList<QByteArray> download{reply(CMD_READ, M95KOS_SYS_REG_ADR, 0, RecordEncoder::Metadata(rec), 1)};
    QList<QByteArray> polling{reply(REPLY_NOT_READY, CURRDATA_SYS_REG_ADR, 0, {}, 0),
                              reply(CMD_READ, CURRDATA_SYS_REG_ADR, 0, RecordEncoder::Metadata(demo.chain), 0)};
    for (int g = 1; g <= RecordEncoder::GroupCount(rec); ++g)
        download.append(reply(CMD_READ, M95KOS_DAT_REG_ADR, quint8(g), RecordEncoder::Group(rec, g), 1));
    for (int g = 1; g <= RecordEncoder::GroupCount(demo.chain); ++g)
        polling.append(reply(CMD_READ, CURRDATA_DAT_REG_ADR, quint8(g), RecordEncoder::Group(demo.chain, g), 0));
    QByteArray ack(64, '\0');
    ack[0] = 8;
    ack[1] = char(CMD_WRITE);
    ack[6] = 1;
    const QByteArray error = reply(REPLY_ERROR, M95KOS_SYS_REG_ADR, 0, QByteArray(1, '\x04'), 1);
    const QByteArray count = reply(CMD_READ, REC_COUNT_REG, 0, QByteArray("\0\0\0\x0C", 4));
    const QByteArray clock = reply(CMD_READ, DEVICE_TIME_DATE_REG, 0, QByteArray("\x0F\x03\x18\x0A\x00\x00", 6));
    QList<QByteArray> markers;
    for (int p = 0; p < 4; ++p)
        markers.append(reply(CMD_READ, MARKERS_LIST, quint8(p), Markers::BuildPacket(demo.markers, p)));
    const QList<QByteArray> readout{reply(CMD_READ, DEVICE_TYPE_REG, 0, QByteArray("\x01\x05", 2)),
                                    reply(CMD_READ, SERIAL_NUM_REG, 0, QByteArray("\0\x2A", 2)),
                                    reply(CMD_READ, DEVICE_MODE_REG, 0, QByteArray(1, '\3')),
                                    reply(CMD_READ, HW_VERSION_REG, 0, QByteArray(1, '\2')),
                                    reply(CMD_READ, SW_VERSION_REG, 0, QByteArray("\x01\x0A", 2)),
                                    clock, count};
    // The first byte picks the operation, in the order of the target's list.
    const QList<QList<QByteArray>> perOp{readout,        download + QList{error}, {ack, clock}, {ack, count},
                                         {ack, count},   polling,                 markers,
                                         {ack, ack, ack, ack}};
    for (int op = 0; op < perOp.size(); ++op)
        seed(QStringLiteral("reply"), QStringLiteral("op-%1").arg(op), char(op) + framed(perOp[op]));
}

void settingsFiles() {
    const QString path = Fuzz::scratchFile(QStringLiteral("seed.ini"));
    IniFile ini(path, FormatSettings::with(u',', u'.'));
    ProgramSettings().write(ini);
    // The same key the settings target writes, so its overwrite is exercised on an existing value.
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Top"), 120);
    ini.WriteFloat(QStringLiteral("Graphic "), QStringLiteral("MinY"), -12.5);
    ini.WriteBool(QStringLiteral("LoadingData"), QStringLiteral("Autoscroll"), true);
    ini.save();
    seed(QStringLiteral("inifile"), QStringLiteral("settings"), fileBytes(path));
}

void markerFiles(const VirtualScenario &demo) {
    const QString path = Fuzz::scratchFile(QStringLiteral("seed-markers.txt"));
    ScriptedPrompter prompter;
    FUZZ_CHECK(Markers::SaveFile(path, demo.markers, prompter));
    seed(QStringLiteral("markerfile"), QStringLiteral("markers"), fileBytes(path));
    // The 1 picks packet 1 in the marker target's checkPacket; the file check reads the same bytes
    // as a marker file too.
    seed(QStringLiteral("markerfile"), QStringLiteral("packet"), '\1' + Markers::BuildPacket(demo.markers, 1));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    const VirtualScenario demo = VirtualScenario::Demo();
    dataFiles(demo);
    replies(demo);
    settingsFiles();
    markerFiles(demo);
    seed(QStringLiteral("cp1251"), QStringLiteral("text"),
         Cp1251::encode(QStringLiteral("КОСА-1 датчиков: 12 Температура, °C № ёЁ")));
    return 0;
}
