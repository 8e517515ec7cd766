#include "DataFileCommands.h"
#include "FormGraphic.h"
#include "FormMain.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "common/WindowFixture.h"
#include "data/DataFileWriter.h"
#include "data/MeasurementData.h"
#include "data/MeasurementStore.h"
#include "data/SqliteDatabase.h"
#include "util/Cp1251Codec.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TOrvex2DataRec chainRecord(quint32 measNum) {
    TOrvex2DataRec r;
    r.MeasNum = measNum;
    r.TkType = 1;
    r.TkNum = 7;
    r.SensorCount = 3;
    r.DataSize = 18;
    r.LTkLabel = QStringLiteral("СКВ.12    ");
    r.MeasTime = QDateTime(QDate(2024, 3, 15), QTime(10, 5, 0));
    for (int i = 0; i < 3; ++i)
        r.SensorData.append(TSensorReading{qint16(100 * (i + 1)), float(-1.5 + i)});
    return r;
}

struct Fixture : WindowFixture {
    using WindowFixture::WindowFixture;
    // A signed data file of the given number of records.
    QString writeRecords(int count) {
        const QString name = dir.filePath("long.ox2");
        QList<TOrvex2DataRec> records;
        for (int n = 1; n <= count; ++n)
            records.append(chainRecord(quint32(n)));
        ScriptedPrompter quiet;
        return SaveDataFile(name, records, DataFileIdentity{3, 0x0105, 42}, session->formatSettings(), quiet)
                   ? name
                   : QString();
    }

    // A data file of two records written by the program's own writer; unsigned drops the
    // signature line.
    QString writeFile(bool signedFile) {
        const QString name = dir.filePath("field.ox2");
        ScriptedPrompter quiet;
        DataFileIdentity id{3, 0x0105, 42};
        if (!SaveDataFile(name, {chainRecord(1), chainRecord(2)}, id, session->formatSettings(), quiet))
            return QString();
        if (!signedFile) {
            QFile f(name);
            f.open(QIODevice::ReadOnly);
            QByteArray bytes = f.readAll();
            f.close();
            bytes.chop(2);
            bytes.truncate(bytes.lastIndexOf("\r\n") + 2);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
        }
        return name;
    }

    // A file's lines, Windows-1251 on disk.
    static QStringList lines(const QString &name) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        return Cp1251::decode(f.readAll()).split(QStringLiteral("\r\n"));
    }
    static void write(const QString &name, const QStringList &lines) {
        QFile f(name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Cp1251::encode(lines.join(QStringLiteral("\r\n"))));
    }

    qint64 storedRecords() {
        qint64 n = 0;
        for (const ChainByLabel &c : session->store()->chainsByLabel())
            n += c.meascnt;
        return n;
    }
};

} // namespace

class TestDataFileCommands : public QObject {
    Q_OBJECT
private slots:
    void openSignedFileShowsIt();
    void openUnsignedFileMarksGridAndRefusesSave();
    void refusedUnsignedFileLeavesNothing();
    void closeDuringReadingAsksToStop();
    void stopPressedBeforeReadingEndsNothing();
    void storeErrorsOfTheViewsAreShown();
    void stoppingAReadingKeepsWhatWasRead_data();
    void stoppingAReadingKeepsWhatWasRead();
    void graphWindowComesBackToTheFront();
    void storeHoldsTheFileWithNoTransactionLeft();
    void damagedSignedFileIsNotSavedSigned();
    void savedFileCarriesTheIdentityOfItsRecords();
    void failedStoreCommitIsAFailedOpen();
};

