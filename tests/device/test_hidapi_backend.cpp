/*
 * Runs the hidapi backend against the machine's real hidraw devices, with no controller plugged
 * in. It checks enumeration, change signalling and the bounds of reservation, then that a link
 * started on it stays disconnected without prompting.
 */
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "device/HidApiBackend.h"
#include "operations/DeviceLink.h"

#include <QSignalSpy>
#include <QTest>

// The hidapi backend on this computer: it lists what hidraw shows and finds no controller here.
class TestHidApiBackend : public QObject {
    Q_OBJECT
private slots:
    void enumeratesWithoutController() {
        HidApiBackend backend;
        QVERIFY(backend.isAvailable());
        QSignalSpy changes(&backend, &HidBackend::deviceChange);
        backend.refresh(true);
        // A forced refresh signals a change exactly once.
        QCOMPARE(changes.size(), 1);
        int visited = 0, misplaced = 0;
        // The index passed to the callback must match the device's position in devices(); the
        // callback returns true for every device, and the count shows that all of them were
        // visited.
        backend.enumerate([&](HidBackendDevice *d, int index) {
            misplaced += backend.devices().at(index) != d;
            ++visited;
            return true;
        });
        QCOMPARE(visited, int(backend.devices().size()));
        QCOMPARE(misplaced, 0);
        backend.refresh(); // nothing changed since the last look
        QCOMPARE(changes.size(), 1);
        // An index below zero or equal to the list size is refused.
        QVERIFY(!backend.reserve(-1));
        QVERIFY(!backend.reserve(int(backend.devices().size())));
    }

    void linkStartsWithNothingAttached() {
        ScriptedPrompter prompter;
        Session session(AppPaths{}, FormatSettings::with(u',', u'.'), prompter);
        HidApiBackend backend;
        DeviceLink link(session, backend);
        link.start();
        // The short wait lets the link's start-up run before the state is checked.
        QTest::qWait(20);
        QVERIFY(!link.module().Orvex2HidDevice().attached());
        QCOMPARE(session.prgState(), PSNotConnected);
        QVERIFY(prompter.shown().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHidApiBackend)
#include "test_hidapi_backend.moc"
