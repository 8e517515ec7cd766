/*
 * Tests KeptDataFile and DownloadKeeper, which keep a download on disk while its records arrive.
 * KeptDataFile writes under a .part name after begin, and after every append that file must match
 * byte for byte what SaveDataFile writes for the same records. Only finish gives it its final
 * name. DownloadKeeper is built from the session, the download and polling objects and a folder.
 * It names files from the identity and its clock, and reports the outcome in the status bar and
 * the log. It also offers a leftover .part file on the next start. The real CLI is run as a
 * process and killed partway to check recovery.
 */
#include "OpenedDataFile.h"
#include "OpsFixture.h"
#include "data/DataFileWriter.h"
#include "data/KeptDataFile.h"
#include "data/RecordFixtures.h"
#include "operations/DownloadKeeper.h"

#include <QProcess>

// Downloads kept on disk as they arrive: the file after each record, how a download ends, and a
// command-line download killed in the middle.
class TestDownloadKeeper : public QObject {
    Q_OBJECT

    static QDateTime startTime() { return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 7), Qt::UTC); }

    // A file that cannot be opened reads as an empty array.
    static QByteArray bytesOf(const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Verified {
        int code;
        QString out;
    };
    // The real "orvex2-cli verify" on the file.
    static Verified verify(const QString &file) {
        // Runs the built orvex2-cli binary with a 30 s limit and returns its exit code and stdout.
        QProcess p;
        p.start(QStringLiteral(ORVEX2_CLI), {QStringLiteral("verify"), file});
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    }

    static QList<quint32> numbersOf(const QList<TOrvex2DataRec> &records) {
        QList<quint32> numbers;
        for (const TOrvex2DataRec &r : records)
            numbers.append(r.MeasNum);
        return numbers;
    }

private slots:
    void fileIsASavedFileAfterEveryRecord();
    void unwritableFolderIsReported();
    void endings_data();
    void endings();
    void killedCommandLineDownload_data();
    void killedCommandLineDownload();
    void fileBeingWrittenIsNotOffered();
};

void TestDownloadKeeper::fileIsASavedFileAfterEveryRecord() {
    QTemporaryDir dir;
    const FormatSettings fs = FormatSettings::with(u',', u'.');
    const DataFileIdentity identity{2, 0x010A, 42};
    // Chain and logger records, a kind without a unit of its own, one without readings.
    const QList<TOrvex2DataRec> all{Fixtures::record(1, 0, 3), Fixtures::record(2, 1, 5, true),
                                    Fixtures::record(3, 7, 2), Fixtures::record(4, 2, 0)};
    // The sub folder does not exist yet, so begin must create it before the first write.
    const QString name = dir.filePath(QStringLiteral("sub/kept.ox2"));
    KeptDataFile kept(fs);
    QVERIFY(kept.begin(name, identity, startTime()));
    ScriptedPrompter prompter;
    QList<TOrvex2DataRec> so_far;
    // The loop runs one time more than there are records. The first pass compares the file holding
    // no records yet, and each later pass compares it after one more append.
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i > 0) {
            so_far.append(all[i - 1]);
            QVERIFY(kept.append(all[i - 1]));
        }
        const QString saved = dir.filePath(QStringLiteral("saved%1.ox2").arg(i));
        // SaveDataFile writes the reference file with the same identity, format settings and start
        // time.
        QVERIFY(SaveDataFile(saved, so_far, identity, fs, prompter, startTime()));
        QCOMPARE(bytesOf(kept.partName()), bytesOf(saved));
        // The final name must not exist until finish is called.
        QVERIFY(!QFile::exists(name));
    }
    QVERIFY(kept.finish());
    QVERIFY(!QFile::exists(kept.partName()));
    // After finish, the final file equals the reference written for all four records, and the
    // .part name is gone.
    QCOMPARE(bytesOf(name), bytesOf(dir.filePath(QStringLiteral("saved%1.ox2").arg(all.size()))));
    QCOMPARE(kept.recordCount(), int(all.size()));
}

void TestDownloadKeeper::unwritableFolderIsReported() {
    QTemporaryDir dir;
    // A plain file named downloads takes the place of the folder, so the keeper cannot create its
    // folder there.
    QFile blocker(dir.filePath(QStringLiteral("downloads")));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    OpsFixture f;
    DownloadKeeper keeper(f.session, f.ops.download(), f.ops.polling(), blocker.fileName());
    QVERIFY(f.connect());
    f.ops.download().ActionDownloadDataExecute();
    QVERIFY(f.waitIdle());
    // The failure is reported only through status panel 1, which may update after idle, hence the
    // QTRY.
    QVERIFY(!f.memory().isEmpty()); // the download itself goes on
    QTRY_VERIFY2(
        f.session.statusText(1).startsWith(QStringLiteral("Не удалось записать файл ") + blocker.fileName()),
        qPrintable(f.session.statusText(1)));
}

