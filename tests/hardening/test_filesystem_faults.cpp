#include "data/DataFileFixtures.h"
#include "data/DataFileWriter.h"
#include "operations/OpsFixture.h"
#include "util/IniFile.h"

#include <QProcess>
#include <sys/mount.h>
#include <unistd.h>

// What the program does when the disk lets it down: a folder it may not write, a disk that fills
// up during a save, a store it cannot create, a data file that is gone. The previous file always
// stays as it was and the program runs on.
using namespace Fixtures;

namespace {

const FormatSettings Comma = FormatSettings::with(u',', u'.');

// A small file system of its own (tmpfs), for a full disk and a read-only disk even for root,
// whom permissions do not stop. Needs the right to mount: unavailable() says why not.
class ScratchDisk {
public:
    // No file system of its own for a size of 0.
    explicit ScratchDisk(int sizeKiB) {
        if (sizeKiB == 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(sizeKiB) + "k,mode=0777";
        if (!m_dir.isValid())
            m_reason = QStringLiteral("no temporary folder");
        else if (::mount("tmpfs", qPrintable(m_dir.path()), "tmpfs", 0, options.constData()) != 0)
            m_reason = QStringLiteral("cannot mount a tmpfs here (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        else
            m_mounted = true;
    }
    ~ScratchDisk() {
        if (m_mounted)
            ::umount2(qPrintable(m_dir.path()), MNT_DETACH);
    }
    QString unavailable() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    bool makeReadOnly() {
        return ::mount(nullptr, qPrintable(m_dir.path()), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

QList<TOrvex2DataRec> manyRecords(int n) {
    QList<TOrvex2DataRec> records;
    for (int i = 1; i <= n; ++i)
        records.append(record(quint32(i), 0, 60));
    return records;
}

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fills the disk with one file until no byte more fits, then gives `leave` bytes back.
bool fillDisk(const QString &path, qint64 leave = 0) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray chunk(4096, 'x');
    while (f.write(chunk) == chunk.size()) {
    }
    return f.resize(std::max<qint64>(0, f.size() - leave));
}

// A small file of its own.
bool writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestFilesystemFaults : public QObject {
    Q_OBJECT

private slots:
    void dataFileSaveFails_data();
    void dataFileSaveFails();
    void settingsSaveFails_data();
    void settingsSaveFails();
    void storeCannotBeCreated();
    void dataFileGone_data();
    void dataFileGone();
};

void TestFilesystemFaults::dataFileSaveFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // the start of the box
    QTest::newRow("folder without write permission") << "chmod" << "Не удалось создать файл ";
    QTest::newRow("read-only file system") << "readonly" << "Не удалось создать файл ";
    QTest::newRow("disk full during the save") << "full" << "Критическая ошибка при сохранении файла ";
}

// The save is refused or fails half-way: its message, false, and the previous file untouched
// with no half-written file beside it.
void TestFilesystemFaults::dataFileSaveFails() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const bool permissions = fault == "chmod";
    if (permissions && geteuid() == 0)
        QSKIP("run as root, whom folder permissions do not stop; the read-only file system row covers it");
    QTemporaryDir plainFolder;
    ScratchDisk disk(permissions ? 0 : 256);
    if (!permissions && !disk.unavailable().isEmpty())
        QSKIP(qPrintable(disk.unavailable()));
    const QString folder = permissions ? plainFolder.path() : disk.path();
    const QString name = folder + QStringLiteral("/chains.ox2");
    ScriptedPrompter prompter;
    const QList<TOrvex2DataRec> previous = manyRecords(2);
    QVERIFY(SaveDataFile(name, previous, Identity, Comma, prompter, SavedAt));
    const QByteArray before = contents(name);

    if (permissions)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    else if (fault == "readonly") {
        QVERIFY(disk.makeReadOnly());
    } else {
        // A little room left: the save starts and runs out of space on the way.
        QVERIFY(fillDisk(disk.filePath(QStringLiteral("filler")), 16 * 1024));
    }
    QVERIFY(!SaveDataFile(name, manyRecords(200), Identity, Comma, prompter, SavedAt));
    QVERIFY2(prompter.lastText().startsWith(message + name), qPrintable(prompter.lastText()));
    QCOMPARE(contents(name), before);
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("filler"));
    QCOMPARE(left, QStringList{QStringLiteral("chains.ox2")});
}

void TestFilesystemFaults::settingsSaveFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only file system") << "readonly";
    QTest::newRow("disk full") << "full";
}

// The settings written at close cannot be saved: the error the window shows, the old file kept.
void TestFilesystemFaults::settingsSaveFails() {
    QFETCH(QString, fault);
    ScratchDisk disk(64);
    if (!disk.unavailable().isEmpty())
        QSKIP(qPrintable(disk.unavailable()));
    const QString path = disk.filePath(QStringLiteral("ORVEX2.ini"));
    {
        IniFile ini(path, Comma);
        ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Top"), 10);
        ini.save();
    }
    const QByteArray before = contents(path);
    if (fault == "readonly")
        QVERIFY(disk.makeReadOnly());
    else
        QVERIFY(fillDisk(disk.filePath(QStringLiteral("filler"))));

    IniFile ini(path, Comma);
    for (int i = 0; i < 2000; ++i) // larger than the space left, should any be left
        ini.WriteString(QStringLiteral("Graphic"), QStringLiteral("Line%1").arg(i), QString(20, u'a'));
    try {
        ini.save();
        QFAIL("the save reported success");
    } catch (const SettingsWriteError &e) {
        QCOMPARE(e.text(), QStringLiteral("Unable to write to ") + path);
    }
    QCOMPARE(contents(path), before);
    QCOMPARE(IniFile(path, Comma).ReadInteger(QStringLiteral("Main"), QStringLiteral("Top"), 0), 10);
}

// The store cannot be made at start (its folder is a file): the box at start, then the program
// runs on: commands that need no store work, the download reports the store error each time and
// leaves the controller usable.
void TestFilesystemFaults::storeCannotBeCreated() {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("store"));
    QVERIFY(writeFile(blocker, "not a folder"));
    OpsFixture f;
    f.prompter.clear();
    f.session.OpenStore(blocker + QStringLiteral("/ORVEX2.dat"));
    QCOMPARE(f.prompter.shown().size(), 1);
    QVERIFY(!f.prompter.lastText().isEmpty());

