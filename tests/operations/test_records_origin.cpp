#include "OpsFixture.h"
#include "app/ScriptedPrompter.h"
#include "data/DataFileWriter.h"
#include "util/Cp1251Codec.h"

#include <QtTest>

// Where downloaded records came from, as a data file saved from them tells it.
class TestRecordsOrigin : public QObject {
    Q_OBJECT
private slots:
    void downloadedRecordsKeepTheirController();
};

// The records name the controller they were downloaded from even once it is released, while the
// device connection forgets that controller's identity with it.
void TestRecordsOrigin::downloadedRecordsKeepTheirController() {
    OpsFixture f;
    QVERIFY(f.connect());
    const DataFileIdentity controller{f.device().DevHwVersion, f.device().DevSwVersion,
                                      f.device().DevSerialNum};
    QCOMPARE(controller.DevSerialNum, quint16(42));
    f.ops.download().ActionDownloadDataExecute();
    QVERIFY(f.waitIdle());
    QVERIFY(!f.memory().isEmpty());

    f.link.connection().ActionDisconnectExecute();
    QCOMPARE(f.session.prgState(), PSNotConnected);
    QCOMPARE((DataFileIdentity{f.device().DevHwVersion, f.device().DevSwVersion, f.device().DevSerialNum}),
             DataFileIdentity{});
    QCOMPARE(f.session.data().memoryOrigin(), (RecordsOrigin{controller, true}));

    ScriptedPrompter prompter;
    const QString name = f.dir.filePath(QStringLiteral("download.ox2"));
    QCOMPARE(SaveDataFileAccepted(name, f.memory(), f.session.data().memoryOrigin(),
                                  f.session.formatSettings(), prompter),
             name);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(Cp1251::decode(file.readAll())
                .split(QStringLiteral("\r\n"))
                .value(1)
                .endsWith(QStringLiteral("; серийный №: 00042")));
}

QTEST_MAIN(TestRecordsOrigin)
#include "test_records_origin.moc"