void TestDownloadKeeper::endings_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("after");
    QTest::newRow("completed") << QStringLiteral("complete") << 9 << int(PSConnected);
    QTest::newRow("cancelled after record 4") << QStringLiteral("cancel") << 4 << int(PSConnected);
    // Each record of 12 readings takes three requests from request 8 on: record 6's metadata
    // request is 8 + 5 × 3 = 23.
    QTest::newRow("unplugged at record 6") << QStringLiteral("unplug") << 5 << int(PSNotConnected);
}

void TestDownloadKeeper::endings() {
    QFETCH(QString, ending);
    QFETCH(int, records);
    QFETCH(int, after);
    VirtualScenario s = LinkFixture::quick();
    // The default records are replaced by nine chain records of 12 readings each, so the request
    // arithmetic in the data rows holds.
    s.records.clear();
    for (int i = 1; i <= 9; ++i)
        s.records.append(OpsFixture::chainRecord(QStringLiteral("КОСА-%1").arg(i), i, 12));
    if (ending == QLatin1String("unplug"))
        s.faults.append(VirtualFault{VirtualFault::Kind::Unplug, 23, 1, -1});
    OpsFixture f;
    const QString folder = f.dir.filePath(QStringLiteral("data/downloads"));
    DownloadKeeper keeper(f.session, f.ops.download(), f.ops.polling(), folder);
    // The fixed clock makes the file name predictable.
    keeper.setClock(&startTime);
    if (ending == QLatin1String("cancel"))
        connect(&f.ops.download(), &MemoryDownload::recordReceived, this, [&](const TOrvex2DataRec &r) {
            if (r.MeasNum == 4)
                f.ops.download().ActionCancelDataLoadingExecute();
        });
    QVERIFY(f.connect(s));
    f.ops.download().ActionDownloadDataExecute();
    QVERIFY(f.waitIdle());
    // After an unplug the state is PSNotConnected, so the erase question below is asked only in
    // the other two endings.
    QCOMPARE(int(f.session.prgState()), after);
    QCOMPARE(f.memory().size(), records);

    // The name joins the number 42 from the identity, padded to five digits, with the start time
    // from the fixed clock.
    const QString file = folder + QStringLiteral("/ORVEX2_00042_2026-12-12_14-03-07.ox2");
    // Only a download that ran to its end holds the controller's memory: the erase question names it.
    const bool whole = ending == QLatin1String("complete");
    // A cancelled or unplugged download leaves lastDownloadFile empty, even though its file is
    // still finished.
    QCOMPARE(keeper.lastDownloadFile(), whole ? file : QString());
    if (after == int(PSConnected)) {
        // The erase question asks the keeper for the file name through setDownloadFile. Answering
        // No leaves the memory untouched.
        f.ops.commands().setDownloadFile([&keeper] { return keeper.lastDownloadFile(); });
        f.prompter.enqueue(Prompter::No);
        f.ops.commands().ActionClearDeviceDataExecute();
        const QString question = f.prompter.shown().last().text;
        QVERIFY(question.startsWith(QStringLiteral("Вы действительно хотите удалить")));
        QCOMPARE(question.endsWith(QStringLiteral("сохранены в файле ") + file), whole);
    }
    // In all three endings the file ends under its final name. It must verify and hold exactly the
    // record numbers now in memory.
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    const Verified v = verify(file);
    QCOMPARE(v.out, QStringLiteral("signature: valid\n"));
    QCOMPARE(v.code, 0);
    const OpenedDataFile opened(file);
    QCOMPARE(numbersOf(opened.data().MemoryRecords()), numbersOf(f.memory()));
    // The identity written into the file is the one the fixture's controller reports.
    QCOMPARE(opened.result().identity, (DataFileIdentity{2, 0x010A, 42}));
    // The status bar and the event log name the file.
    const QString told =
        QStringLiteral("Принятые записи сохранены в файле %1 (записей: %2)").arg(file).arg(records);
    QTRY_COMPARE(f.session.statusText(1), told);
    QVERIFY(f.logHas(told));
}

void TestDownloadKeeper::killedCommandLineDownload_data() {
    QTest::addColumn<int>("received");
    QTest::newRow("after the first record") << 1;
    QTest::newRow("after 4 records") << 4;
    QTest::newRow("after 9 records") << 9;
}

