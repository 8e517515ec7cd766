#include "DataFileCommands.h"
#include "common/WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

// Inputs the fuzzers found, opened the way the operator opens a data file. Each row names what
// the input is and what the program must make of it.
class TestFuzzFindings : public QObject {
    Q_OBJECT
private slots:
    void dataFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("status");
        // The signature matches, but neither of its two blocks survives the checks: the file opens
        // with no record (the status panel counts the blocks processed) and there is nothing to save.
        QTest::newRow("signed, every block dropped")
            << "signed-every-block-dropped.ox2" << 0 << " (записей: 2)";
    }
    void dataFiles() {
        QFETCH(QString, file);
        QFETCH(int, records);
        QFETCH(QString, status);
        WindowFixture f;
        const QString path = QStringLiteral(ORVEX2_FINDINGS_DIR "/") + file;
        QVERIFY(QFile::exists(path));
        f.window->FileCommands->ActionDataFileOpenAccept(path);
        QCOMPARE(f.session->data().MemoryRecords().size(), records);
        QCOMPARE(f.session->prgState(), PSOpenFile);
        QCOMPARE(f.window->StatusPanel1->text(), "Файл " + path + status);
        QCOMPARE(f.window->ActionSaveDataToFile->isEnabled(), records > 0);
        QVERIFY(f.window->ActionDataFileOpen->isEnabled());
        QVERIFY(f.window->ActionConnect->isEnabled());
    }
};

QTEST_MAIN(TestFuzzFindings)
#include "test_fuzz_findings.moc"
