/*
 * Drives the main window against a virtual controller and checks the identity panel and the
 * status. Each test adds one controller to the backend, starts the link and waits on the session
 * state before reading labels, because the readout finishes asynchronously.
 */
#include "DeviceWiring.h"
#include "common/WindowFixture.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

// The main window on the virtual controller: the identity panel fills at start-up without a
// question, and the connect and disconnect commands reach the link.
class TestDeviceWiring : public QObject {
    Q_OBJECT

    struct Window : WindowFixture {
        // Members are built in declaration order, so the backend exists before the link that takes
        // it by reference, and the link before the wiring; they are destroyed in reverse.
        VirtualBackend backend;
        DeviceLink link{*session, backend};
        DeviceWiring wiring{*window, link};
    };

    static VirtualScenario scenario(qint64 clockOffset) {
        VirtualScenario s = VirtualScenario::Demo();
        // Zero latency lets the QTRY waits finish quickly; the offset, in seconds, shifts the
        // controller's clock against the computer's.
        s.latencyMs = 0;
        s.clockOffsetSeconds = clockOffset;
        return s;
    }

private slots:
    void identityPanelFillsAtStartUp() {
        Window w;
        w.backend.addController(scenario(0));
        w.link.start();
        QTRY_COMPARE(w.session->prgState(), PSConnected);
        QCOMPARE(w.window->LabelDevType->text(), QStringLiteral("Устройство: ОРВЕКС2"));
        QCOMPARE(w.window->LabelDevSerialNum->text(), QStringLiteral("Серийный №: 00042"));
        QCOMPARE(w.window->LabelDevSwVersion->text(), QStringLiteral("Версия ПО: 1.10"));
        QCOMPARE(w.window->LabelDevMeasCount->text(), QStringLiteral("Записей в памяти: 12"));
        QVERIFY(w.window->LabelDevDateTime->text().startsWith(QStringLiteral("Дата, время: ")));
        // With an offset of zero the clock counts as correct, so the date label has no red in its
        // style sheet.
        QVERIFY(!w.window->LabelDevDateTime->styleSheet().contains(QStringLiteral("red")));
        QCOMPARE(w.session->statusText(0), QStringLiteral("Подключен"));
        QVERIFY(w.prompter.shown().isEmpty());
    }

    void clockOffTurnsTheLabelRed() {
        Window w;
        // An offset of 3600 seconds, one hour, is enough for the clock to be flagged.
        w.backend.addController(scenario(3600));
        w.link.start();
        QTRY_COMPARE(w.session->prgState(), PSConnected);
        QVERIFY(w.window->LabelDevDateTime->styleSheet().contains(QStringLiteral("red")));
    }

    void disconnectAndConnectActions() {
        Window w;
        w.backend.addController(scenario(0));
        w.link.start();
        QTRY_COMPARE(w.session->prgState(), PSConnected);
        w.window->ActionDisconnect->trigger();
        // Disconnecting takes effect at once, so a plain compare is enough here; reconnecting
        // below needs a QTRY wait because the readout runs again.
        QCOMPARE(w.session->prgState(), PSNotConnected);
        QCOMPARE(w.session->statusText(0), QStringLiteral("Отключен"));
        QCOMPARE(w.window->LabelDevSerialNum->text(), QStringLiteral("Серийный №: 00042")); // kept
        QVERIFY(w.window->ActionConnect->isEnabled());
        w.window->ActionConnect->trigger();
        QTRY_COMPARE(w.session->prgState(), PSConnected);
        QCOMPARE(w.session->statusText(0), QStringLiteral("Подключен"));
    }
};

QTEST_MAIN(TestDeviceWiring)
#include "test_device_wiring.moc"