void TestDataFileCommands::openSignedFileShowsIt() {
    Fixture f;
    const QString name = f.writeFile(true);
    QVERIFY(!name.isEmpty());
    f.window->FileCommands->ActionDataFileOpenAccept(name);
    QCOMPARE(f.session->data().MemoryRecords().size(), 2);
    QCOMPARE(f.session->prgState(), PSOpenFile);
    QCOMPARE(f.window->LabelDevSerialNum->text(), QString("Серийный №: 00042"));
    QCOMPARE(f.window->LabelDevSwVersion->text(), QString("Версия ПО: 1.05"));
    QCOMPARE(f.window->LabelExecution->text(), QString("Обработано записей: 2"));
    QCOMPARE(f.window->StatusPanel1->text(), "Файл " + name + " (записей: 2)");
    QVERIFY(f.window->JvLabelProgressStatus->text().isEmpty());
    QVERIFY(f.window->ActionSaveDataToFile->isEnabled());
    QVERIFY(f.window->ActionConnect->isEnabled());
    QVERIFY(!f.window->ActionDownloadData->isEnabled());
    QVERIFY(f.prompter.shown().isEmpty());
    QCOMPARE(f.window->windowTitle(), "ОРВЕКС2 — " + QFileInfo(name).fileName());

    // Saved again under another name, the records read back the same.
    QDir(f.dir.path()).mkpath("saved");
    f.window->FileCommands->ActionSaveDataToFileAccept(f.dir.filePath("saved/copy.txt"));
    QVERIFY(QFile::exists(f.dir.filePath("saved/copy.ox2")));
    QCOMPARE(f.window->windowTitle(), QString("ОРВЕКС2 — copy.ox2"));
    // The next save offers the folder saved into and a name after the controller and the day.
    const QString proposal = f.window->FileCommands->SaveDialogProposal();
    QCOMPARE(QFileInfo(proposal).absolutePath(), QFileInfo(f.dir.filePath("saved")).absoluteFilePath());
    QCOMPARE(QFileInfo(proposal).fileName(),
             "ORVEX2_00042_" + QDate::currentDate().toString("yyyy-MM-dd") + ".ox2");
    // A reset of the data panels leaves no file named in the caption.
    f.session->ResetDataPanels();
    QCOMPARE(f.window->windowTitle(), QString("ОРВЕКС2"));
}

// "Прервать приём данных" pressed while nothing ran leaves no stop behind for the next reading.
void TestDataFileCommands::stopPressedBeforeReadingEndsNothing() {
    Fixture f;
    const QString name = f.writeFile(true);
    f.window->ActionCancelDataLoading->trigger();
    f.session->CancelRequested = true; // however the flag was left raised
    f.window->FileCommands->ActionDataFileOpenAccept(name);
    QCOMPARE(f.session->data().MemoryRecords().size(), 2);
    QCOMPARE(f.session->prgState(), PSOpenFile);
    QVERIFY(f.window->JvLabelProgressStatus->text().isEmpty());
}

// A store that cannot be reached (its folder is not there): choosing a chain, switching the view and
// regrouping each show the store's message once, and the program goes on.
void TestDataFileCommands::storeErrorsOfTheViewsAreShown() {
    Fixture f("[PrgSettings]\nDeviceList=/nonexistent/orvex2-store/\n");
    const QString name = f.writeFile(true);
    f.prompter.clear();
    f.window->FileCommands->ActionDataFileOpenAccept(name);
    f.prompter.clear();
    f.session->chains().chainsGrid().setRowCount(2); // a chain row to click, as a listed chain gives
    QTableView *chains = f.window->StringGridChains;
    chains->setCurrentIndex(chains->model()->index(1, 0));
    QCOMPARE(f.prompter.shown().size(), 1);
    f.window->RadioSortBySensor->setChecked(true);
    QCOMPARE(f.prompter.shown().size(), 2);
    emit f.session->chainsRegroupRequested();
    QCOMPARE(f.prompter.shown().size(), 3);
    for (const auto &box : f.prompter.shown())
        QCOMPARE(box.icon, Prompter::Icon::Error);
}

void TestDataFileCommands::openUnsignedFileMarksGridAndRefusesSave() {
    Fixture f;
    const QString name = f.writeFile(false);
    const QColor before = f.window->StringGridRawData->palette().color(QPalette::Base);
    f.window->FileCommands->ActionDataFileOpenAccept(name);
    QCOMPARE(f.prompter.shown().size(), 1);
    QVERIFY(f.prompter.shown()[0].text.contains("не имеет электронной подписи!"));
    QCOMPARE(f.session->data().MemoryRecords().size(), 2);
    QCOMPARE(f.window->StringGridRawData->palette().color(QPalette::Base), QColor(0xFF, 0xA8, 0xE3));
    QVERIFY(before != QColor(0xFF, 0xA8, 0xE3));
    QCOMPARE(f.window->StatusPanel1->text(), "Файл " + name + " (записей: 2). Подпись отсутствует!");

    f.prompter.clear();
    const QString target = f.dir.filePath("again.ox2");
    f.window->FileCommands->ActionSaveDataToFileAccept(target);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(f.prompter.lastText(), QString("Данные не имеют юридической силы.\nСохранение запрещено"));
}

