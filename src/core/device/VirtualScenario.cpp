/*
 * Builds the scenarios the virtual controller plays: a built-in demo made of generated chain
 * records, one radio logger record and three deliberately odd records, and a JSON reader that
 * starts from that demo and replaces only what the file names. Every JSON value goes through one
 * Reader, whose methods answer a fallback on bad input and keep only the first problem met.
 * fromJson checks that problem only after all sections are read, so a bad file yields one reason
 * and no scenario. fromFile adds the path to that reason.
 */
#include "VirtualScenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

// Copies the six fields as they stand; milliseconds and the time zone are dropped.
RawDateTime RawDateTime::from(const QDateTime &value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

namespace {

// Ground temperature at a depth in metres for a month, a plausible seasonal wave that fades
// with depth over frozen ground.
double groundTemperature(double depth, int month) {
    // Amplitude 9 fades as exp(-depth/2.5) and the phase shifts by depth/2.5; e.g. depth 0, month
    // 1 gives -1.2 - 9 = -10.2, while depth 2.5, month 7 gives -1.2 + 9·0.368·0.540 ≈ 0.59.
    constexpr double Pi = 3.14159265358979;
    const double damping = std::exp(-depth / 2.5);
    const double phase = 2 * Pi * (month - 1) / 12.0 - depth / 2.5;
    return -1.2 - 9.0 * damping * std::cos(phase);
}

// Snaps to the nearest multiple of step, halves away from zero; e.g. 0.589 with step 0.0625 is
// 9.42 steps, so 9 steps, 0.5625.
double roundTo(double value, double step) {
    return std::round(value / step) * step;
}

// A chain record whose sensors sit at the position bytes given, each byte read by TkType.
VirtualRecord chainRecord(quint16 tkNum, const QString &label, quint8 tkType, QList<int> positions,
                          RawDateTime time) {
    VirtualRecord r;
    r.tkNum = tkNum;
    r.label = label;
    r.tkType = tkType;
    r.time = time;
    for (int p : positions) {
        // TkType 1 reads the byte as tenths of a metre, 2 as whole metres, any other type as half
        // metres; e.g. position 5 is 0.5 m for type 1 and 2.5 m for type 0.
        const double depth = tkType == 1 ? p / 10.0 : tkType == 2 ? double(p) : p * 0.5;
        // The temperature follows the record's own month, so records of different months get
        // different profiles.
        r.readings.append({p, roundTo(groundTemperature(depth, time.month), 0.0625), false});
    }
    return r;
}

// Gives count values from first in steps of step; e.g. sequence(10, 5, 5) is 5, 10, ..., 50, and a
// count of 0 or less gives an empty list.
QList<int> sequence(int count, int first = 1, int step = 1) {
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values.append(first + i * step);
    return values;
}

} // namespace

VirtualScenario VirtualScenario::Demo() {
    VirtualScenario s;
    // Repeated chains across January to March give the same chain several dated records.
    s.records = {
        chainRecord(101, QStringLiteral("КОСА-1"), 0, sequence(12), {2024, 1, 15, 10, 0, 0}),
        chainRecord(101, QStringLiteral("КОСА-1"), 0, sequence(12), {2024, 2, 15, 10, 5, 0}),
        chainRecord(7, QStringLiteral("SKV-7"), 1, sequence(10, 5, 5), {2024, 2, 16, 11, 30, 0}),
        chainRecord(215, QStringLiteral("ТК-2/15"), 2, sequence(20), {2024, 2, 17, 9, 15, 30}),
        chainRecord(3, QStringLiteral("BH-3 NORTH"), 3, sequence(17), {2024, 2, 18, 14, 0, 0}),
        chainRecord(101, QStringLiteral("КОСА-1"), 0, sequence(12), {2024, 3, 15, 10, 2, 0}),
        chainRecord(7, QStringLiteral("SKV-7"), 1, sequence(10, 5, 5), {2024, 3, 16, 11, 40, 0}),
        chainRecord(215, QStringLiteral("ТК-2/15"), 2, sequence(20), {2024, 3, 17, 9, 20, 0}),
    };
    // A radio logger: temperatures in hundredths, distances as 16-bit values.
    VirtualRecord logger;
    // The logger's positions are 100 to 600 and its temperatures come from depths 1 to 6 m in
    // March, rounded to hundredths; sensorCount and length stay -1.
    logger.logger = true;
    logger.tkNum = 5;
    logger.label = QStringLiteral("ЛОГГЕР 5");
    logger.time = {2024, 3, 18, 8, 0, 0};
    for (int i = 0; i < 6; ++i)
        logger.readings.append({100 * (i + 1), roundTo(groundTemperature(i + 1, 3), 0.01), false});
    logger.errCode = 0;
    logger.vcc = 365;
    logger.measPeriod = 6;
    logger.measCount = 120;
    s.records.append(logger);
    // The clock of the controller was wrong that day.
    s.records.append(chainRecord(101, QStringLiteral("КОСА-1"), 0, sequence(12), {2024, 2, 30, 12, 0, 0}));
    // A record the program must turn away: no sensors stated.
    VirtualRecord rejected = chainRecord(9, QStringLiteral("БРАК"), 0, sequence(4), {2024, 3, 19, 16, 0, 0});
    // The four readings stay, so the stated count disagrees with the data that follows.
    rejected.sensorCount = 0;
    s.records.append(rejected);
    // One sensor gave no value.
    VirtualRecord gap =
        chainRecord(3, QStringLiteral("BH-3 NORTH"), 3, sequence(17), {2024, 3, 20, 14, 0, 0});
    // Index 4 is the fifth sensor of seventeen.
    gap.readings[4].noValue = true;
    s.records.append(gap);

    // The chain's time is taken once, when Demo runs.
    s.chain = chainRecord(101, QStringLiteral("КОСА-1"), 0, sequence(12),
                          RawDateTime::from(QDateTime::currentDateTime()));
    s.markers = {QStringLiteral("ОПОРА 1"),  QStringLiteral("ОПОРА 2"),   QStringLiteral("МОСТ N3"),
                 QStringLiteral("SKV-7"),    QStringLiteral("ТК-2/15"),   QStringLiteral("КОТЕЛЬНАЯ"),
                 QStringLiteral("ПК 12+50"), QStringLiteral("BH-3 NORTH")};
    // Pads to the 20 marker slots with empty texts.
    while (s.markers.size() < 20)
        s.markers.append(QString());
    return s;
}

namespace {

// Scenario files are read by one Reader that remembers the first problem it met.
class Reader {
public:
    // Holds the first message only; fail ignores later ones.
    QString error;

    // A missing or null key answers the fallback with no error. A JSON number must be whole; a
    // string is trimmed and read as hex after "0x" or "0X", otherwise as decimal, e.g. " 0x1F " is
    // 31. Any other JSON type, or a value outside min..max, records an error and answers the
    // fallback.
    int integer(const QJsonObject &o, const char *key, int fallback, const QString &where, qint64 min,
                qint64 max) {
        const QJsonValue v = o.value(QLatin1StringView(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        qint64 value = 0;
        bool ok = false;
        if (v.isDouble()) {
            const double d = v.toDouble();
            // 2.5 fails here and is reported as not an integer.
            ok = d == std::floor(d);
            value = qint64(d);
        } else if (v.isString()) {
            const QString text = v.toString().trimmed();
            value = text.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive)
                        ? text.mid(2).toLongLong(&ok, 16)
                        : text.toLongLong(&ok, 10);
        }
        if (!ok || value < min || value > max) {
            fail(QStringLiteral("%1: \"%2\" must be an integer from %3 to %4")
                     .arg(where, QLatin1StringView(key))
                     .arg(min)
                     .arg(max));
            return fallback;
        }
        return int(value);
    }

    // A value of any other JSON type, a number included, silently gives the fallback.
    QString text(const QJsonObject &o, const char *key, const QString &fallback) {
        const QJsonValue v = o.value(QLatin1StringView(key));
        return v.isString() ? v.toString() : fallback;
    }

    void fail(const QString &message) {
        if (error.isEmpty())
            error = message;
    }

    // A non-string value turns into an empty text and fails the pattern. The pattern wants a
    // four-digit year, a space or "T", and no fractions or zone.
    RawDateTime dateTime(const QJsonValue &v, const QString &where) {
        static const QRegularExpression pattern(
            QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})[ T](\d{1,2}):(\d{1,2}):(\d{1,2})$)"));
        const auto m = pattern.match(v.toString());
        if (!m.hasMatch()) {
            fail(where + QStringLiteral(": \"time\" must look like 2024-03-15 10:00:00"));
            // Answers the default 2000-01-01 00:00:00, but the recorded error makes fromJson drop
            // the scenario anyway.
            return {};
        }
        RawDateTime t{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                      m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()};
        // Only upper limits are checked, and the pattern admits only digits, so month 13, day 0 or
        // 30 February pass.
        if (t.year < 2000 || t.year > 2255 || t.month > 255 || t.day > 255 || t.hour > 255 ||
            t.minute > 255 || t.second > 255)
            fail(where + QStringLiteral(": the year must be 2000 to 2255 and every other part below 256"));
        return t;
    }

    // A "profile" yields count readings spread evenly from "from" to "to" at positions first +
    // i·step. E.g. count 3, from -5, to 0 gives -5, -2.5, 0 at positions 1, 2, 3. Count 1 gives
    // just "from". Readings from "sensors" follow the profile ones.
    QList<VirtualReading> readings(const QJsonObject &o, const QString &where) {
        QList<VirtualReading> list;
        if (o.contains(QLatin1StringView("profile"))) {
            // A profile that is not an object reads as empty, so the defaults give 8 readings from
            // -5 to 0.
            const QJsonObject p = o.value(QLatin1StringView("profile")).toObject();
            const int count = integer(p, "count", 8, where + QStringLiteral(".profile"), 0, 255);
            const int first = integer(p, "firstPosition", 1, where + QStringLiteral(".profile"), 0, 65535);
            const int step = integer(p, "positionStep", 1, where + QStringLiteral(".profile"), 0, 65535);
            const double from = p.value(QLatin1StringView("from")).toDouble(-5.0);
            const double to = p.value(QLatin1StringView("to")).toDouble(0.0);
            for (int i = 0; i < count; ++i)
                list.append(
                    {first + i * step, count > 1 ? from + (to - from) * i / (count - 1) : from, false});
        }
        const QJsonArray sensors = o.value(QLatin1StringView("sensors")).toArray();
        for (int i = 0; i < sensors.size(); ++i) {
            const QJsonArray pair = sensors[i].toArray();
            // Each entry must be [number, number or null]. A bad entry is reported and skipped, so
            // the later entries are still checked.
            if (pair.size() != 2 || !pair[0].isDouble() || !(pair[1].isDouble() || pair[1].isNull())) {
                fail(QStringLiteral("%1.sensors[%2]: expected [position, temperature or null]")
                         .arg(where)
                         .arg(i));
                continue;
            }
            // A null temperature reads as 0 and is marked noValue.
            list.append({pair[0].toInt(), pair[1].toDouble(), pair[1].isNull()});
        }
        return list;
    }

    // A missing "type" means chain. An unknown type is reported and read as a chain.
    VirtualRecord record(const QJsonObject &o, const QString &where) {
        VirtualRecord r;
        const QString type = text(o, "type", QStringLiteral("chain"));
        if (type != QLatin1StringView("chain") && type != QLatin1StringView("logger"))
            fail(where + QStringLiteral(": \"type\" must be \"chain\" or \"logger\""));
        r.logger = type == QLatin1StringView("logger");
        r.tkType = quint8(integer(o, "tkType", 0, where, 0, 255));
        r.tkNum = quint16(integer(o, "tkNum", 0, where, 0, 65535));
        r.label = text(o, "label", QString());
        r.time = o.contains(QLatin1StringView("time")) ? dateTime(o.value(QLatin1StringView("time")), where)
                                                       : RawDateTime::from(QDateTime::currentDateTime());
        r.readings = readings(o, where);
        // The -1 defaults come only from omission, since an explicit value must be at least 0.
        r.sensorCount = integer(o, "sensorCount", -1, where, 0, 255);
        r.length = integer(o, "length", -1, where, 0, 0x7FFFFFFF);
        r.errCode = quint8(integer(o, "errCode", 0, where, 0, 255));
        // The check runs after errCode is read, so it sees the final byte.
        if (r.logger && r.errCode == 0x52)
            fail(where + QStringLiteral(
                             ": a logger's \"errCode\" cannot be 82 (0x52), that byte marks a chain record"));
        r.vcc = quint16(integer(o, "vcc", 0, where, 0, 65535));
        r.measPeriod = quint8(integer(o, "measPeriod", 0, where, 0, 255));
        r.measCount = quint16(integer(o, "measCount", 0, where, 0, 65535));
        return r;
    }

    // An unknown or missing type is reported and leaves Kind::Error. The names differ, so at most
    // one matches, although the loop does not stop early.
    VirtualFault fault(const QJsonObject &o, const QString &where) {
        static const QList<std::pair<QString, VirtualFault::Kind>> kinds = {
            {QStringLiteral("error"), VirtualFault::Kind::Error},
            {QStringLiteral("drop"), VirtualFault::Kind::Drop},
            {QStringLiteral("malformed"), VirtualFault::Kind::Malformed},
            {QStringLiteral("wrongRecord"), VirtualFault::Kind::WrongRecord},
            {QStringLiteral("wrongOffset"), VirtualFault::Kind::WrongOffset},
            {QStringLiteral("writeNak"), VirtualFault::Kind::WriteNak},
            {QStringLiteral("unplug"), VirtualFault::Kind::Unplug},
            {QStringLiteral("refuseWrite"), VirtualFault::Kind::RefuseWrite},
            {QStringLiteral("late"), VirtualFault::Kind::Late},
            {QStringLiteral("refuse"), VirtualFault::Kind::Refuse},
        };
        VirtualFault f;
        const QString type = text(o, "type", QString());
        bool known = false;
        for (const auto &[name, kind] : kinds)
            if (name == type) {
                f.kind = kind;
                known = true;
            }
        if (!known)
            fail(where + QStringLiteral(": unknown fault type \"%1\"").arg(type));
        f.at = integer(o, "at", 1, where, 1, 0x7FFFFFFF);
        f.count = integer(o, "count", 1, where, 1, 0x7FFFFFFF);
        // -1, any register, comes only from omission; a given register must be 0 to 0xFFFF.
        f.reg = integer(o, "register", -1, where, 0, 0xFFFF);
        f.code = integer(o, "code", 4, where, 0, 255);
        f.replugAfterMs = integer(o, "replugAfterMs", -1, where, 0, 0x7FFFFFFF);
        f.delayMs = integer(o, "delayMs", 600, where, 0, 0x7FFFFFFF);
        return f;
    }
};

} // namespace