    QVERIFY(f.connect());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        f.prompter.clear();
        f.ops.download().ActionDownloadDataExecute();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.session.prgState(), PSConnected);
        QCOMPARE(f.prompter.shown().size(), 1);
        QVERIFY(!f.ops.download().running());
        QVERIFY(f.session.isActionEnabled(ActionId::ActionDownloadData));
    }
    f.prompter.clear();
    f.ops.markers().ActionReadMarkersExecute();
    QVERIFY(f.waitIdle());
    QVERIFY(f.prompter.shown().isEmpty());
    QVERIFY(f.ops.markers().texts().first().startsWith(QStringLiteral("ОПОРА 1")));
}

void TestFilesystemFaults::dataFileGone_data() {
    QTest::addColumn<bool>("beforeOpening");
    QTest::newRow("deleted before it is read") << true;
    QTest::newRow("deleted while it is read") << false;
}

// A data file removed before the reader opens it: its message and nothing changed. Removed while
// it is read: the open file is read to its end.
void TestFilesystemFaults::dataFileGone() {
    QFETCH(bool, beforeOpening);
    ReadHarness h;
    const QList<TOrvex2DataRec> records = manyRecords(5);
    writeLines(h.path(), fileLines(records, Comma));
    if (beforeOpening)
        QVERIFY(QFile::remove(h.path()));
    else
        h.context.processEvents = [&] { QFile::remove(h.path()); };

    const DataFileReadResult result = h.read();
    if (beforeOpening) {
        QCOMPARE(result.outcome, DataFileReadResult::Outcome::NoAccess);
        QCOMPARE(h.prompter.lastText(),
                 QStringLiteral("Ошибка при доступе к файлу ") + h.path() + QStringLiteral("\r\nВозможно файл не существует"));
        QVERIFY(h.records.isEmpty());
        QVERIFY(!h.state.FileOpened && !h.state.FileReadInProgress);
    } else {
        QCOMPARE(result.outcome, DataFileReadResult::Outcome::Opened);
        QCOMPARE(result.signature, SignatureState::Valid);
        QCOMPARE(h.records.size(), records.size());
        QVERIFY(!h.state.FileReadInProgress);
    }
}

QTEST_GUILESS_MAIN(TestFilesystemFaults)
#include "test_filesystem_faults.moc"