void TestDataFileCommands::refusedUnsignedFileLeavesNothing() {
    Fixture f;
    const QString name = f.writeFile(false);
    f.prompter.enqueue(Prompter::No);
    f.window->FileCommands->ActionDataFileOpenAccept(name);
    QVERIFY(f.session->data().MemoryRecords().isEmpty());
    QVERIFY(f.session->prgState() != PSOpenFile);
}

void TestDataFileCommands::closeDuringReadingAsksToStop() {
    Fixture f;
    f.session->fileState().FileReadInProgress = true;
    f.window->show();
    QVERIFY(f.window->close());
    QVERIFY(f.session->CancelRequested);
}

void TestDataFileCommands::stoppingAReadingKeepsWhatWasRead_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Прервать") << false;
    QTest::newRow("Esc") << true;
}

// While a file is read the bar runs over its size and the stop command is on; stopping keeps the
// records read so far, lists their chains and, their signature never checked, refuses to save them.
void TestDataFileCommands::stoppingAReadingKeepsWhatWasRead() {
    QFETCH(bool, escape);
    Fixture f;
    const QString name = f.writeRecords(40);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    bool barShown = false;
    int barMaximum = 0;
    QStringList enabledWhileReading;
    connect(&f.session->data(), &MeasurementData::memoryRecordAdded, this, [&] {
        if (f.session->data().MemoryRecords().size() != 3)
            return;
        barShown = f.window->ProgressBarExec->isVisible();
        barMaximum = f.window->ProgressBarExec->maximum();
        for (const ActionText &t : AllActionTexts())
            if (f.window->action(t.id)->isEnabled())
                enabledWhileReading << QString::fromUtf16(t.name);
        if (escape)
            QTest::keyClick(f.window.get(), Qt::Key_Escape);
        else
            f.window->ActionCancelDataLoading->trigger();
    });
    f.window->FileCommands->ActionDataFileOpenAccept(name);

    QVERIFY(barShown);
    QCOMPARE(barMaximum, int((QFileInfo(name).size() + 1023) / 1024));
    // Another file, a save, a connection, the graph or an export would mix or cut the records.
    QCOMPARE(enabledWhileReading,
             QStringList({"ActionFileExit", "ActionCancelDataLoading", "ActionCancelCommand"}));
    QCOMPARE(f.session->data().MemoryRecords().size(), 3);
    QVERIFY(f.prompter.shown().isEmpty());
    QVERIFY(f.window->ProgressBarExec->isHidden());
    QVERIFY(!f.window->ActionCancelDataLoading->isEnabled());
    QVERIFY(!f.session->CancelRequested);
    QCOMPARE(f.window->JvLabelProgressStatus->text(), QString("Чтение файла прервано"));
    QCOMPARE(f.window->StatusPanel1->text(),
             "Файл " + name + " (записей: 3). Чтение прервано. Подпись отсутствует!");
    QCOMPARE(f.session->chains().SelectedChain(), 0);
    QCOMPARE(f.session->prgState(), PSOpenFile);

    f.window->FileCommands->ActionSaveDataToFileAccept(f.dir.filePath("partial.ox2"));
    QVERIFY(!QFile::exists(f.dir.filePath("partial.ox2")));
    QCOMPARE(f.prompter.lastText(), QString("Данные не имеют юридической силы.\nСохранение запрещено"));
}

QTEST_MAIN(TestDataFileCommands)
#include "test_datafilecommands.moc"

void TestDataFileCommands::graphWindowComesBackToTheFront() {
    Fixture f;
    f.window->FileCommands->ActionDataFileOpenAccept(f.writeFile(true));
    QVERIFY(f.window->ActionShowGraphic->isEnabled());
    f.window->ActionShowGraphic->trigger();
    QVERIFY(f.window->FormGraphic->isVisible());

    f.window->FormGraphic->showMinimized();
    QVERIFY(f.window->FormGraphic->isMinimized());
    f.window->ActionShowGraphic->trigger();
    QVERIFY(f.window->FormGraphic->isVisible());
    QVERIFY(!f.window->FormGraphic->isMinimized());
}

