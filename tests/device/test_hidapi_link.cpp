#include "HidApiDoubleFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

// The real hidapi backend, with its I/O threads, over the hidapi stand-in library: the virtual
// controller answers behind hidapi's own functions, and the stand-in counts any two calls that
// overlap on one handle.
class TestHidApiLink : public QObject {
    Q_OBJECT
private slots:
    // Reads and writes go through one thread per handle; reports reach the handlers on the
    // user-interface thread; the handle is closed when the device is given back.
    void oneThreadUsesAHandle() {
        HidApiFixture f;
        f.plugController(PathA, scenario(42, 12));
        QThread *const uiThread = QCoreApplication::instance()->thread();
        int reports = 0, offThread = 0;
        QObject::connect(f.backend.get(), &HidBackend::deviceData, [&] {
            ++reports;
            offThread += QThread::currentThread() != uiThread;
        });
        f.link->start();
        QVERIFY(f.waitConnected());
        QVERIFY(f.downloadAll());
        QCOMPARE(f.recordCount(), 11);
        QCOMPARE(f.shownTexts(), QStringList{});
        QVERIFY(reports > 12);
        QCOMPARE(offThread, 0);
        f.link->connection().ActionDisconnectExecute();
        QCOMPARE(HidApiDouble::openHandles(), 0);
        QCOMPARE(HidApiDouble::overlappingCalls(), 0);
        QCOMPARE(HidApiDouble::callsAfterClose(), 0);
    }

    // Giving the device back while a report waits to be handed over neither hangs nor leaves the
    // handle open; the report is dropped.
    void releaseWhileAReportWaits() {
        HidApiFixture f;
        f.plugController(PathA, scenario(42, 1));
        HidApiDouble::setReplyDelayMs(PathA, 20);
        f.link->start();
        QVERIFY(f.waitState(PSInit)); // the first request is written
        QThread::msleep(100);         // its reply is read and waits for this thread
        f.link->connection().ActionDisconnectExecute();
        QCOMPARE(HidApiDouble::openHandles(), 0);
        QTest::qWait(20);
        QCOMPARE(f.session.prgState(), PSNotConnected);
        QCOMPARE(HidApiDouble::overlappingCalls(), 0);
        QCOMPARE(HidApiDouble::callsAfterClose(), 0);
    }

    // A failed read is the unplug of the attached controller: the program lets it go, and takes
    // it again when it comes back.
    void unplugAndPlugInAgain() {
        HidApiFixture f;
        f.plugController(PathA, scenario(42, 2));
        f.link->start();
        QVERIFY(f.waitConnected());
        HidApiDouble::unplug(PathA);
        QVERIFY(f.waitState(PSNotConnected));
        QCOMPARE(f.session.statusText(0), QStringLiteral("Отключен"));
        QCOMPARE(HidApiDouble::openHandles(), 0);
        f.plugController(PathA, scenario(42, 2));
        f.backend->refresh();
        QVERIFY(f.waitConnected());
        QCOMPARE(f.shownTexts(), QStringList{});
        QCOMPARE(HidApiDouble::overlappingCalls(), 0);
    }

    // An enumeration that fails or finds nothing says nothing about the attached controller:
    // whatever runs goes on.
    void failedEnumerationIsNoUnplug_data() {
        QTest::addColumn<bool>("downloading");
        QTest::newRow("idle") << false;
        QTest::newRow("during a download") << true;
    }
    void failedEnumerationIsNoUnplug() {
        QFETCH(bool, downloading);
        HidApiFixture f;
        f.plugController(PathA, scenario(42, 12));
        f.link->start();
        QVERIFY(f.waitConnected());
        QSignalSpy removals(f.backend.get(), &HidBackend::removal);
        if (downloading)
            f.ops.download().ActionDownloadDataExecute();
        HidApiDouble::failEnumerations(1);
        f.backend->refresh();
        f.backend->refresh();
        QVERIFY(f.waitConnected());
        QCOMPARE(removals.size(), 0);
        QCOMPARE(f.shownTexts(), QStringList{});
        QCOMPARE(f.recordCount(), downloading ? 11 : 0);
        QVERIFY(f.link->module().Orvex2HidDevice().attached());
    }

    // A listed device that is not open leaves the list when two looks in a row miss it.
    void unopenedDeviceLeavesAfterTwoMisses() {
        HidApiFixture f;
        HidApiDouble::plug(foreignDevice());
        f.backend->refresh();
        QCOMPARE(f.backend->devices().size(), 1);
        HidApiDouble::failEnumerations(1);
        f.backend->refresh();
        f.backend->refresh();
        QCOMPARE(f.backend->devices().size(), 1);
        HidApiDouble::unplug(PathForeign);
        f.backend->refresh();
        QCOMPARE(f.backend->devices().size(), 1);
        f.backend->refresh();
        QCOMPARE(f.backend->devices().size(), 0);
    }

