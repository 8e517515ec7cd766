#pragma once

#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A session with its event log in a temporary folder, a virtual bus and the device link on it.
struct LinkFixture {
    static constexpr int FastResendMs = 20;

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session;
    VirtualBackend backend;
    DeviceLink link;

    explicit LinkFixture(int resendMs = FastResendMs)
        : session(paths(dir), FormatSettings::with(u',', u'.'), prompter), link(session, backend) {
        link.module().TimerResendIfNoAnswer().setInterval(resendMs);
    }

    static AppPaths paths(const QTemporaryDir &dir) {
        AppPaths p;
        p.logFileName = dir.filePath(QStringLiteral("orvex2.log"));
        p.LoggingEnabled = true;
        return p;
    }

    // The demo controller, answering at once.
    static VirtualScenario quick() {
        VirtualScenario s = VirtualScenario::Demo();
        s.latencyMs = 0;
        return s;
    }

    THidDataModule1 &module() { return link.module(); }
    TOrvex2HidDevice &device() { return link.module().Orvex2HidDevice(); }
    const IdentityPanel::Texts &labels() { return link.identity().texts(); }

    // Plugs the controller in and starts the link; the readout runs on from there.
    VirtualOrvex2 *connect(const VirtualScenario &s = quick()) {
        VirtualOrvex2 *c = backend.addController(s);
        link.start();
        return c;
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
    int memoCount(const QString &line) { return int(session.Memo2().lines().count(line)); }
    bool memoHas(const QString &line) { return session.Memo2().lines().contains(line); }
    QStringList shownTexts() const {
        QStringList texts;
        for (const ScriptedPrompter::Shown &s : prompter.shown())
            texts.append(s.text);
        return texts;
    }
};

inline QByteArray hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}
