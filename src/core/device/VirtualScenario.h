#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Everything the virtual controller holds and how it misbehaves: read from a JSON scenario file
// (docs/virtual-controller.md) or the built-in demo.

// A date and time as the controller stores it: six numbers, not checked, so a scenario can hold
// an impossible date such as 30 February.
struct RawDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    static RawDateTime from(const QDateTime &value);
};

struct VirtualReading {
    int position = 0;       // chain: position byte; logger: 16-bit distance value
    double temperature = 0; // degrees Celsius
    bool noValue = false;   // chain: send a not-a-number pattern instead of a temperature
};

struct VirtualRecord {
    bool logger = false;
    quint8 tkType = 0;
    quint16 tkNum = 0;
    QString label; // up to 10 characters; shorter labels are filled with blanks
    RawDateTime time;
    QList<VirtualReading> readings;
    int sensorCount = -1; // -1: the number of readings
    qint64 length = -1;   // stated record length; -1: metadata plus 6 bytes per reading
    // Radio logger fields.
    quint8 errCode = 0;
    quint16 vcc = 0;
    quint8 measPeriod = 0;
    quint16 measCount = 0;
};

// One scripted fault. It applies to `count` requests starting with the first request whose number
// (1-based, counted over the controller's whole run) is at least `at` and whose register matches
// `reg` (any register when -1). RefuseWrite makes the write itself fail, so that request never
// reaches the controller and is not counted. WriteNak and Refuse answer a write without carrying it
// out; Refuse applies to writes only. Late answers after delayMs instead of the scenario's latency,
// so that a resend of the request goes out before the answer comes.
struct VirtualFault {
    enum class Kind {
        Error,
        Drop,
        Malformed,
        WrongRecord,
        WrongOffset,
        WriteNak,
        Unplug,
        RefuseWrite,
        Late,
        Refuse
    };
    Kind kind = Kind::Error;
    int at = 1;
    int count = 1;
    int reg = -1;
    int code = 4;           // Error: the error code sent
    int replugAfterMs = -1; // Unplug: plug in again after this many milliseconds (-1: never)
    int delayMs = 600;      // Late: when the answer comes
};

struct VirtualScenario {
    // USB identity.
    quint16 vendorId = 0x0483;
    quint16 productId = 0x5750;
    quint16 releaseNumber = 0x0100;
    QString manufacturer = QStringLiteral("Brenn.Kelmar.Norland");
    QString product = QStringLiteral("ORVEX2-USB");
    QString serialString = QStringLiteral("VIRTUAL-00042");
    int outputReportLength = 65;
    // Register contents.
    quint16 deviceType = 0x0105;
    quint16 serialNumber = 42;
    quint8 mode = 3;
    quint8 hwVersion = 2;
    quint16 swVersion = 0x010A;
    qint64 clockOffsetSeconds = 0; // controller clock minus the computer's
    // Timing, milliseconds.
    int latencyMs = 5;
    int measurementMs = 3000;
    int chainReadingMs = 400;
    bool notReadyAsError8 = false; // answer error 8 instead of the not-ready code while reading
    QList<VirtualRecord> records;
    VirtualRecord chain; // what a measurement or a chain reading finds on the chain
    QStringList markers; // 20 texts
    QList<VirtualFault> faults;

    // A dozen records over several chains, Cyrillic and Latin labels, one radio logger record,
    // one with an impossible date, one the program must reject.
    static VirtualScenario Demo();
    // Reads a scenario file; on failure answers nothing and sets *error to a readable reason.
    static std::optional<VirtualScenario> fromJson(const QByteArray &json, QString *error);
    static std::optional<VirtualScenario> fromFile(const QString &path, QString *error);
};