// The records of a file go to the store in one transaction, which must be closed afterwards
// whichever way the reading ends.
void TestDataFileCommands::storeHoldsTheFileWithNoTransactionLeft() {
    Fixture f;
    MeasurementStore *store = f.session->store();
    QVERIFY(store);
    const auto stored = [&] {
        qint64 n = 0;
        for (const ChainByLabel &c : store->chainsByLabel())
            n += c.meascnt;
        return n;
    };
    f.window->FileCommands->ActionDataFileOpenAccept(f.writeFile(true));
    QCOMPARE(store->transactionLevel(), 0);
    QCOMPARE(stored(), qint64(2));

    f.prompter.enqueue(Prompter::No); // an unsigned file, refused
    f.window->FileCommands->ActionDataFileOpenAccept(f.writeFile(false));
    QVERIFY(f.session->data().MemoryRecords().isEmpty());
    QCOMPARE(store->transactionLevel(), 0);
}

// A signed file with an edited value and a block with an impossible date appended: the reading
// ends as damaged and the edited records stay shown, but they are never saved as a signed file.
void TestDataFileCommands::damagedSignedFileIsNotSavedSigned() {
    Fixture f;
    const QString name = f.writeFile(true);
    QStringList lines = Fixture::lines(name);
    lines[7].replace(QStringLiteral("-1,50"), QStringLiteral("-9,50"));
    QString impossible = lines[9];
    impossible.replace(QStringLiteral("15.03.2024"), QStringLiteral("30.02.2024"));
    lines.insert(12, impossible);
    lines.insert(13, lines[10]);
    lines.insert(14, QStringLiteral("\t"));
    Fixture::write(name, lines);
    f.window->FileCommands->ActionDataFileOpenAccept(name);
    QCOMPARE(f.prompter.lastText(), "Файл " + name + "\r\nне является файлом данных или поврежден");
    QCOMPARE(f.session->data().MemoryRecords().size(), 2);
    QCOMPARE(f.session->data().MemoryRecords()[0].SensorData[0].SensorVal, -9.5f);
    QVERIFY(f.window->ActionSaveDataToFile->isEnabled());

    const QString target = f.dir.filePath("laundered.ox2");
    f.window->FileCommands->ActionSaveDataToFileAccept(target);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(f.prompter.lastText(), QString("Данные не имеют юридической силы.\nСохранение запрещено"));
}

// A file saved again carries the controller of its records, the one named in the file read, not
// whatever the device connection last held.
void TestDataFileCommands::savedFileCarriesTheIdentityOfItsRecords() {
    Fixture f;
    f.session->queries().deviceIdentity = [] { return DataFileIdentity{3, 0x0105, 42}; };
    f.window->FileCommands->ActionDataFileOpenAccept(
        QStringLiteral(ORVEX2_DATA_FIXTURES "/chain-logger-comma.ox2"));
    QCOMPARE(f.session->prgState(), PSOpenFile);
    const QString copy = f.dir.filePath("copy.ox2");
    f.window->FileCommands->ActionSaveDataToFileAccept(copy);
    QCOMPARE(Fixture::lines(copy).value(1),
             QString("Аппаратная версия: 2; версия ПО: 1.07; серийный №: 00007"));
}

// Another program holds the store file open for reading, so the file's records cannot be
// committed: the opening fails with the store's message, nothing of the file stays in the store,
// the program does not show an opened file, and the records shown are not saved signed.
void TestDataFileCommands::failedStoreCommitIsAFailedOpen() {
    Fixture f;
    MeasurementStore *store = f.session->store();
    QVERIFY(store);
    SqliteDatabase reader;
    reader.open(store->path());
    reader.beginTransaction();
    SqliteStatement read = reader.prepare(QStringLiteral("SELECT count(*) FROM RawMeasures"));
    QVERIFY(read.step());

    f.window->FileCommands->ActionDataFileOpenAccept(f.writeFile(true));
    QCOMPARE(f.prompter.shown().size(), 1);
    QCOMPARE(f.prompter.shown()[0].caption, QString("ОРВЕКС2"));
    QVERIFY2(f.prompter.lastText().contains("locked"), qPrintable(f.prompter.lastText()));
    QVERIFY(f.session->prgState() != PSOpenFile);
    QVERIFY(f.window->StatusPanel1->text().isEmpty());
    QCOMPARE(store->transactionLevel(), 0);

    read.reset();
    reader.commit();
    reader.close();
    QCOMPARE(f.storedRecords(), qint64(0));
    const QString target = f.dir.filePath("copy.ox2");
    f.window->FileCommands->ActionSaveDataToFileAccept(target);
    QVERIFY(!QFile::exists(target));
}
