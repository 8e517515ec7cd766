#pragma once

#include "common/LinkFixture.h"
#include "device/CommandFrame.h"
#include "device/RecordEncoder.h"
#include "device/Registers.h"
#include "operations/DeviceOperations.h"

#include <QDir>

// The device link's fixture with a store and dump files in its temporary folder and the device
// operations on the link.
struct OpsFixture : LinkFixture {
    QString previousFolder = QDir::currentPath();
    DeviceOperations ops;
    VirtualOrvex2 *controller = nullptr;

    explicit OpsFixture(int resendMs = FastResendMs) : LinkFixture(resendMs), ops(session, link) {
        QDir::setCurrent(dir.path()); // xData.txt goes to the working folder
        session.OpenStore(dir.filePath(QStringLiteral("ORVEX2.dat")));
    }
    ~OpsFixture() { QDir::setCurrent(previousFolder); }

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
        controller = LinkFixture::connect(s);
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

    const QList<TOrvex2DataRec> &memory() { return session.data().MemoryRecords(); }
    OperationProgress &progress() { return ops.progress(); }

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
