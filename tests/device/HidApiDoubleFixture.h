#pragma once

#include "HidApiDouble.h"

#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "device/HidApiBackend.h"
#include "device/VirtualOrvex2.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Virtual controllers behind the hidapi stand-in library, and a session with the device link and
// the device operations on the real hidapi backend over it.
inline const std::string PathA = "/dev/hidraw1";
inline const std::string PathB = "/dev/hidraw2";
inline const std::string PathForeign = "/dev/hidraw0";

inline HidApiDouble::Responder respondAs(VirtualOrvex2 *controller) {
    return [controller](const HidApiDouble::Bytes &report) {
        const QByteArray frame(reinterpret_cast<const char *>(report.data()), qsizetype(report.size()));
        HidApiDouble::Answer answer;
        answer.accepted = controller->acceptsWrite(frame);
        if (answer.accepted)
            if (const std::optional<QByteArray> reply = controller->handleRequest(frame))
                answer.reply = HidApiDouble::Bytes(reply->begin(), reply->end());
        return answer;
    };
}

inline HidApiDouble::Device usbDevice(const std::string &path, const VirtualScenario &s) {
    HidApiDouble::Device d;
    d.path = path;
    d.vendorId = s.vendorId;
    d.productId = s.productId;
    d.releaseNumber = s.releaseNumber;
    d.manufacturer = s.manufacturer.toStdWString();
    d.product = s.product.toStdWString();
    d.serialNumber = s.serialString.toStdWString();
    return d;
}

// A keyboard, say: another maker's HID device that the program must never open.
inline HidApiDouble::Device foreignDevice() {
    HidApiDouble::Device d;
    d.path = PathForeign;
    d.vendorId = 0x046D;
    d.productId = 0xC31C;
    d.manufacturer = L"Logitech";
    d.product = L"USB Keyboard";
    return d;
}

inline VirtualScenario scenario(quint16 serial, int records) {
    VirtualScenario s = VirtualScenario::Demo();
    s.serialNumber = serial;
    s.serialString = QStringLiteral("VIRTUAL-%1").arg(serial, 5, 10, QLatin1Char('0'));
    s.records = s.records.mid(0, records);
    return s;
}

// The stand-in is emptied before a test's objects are made and after they are gone.
struct DoubleReset {
    DoubleReset() { HidApiDouble::reset(); }
    ~DoubleReset() { HidApiDouble::reset(); }
};

struct HidApiFixture {
    DoubleReset reset;
    std::vector<std::unique_ptr<VirtualOrvex2>> controllers;
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session;
    std::unique_ptr<HidApiBackend> backend = std::make_unique<HidApiBackend>();
    std::unique_ptr<DeviceLink> link = std::make_unique<DeviceLink>(session, *backend);
    DeviceOperations ops{session, *link};

    HidApiFixture() : session(paths(dir), FormatSettings::with(u',', u'.'), prompter) {
        link->module().TimerResendIfNoAnswer().setInterval(100);
        session.OpenStore(dir.filePath(QStringLiteral("ORVEX2.dat")));
    }

    static AppPaths paths(const QTemporaryDir &dir) {
        AppPaths p;
        p.logFileName = dir.filePath(QStringLiteral("orvex2.log"));
        p.LoggingEnabled = true;
        return p;
    }

    // Plugs a controller in behind the stand-in; the program sees it at its next look.
    VirtualOrvex2 *plugController(const std::string &path, const VirtualScenario &s) {
        controllers.push_back(std::make_unique<VirtualOrvex2>(s));
        HidApiDouble::Device d = usbDevice(path, s);
        d.responder = respondAs(controllers.back().get());
        HidApiDouble::plug(d);
        return controllers.back().get();
    }

    bool waitState(PrgState state, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return session.prgState() == state; }, timeoutMs);
    }
    bool waitConnected() { return waitState(PSConnected); }
    QString serialLabel() const { return link->identity().texts().LabelDevSerialNum; }
    QStringList shownTexts() const {
        QStringList texts;
        for (const ScriptedPrompter::Shown &s : prompter.shown())
            texts.append(s.text);
        return texts;
    }
    bool downloadAll() {
        ops.download().ActionDownloadDataExecute();
        return QTest::qWaitFor([&] { return session.prgState() == PSConnected; }, 20000);
    }
    // Records downloaded; of the demo's twelve, the one that states no sensors is turned away.
    int recordCount() { return int(session.data().MemoryRecords().size()); }
};