    // Another device on a path the program knows is a new device, found at the next look.
    void otherDeviceOnAKnownPath_data() {
        QTest::addColumn<bool>("controllerFirst");
        QTest::newRow("a keyboard replaced by a controller") << false;
        QTest::newRow("the attached controller replaced by another") << true;
    }
    void otherDeviceOnAKnownPath() {
        QFETCH(bool, controllerFirst);
        HidApiFixture f;
        if (controllerFirst)
            f.plugController(PathForeign, scenario(42, 1));
        else
            HidApiDouble::plug(foreignDevice());
        f.link->start();
        if (controllerFirst)
            QVERIFY(f.waitConnected());
        f.plugController(PathForeign, scenario(77, 1)); // out and in between two looks
        f.backend->refresh();
        QVERIFY(QTest::qWaitFor([&] { return f.serialLabel().endsWith(QStringLiteral("00077")); }, 5000));
        QVERIFY(f.waitConnected());
        QCOMPARE(f.link->module().Orvex2HidDevice().UsbSerialNumber, QStringLiteral("VIRTUAL-00077"));
    }

    // A foreign device listed first is passed over and never opened; when the attached controller
    // goes, the other one plugged in is taken.
    void secondControllerTakenAfterUnplug() {
        HidApiFixture f;
        HidApiDouble::plug(foreignDevice());
        f.plugController(PathA, scenario(42, 1));
        f.plugController(PathB, scenario(77, 1));
        f.link->start();
        QVERIFY(f.waitConnected());
        QCOMPARE(f.serialLabel(), QStringLiteral("Серийный №: 00042"));
        HidApiDouble::unplug(PathA);
        QVERIFY(QTest::qWaitFor([&] { return f.serialLabel().endsWith(QStringLiteral("00077")); }, 5000));
        QVERIFY(f.waitConnected());
        QCOMPARE(HidApiDouble::writesTaken(PathForeign), 0);
        QCOMPARE(HidApiDouble::openHandles(), 1);
    }

    // A controller that is listed but cannot be opened is named, with the command that gives
    // access to it: in a message box when it is news or the operator asked, in the status bar.
    void controllerThatCannotBeOpened() {
        HidApiFixture f;
        f.plugController(PathA, scenario(42, 1));
        HidApiDouble::setOpenError(PathA, L"Permission denied");
        f.link->start();
        QVERIFY(QTest::qWaitFor([&] { return !f.prompter.shown().isEmpty(); }, 2000));
        const ScriptedPrompter::Shown shown = f.prompter.shown().first();
        QCOMPARE(shown.icon, Prompter::Icon::Error);
        QCOMPARE(shown.text, CannotOpenControllerText(QStringLiteral("/dev/hidraw1"),
                                                      QStringLiteral("Permission denied")));
        QVERIFY(shown.text.contains(QStringLiteral("sudo scripts/install-udev-rule")));
        QCOMPARE(f.session.statusText(0), QStringLiteral("Нет доступа к прибору"));
        QVERIFY(!f.link->module().Orvex2HidDevice().Connected);

        f.backend->refresh(true); // another look, the same device: no second box
        QTest::qWait(20);
        QCOMPARE(f.prompter.shown().size(), 1);
        f.link->connection().ActionConnectExecute(); // the operator asks: told again
        QVERIFY(QTest::qWaitFor([&] { return f.prompter.shown().size() == 2; }, 2000));

        HidApiDouble::setOpenError(PathA, L"");
        f.link->connection().ActionConnectExecute();
        QVERIFY(f.waitConnected());
        QCOMPARE(f.session.statusText(0), QStringLiteral("Подключен"));
        QVERIFY(f.link->connection().unopenedControllerText().isEmpty());
    }

    // A write that fails reaches the caller of the blocking write as a failure.
    void failingWrite() {
        HidApiFixture f;
        f.plugController(PathA, scenario(42, 1));
        HidApiDouble::setWritesFail(PathA, true);
        f.link->start();
        QTest::qWait(20);
        QCOMPARE(f.shownTexts(), QStringList{QStringLiteral("Ошибка при чтении типа устройства!")});
        QCOMPARE(f.session.prgState(), PSNotConnected);
        HidApiDouble::setWritesFail(PathA, false);
        f.link->connection().ActionConnectExecute();
        QVERIFY(f.waitConnected());
        QCOMPARE(HidApiDouble::overlappingCalls(), 0);
    }

    // Replies later than the resend: the download takes each record once.
    void lateRepliesInADownload() {
        HidApiFixture f;
        f.link->module().TimerResendIfNoAnswer().setInterval(40);
        f.plugController(PathA, scenario(42, 3));
        f.link->start();
        QVERIFY(f.waitConnected());
        HidApiDouble::setReplyDelayMs(PathA, 70);
        QVERIFY(f.downloadAll());
        QCOMPARE(f.recordCount(), 3);
        QCOMPARE(HidApiDouble::overlappingCalls(), 0);
    }

    // Replies later than the resend while the clock is set (three resends go out before the first
    // acknowledgement comes): a late copy of the write's acknowledgement is not read as the clock.
    void lateRepliesInAClockSync() {
        HidApiFixture f;
        f.link->module().TimerResendIfNoAnswer().setInterval(40);
        f.plugController(PathA, scenario(42, 1));
        f.link->start();
        QVERIFY(f.waitConnected());
        HidApiDouble::setReplyDelayMs(PathA, 150);
        f.ops.commands().ActionPcTimeSyncExecute();
        QVERIFY(f.waitConnected());
        QTest::qWait(400); // the late copies come in
        const IdentityPanel::Texts &panel = f.link->identity().texts();
        QVERIFY2(!panel.dateTimeRed, qPrintable(panel.LabelDevDateTime));
        QCOMPARE(f.shownTexts(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestHidApiLink)
#include "test_hidapi_link.moc"