// The demo controller, slowed down, downloaded by orvex2-cli into out.ox2; the process is killed
// (SIGKILL) once it asks for the record after the received ones.
void TestDownloadKeeper::killedCommandLineDownload() {
    QFETCH(int, received);
    QTemporaryDir dir;
    const QString scenario = dir.filePath(QStringLiteral("slow.json"));
    QFile json(scenario);
    QVERIFY(json.open(QIODevice::WriteOnly));
    // A 15 ms latency slows the exchange enough that the kill lands between records.
    json.write(R"({"timing":{"latencyMs":15}})");
    json.close();
    const QString out = dir.filePath(QStringLiteral("out.ox2"));
    QProcess cli;
    cli.setWorkingDirectory(dir.path());
    cli.start(
        QStringLiteral(ORVEX2_CLI),
        {QStringLiteral("download"), QStringLiteral("--simulate=") + scenario, QStringLiteral("-o"), out});
    // The trailing space keeps "№ 1 " from matching inside "№ 10".
    const QByteArray asked = QStringLiteral("Приём записи № %1 ").arg(received + 1).toUtf8();
    QByteArray err;
    // Reads stderr in 50 ms slices until the text appears or the process exits, for up to 30 s.
    QVERIFY(QTest::qWaitFor(
        [&] {
            cli.waitForReadyRead(50);
            err += cli.readAllStandardError();
            return err.contains(asked) || cli.state() == QProcess::NotRunning;
        },
        30000));
    QVERIFY2(err.contains(asked), err.constData());
    cli.kill();
    QVERIFY(cli.waitForFinished(5000));
    // kill sends SIGKILL, which Qt reports as CrashExit.
    QCOMPARE(cli.exitStatus(), QProcess::CrashExit);

    QVERIFY(!QFile::exists(out)); // never finished
    const QString part = out + QStringLiteral(".part");
    QVERIFY(QFile::exists(part));
    // A file still called *.part is opened the way the README says: under its name without ".part".
    const QString recovered = dir.filePath(QStringLiteral("recovered.ox2"));
    QVERIFY(QFile::copy(part, recovered));
    const OpenedDataFile opened(recovered);
    const QList<quint32> numbers = numbersOf(opened.data().MemoryRecords());
    // The .part may lag the progress text by one record. The record numbers saved must still run
    // 1, 2, 3… without a gap.
    QVERIFY2(numbers.size() >= received - 1, qPrintable(QString::number(numbers.size())));
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers[i], quint32(i + 1));
    // The kill came while the process waited for a reply, not in the middle of an append.
    const Verified v = verify(recovered);
    QCOMPARE(v.out, QStringLiteral("signature: valid\n"));
    // The copy is removed so that only the .part file is left for the keeper to find.
    QVERIFY(QFile::remove(recovered));

    // The next start names it once and, on Yes, answers it under its finished name.
    OpsFixture f;
    // The keeper watches the temporary folder. Yes is queued for its question.
    DownloadKeeper keeper(f.session, f.ops.download(), f.ops.polling(), dir.path());
    f.prompter.enqueue(Prompter::Yes);
    // On Yes, offerUnfinished returns the name without .part and the .part file is gone. A second
    // call finds nothing and shows no further question.
    QCOMPARE(keeper.offerUnfinished(), out);
    QCOMPARE(f.prompter.shown().size(), 1);
    QVERIFY(
        f.prompter.shown().front().text.startsWith(QStringLiteral("Найдена незавершённая загрузка ") + part));
    QVERIFY(f.prompter.shown().front().text.endsWith(QStringLiteral("Открыть?")));
    QVERIFY(!QFile::exists(part));
    QCOMPARE(keeper.offerUnfinished(), QString());
    QCOMPARE(f.prompter.shown().size(), 1);
}

// A .part file that a KeptDataFile is still writing is neither listed by unfinishedIn nor offered
// by the keeper, and after finish there is still nothing to offer.
void TestDownloadKeeper::fileBeingWrittenIsNotOffered() {
    QTemporaryDir dir;
    KeptDataFile writing(FormatSettings::with(u',', u'.'));
    QVERIFY(writing.begin(dir.filePath(QStringLiteral("a.ox2")), DataFileIdentity{}, startTime()));
    QCOMPARE(KeptDataFile::unfinishedIn(dir.path()), QStringList());
    OpsFixture f;
    DownloadKeeper keeper(f.session, f.ops.download(), f.ops.polling(), dir.path());
    QCOMPARE(keeper.offerUnfinished(), QString());
    QVERIFY(f.prompter.shown().isEmpty());
    QVERIFY(writing.finish());
    QCOMPARE(KeptDataFile::unfinishedIn(dir.path()), QStringList()); // finished: nothing to offer
}

QTEST_MAIN(TestDownloadKeeper)
#include "test_download_keeper.moc"
