#include "HidApiDoubleFixture.h"
#include "IdentityCommand.h"

#include <QTextStream>

// orvex2-cli identity on the real hidapi backend over the hidapi stand-in library.
class TestHidApiCli : public QObject {
    Q_OBJECT
private slots:
    // orvex2-cli identity on the hidapi backend: a controller that cannot be opened is named and
    // the command fails; one that can be is read.
    void cliIdentity_data() {
        QTest::addColumn<QString>("openError");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        QTest::newRow("no access") << QStringLiteral("Permission denied") << 1
                                   << CannotOpenControllerText(QStringLiteral("/dev/hidraw1"),
                                                               QStringLiteral("Permission denied"));
        QTest::newRow("opened") << QString() << 0 << QStringLiteral("Серийный №: 00042");
    }
    void cliIdentity() {
        QFETCH(QString, openError);
        QFETCH(int, code);
        QFETCH(QString, output);
        DoubleReset reset;
        VirtualOrvex2 controller(scenario(42, 1));
        HidApiDouble::Device d = usbDevice(PathA, controller.scenario());
        d.responder = respondAs(&controller);
        HidApiDouble::plug(d);
        HidApiDouble::setOpenError(PathA, openError.toStdWString());
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(RunIdentityCommand({}, o, e), code);
        o.flush();
        e.flush();
        QVERIFY2((code ? err : out).contains(output), qPrintable(out + err));
    }
};

QTEST_GUILESS_MAIN(TestHidApiCli)
#include "test_hidapi_cli.moc"
