#pragma once

#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "device/CommandFrame.h"
#include "device/RecordEncoder.h"
#include "device/Registers.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A session with its store, event log and dump files in a temporary folder, the virtual bus, the
// device link and the device operations on it.
struct OpsFixture {
    QTemporaryDir dir;
    QString previousFolder = QDir::currentPath();
    ScriptedPrompter prompter;
    Session session;
    VirtualBackend backend;
    DeviceLink link;
    DeviceOperations ops;
    VirtualOrvex2 *controller = nullptr;

    explicit OpsFixture(int resendMs = 20)
        : session(paths(dir), FormatSettings::with(u',', u'.'), prompter), link(session, backend),
          ops(session, link) {
        QDir::setCurrent(dir.path()); // xData.txt goes to the working folder
        session.OpenStore(dir.filePath(QStringLiteral("ORVEX2.dat")));
        link.module().TimerResendIfNoAnswer().setInterval(resendMs);
    }
    ~OpsFixture() { QDir::setCurrent(previousFolder); }

    static AppPaths paths(const QTemporaryDir &dir) {
        AppPaths p;
        p.logFileName = dir.filePath(QStringLiteral("orvex2.log"));
        p.LoggingEnabled = true;
        return p;
    }

    // The demo controller answering at once.
    static VirtualScenario quick() {
        VirtualScenario s = VirtualScenario::Demo();
        s.latencyMs = 0;
        return s;
    }

    // A chain record of `sensors` readings, sensor i at -i/10 degrees.
    static VirtualRecord chainRecord(const QString &label, int tkNum, int sensors) {
        VirtualRecord r;
        r.tkNum = quint16(tkNum);
        r.label = label;
        r.time = RawDateTime{2025, 4, 1 + tkNum % 28, 12, tkNum % 60, 0};
        for (int i = 1; i <= sensors; ++i)
            r.readings.append(VirtualReading{i, -i / 10.0, false});
        return r;
    }

    // Connects and waits for the end of the readout (7 requests).
    bool connect(const VirtualScenario &s = quick()) {
        controller = backend.addController(s);
        link.start();
        return QTest::qWaitFor([this] { return session.prgState() == PSConnected; }, 5000);
    }

    // Waits until no operation runs any more.
    bool waitIdle(int timeoutMs = 10000) {
        return QTest::qWaitFor(
            [this] {
                const PrgState s = session.prgState();
                return s == PSConnected || s == PSNotConnected;
            },
            timeoutMs);
    }

    // Event log messages without their time stamps.
    QStringList log() const {
        QFile f(session.paths().logFileName);
        QStringList lines;
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        for (const QString &line :
             QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines.append(line.mid(line.indexOf(QStringLiteral(": ")) + 2));
        return lines;
    }
    bool logHas(const QString &message) const { return log().contains(message); }

    const QList<TOrvex2DataRec> &memory() { return session.data().MemoryRecords(); }
    OperationProgress &progress() { return ops.progress(); }
    bool memoHas(const QString &line) { return session.Memo2().lines().contains(line); }
    QStringList shownTexts() const {
        QStringList texts;
        for (const ScriptedPrompter::Shown &s : prompter.shown())
            texts.append(s.text);
        return texts;
    }

    // Register, offset and record number of the controller's last request.
    struct Request {
        quint8 command;
        quint16 reg;
        quint8 offset;
        quint32 record;
    };
    Request lastRequest() const {
        const QByteArray f = controller->lastRequest();
        const auto b = [&](int i) { return quint8(f[i]); };
        return {b(2), quint16(b(3) << 8 | b(4)), b(5),
                quint32(b(6)) << 24 | quint32(b(7)) << 16 | quint32(b(8)) << 8 | b(9)};
    }
};

// A reply as the controller sends it: length, function, data count, register, offset, for the
// record-holding registers the record number, then the data.
inline QByteArray ReplyBytes(quint8 function, quint16 reg, quint8 offset, const QByteArray &data,
                             quint32 record = 0) {
    const bool recordReg = IsRecordRegister(reg);
    QByteArray b(64, '\0');
    b[0] = char(data.size() + (recordReg ? 11 : 7));
    b[1] = char(function);
    b[2] = char(data.size());
    b[3] = char(reg >> 8);
    b[4] = char(reg & 0xFF);
    b[5] = char(offset);
    int at = 6;
    if (recordReg) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b[at++] = char(record >> shift);
    }
    b.replace(at, data.size(), data);
    return b.left(64);
}