// Every call builds a fresh Demo, so omitted sections keep demo values; e.g.
// {"timing":{"latencyMs":50}} is the demo with a 50 ms latency. Invalid JSON or a non-object root
// is reported at once with the parser's offset and reason. error must not be null, since it is
// written on every failure.
std::optional<VirtualScenario> VirtualScenario::fromJson(const QByteArray &json, QString *error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull() || !doc.isObject()) {
        *error = doc.isNull() ? QStringLiteral("not valid JSON at offset %1: %2")
                                    .arg(parseError.offset)
                                    .arg(parseError.errorString())
                              : QStringLiteral("the scenario must be a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    Reader in;
    VirtualScenario s = Demo();
    // The mere key, even with an empty array, drops the demo records.
    if (root.contains(QLatin1StringView("records")))
        s.records.clear();

    const QJsonObject usb = root.value(QLatin1StringView("usb")).toObject();
    s.vendorId = quint16(in.integer(usb, "vendorId", s.vendorId, QStringLiteral("usb"), 0, 0xFFFF));
    s.productId = quint16(in.integer(usb, "productId", s.productId, QStringLiteral("usb"), 0, 0xFFFF));
    s.releaseNumber = quint16(in.integer(usb, "release", s.releaseNumber, QStringLiteral("usb"), 0, 0xFFFF));
    s.manufacturer = in.text(usb, "manufacturer", s.manufacturer);
    s.product = in.text(usb, "product", s.product);
    s.serialString = in.text(usb, "serial", s.serialString);
    s.outputReportLength =
        in.integer(usb, "outputReportLength", s.outputReportLength, QStringLiteral("usb"), 1, 1024);

    const QJsonObject id = root.value(QLatin1StringView("identity")).toObject();
    const QString idWhere = QStringLiteral("identity");
    s.deviceType = quint16(in.integer(id, "deviceType", s.deviceType, idWhere, 0, 0xFFFF));
    s.serialNumber = quint16(in.integer(id, "serialNumber", s.serialNumber, idWhere, 0, 0xFFFF));
    s.mode = quint8(in.integer(id, "mode", s.mode, idWhere, 0, 255));
    s.hwVersion = quint8(in.integer(id, "hwVersion", s.hwVersion, idWhere, 0, 255));
    s.swVersion = quint16(in.integer(id, "swVersion", s.swVersion, idWhere, 0, 0xFFFF));
    // Unlike the other identity fields, the fallback is 0 rather than the current value; the demo
    // holds 0 as well.
    s.clockOffsetSeconds = in.integer(id, "clockOffsetSeconds", 0, idWhere, -0x7FFFFFFF, 0x7FFFFFFF);

    const QJsonObject timing = root.value(QLatin1StringView("timing")).toObject();
    const QString tWhere = QStringLiteral("timing");
    s.latencyMs = in.integer(timing, "latencyMs", s.latencyMs, tWhere, 0, 60000);
    s.measurementMs = in.integer(timing, "measurementMs", s.measurementMs, tWhere, 0, 600000);
    s.chainReadingMs = in.integer(timing, "chainReadingMs", s.chainReadingMs, tWhere, 0, 600000);
    // Only "E3" or "error8" is accepted; any other text is reported and leaves notReadyAsError8
    // false.
    const QString notReady = in.text(timing, "notReady", QStringLiteral("E3"));
    if (notReady != QLatin1StringView("E3") && notReady != QLatin1StringView("error8"))
        in.fail(QStringLiteral("timing: \"notReady\" must be \"E3\" or \"error8\""));
    s.notReadyAsError8 = notReady == QLatin1StringView("error8");

    // A non-object entry reads as an empty object, so it becomes a default chain record stamped
    // with the current time and holding no readings.
    const QJsonArray records = root.value(QLatin1StringView("records")).toArray();
    for (int i = 0; i < records.size(); ++i)
        s.records.append(in.record(records[i].toObject(), QStringLiteral("records[%1]").arg(i)));
    if (root.contains(QLatin1StringView("chain")))
        s.chain = in.record(root.value(QLatin1StringView("chain")).toObject(), QStringLiteral("chain"));

    if (root.contains(QLatin1StringView("markers"))) {
        s.markers.clear();
        // Non-string entries become empty texts.
        for (const QJsonValue &m : root.value(QLatin1StringView("markers")).toArray())
            s.markers.append(m.toString());
        if (s.markers.size() > 20)
            in.fail(QStringLiteral("markers: at most 20 texts"));
        while (s.markers.size() < 20)
            s.markers.append(QString());
    }

    // Faults are added to the demo's list, which Demo leaves empty.
    const QJsonArray faults = root.value(QLatin1StringView("faults")).toArray();
    for (int i = 0; i < faults.size(); ++i)
        s.faults.append(in.fault(faults[i].toObject(), QStringLiteral("faults[%1]").arg(i)));

    // A single recorded problem discards everything read.
    if (!in.error.isEmpty()) {
        *error = in.error;
        return std::nullopt;
    }
    return s;
}

std::optional<VirtualScenario> VirtualScenario::fromFile(const QString &path, QString *error) {
    QFile file(path);
    // The open failure names the path; fromJson failures get the path prefixed below.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    auto scenario = fromJson(file.readAll(), error);
    if (!scenario)
        *error = path + QStringLiteral(": ") + *error;
    return scenario;
}
