/*
 * Checks the recent-files list through its public calls: add() puts a path at the front, a path
 * already listed moves up instead of repeating, and paths that clean to the same spelling count as
 * one while letter case keeps them apart. The list holds RecentFiles::Capacity entries, and
 * dropMissing() removes entries that are not existing files and reports whether it removed any.
 * write() and read() carry the list through an IniFile, and a later, shorter write leaves no keys
 * from the longer one.
 */
#include "app/RecentFiles.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates an empty file in dir and answers its full name.
QString touch(const QTemporaryDir &dir, const QString &name) {
    QFile f(dir.filePath(name));
    // A file that cannot be created gives an empty name.
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // The cleaned spelling is returned because the list keeps cleaned paths (see the "same file
    // spelt otherwise" row), so the expected lists in missingFilesDropped can match.
    return QDir::cleanPath(dir.filePath(name));
}

} // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT
private slots:
    void newestFirstEachFileOnce_data();
    void newestFirstEachFileOnce();
    void keepsTheTenNewest();
    void missingFilesDropped();
    void keptInSettingsFile();
};

void TestRecentFiles::newestFirstEachFileOnce_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("newest first") << QStringList{"/d/a.ox2", "/d/b.ox2", "/d/c.ox2"}
                                  << QStringList{"/d/c.ox2", "/d/b.ox2", "/d/a.ox2"};
    QTest::newRow("repeat moves to front") << QStringList{"/d/a.ox2", "/d/b.ox2", "/d/c.ox2", "/d/a.ox2"}
                                           << QStringList{"/d/a.ox2", "/d/c.ox2", "/d/b.ox2"};
    // Trace: a, b gives b,a; "/d/x/../a.ox2" cleans to /d/a.ox2 and moves a up, giving a,b;
    // "/d//b.ox2" cleans to /d/b.ox2, giving b,a.
    QTest::newRow("same file spelt otherwise")
        << QStringList{"/d/a.ox2", "/d/b.ox2", "/d/x/../a.ox2", "/d//b.ox2"}
        << QStringList{"/d/b.ox2", "/d/a.ox2"};
    QTest::newRow("letter case tells files apart")
        << QStringList{"/d/a.ox2", "/d/A.ox2"} << QStringList{"/d/A.ox2", "/d/a.ox2"};
}

void TestRecentFiles::newestFirstEachFileOnce() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    RecentFiles recent;
    for (const QString &file : added)
        recent.add(file);
    QCOMPARE(recent.files(), expected);
}

void TestRecentFiles::keepsTheTenNewest() {
    RecentFiles recent;
    // Twelve adds: 1 and 2 fall off, so the list runs from 12 down to 3.
    for (int n = 1; n <= 12; ++n)
        recent.add(QString("/d/%1.ox2").arg(n));
    QCOMPARE(recent.files().size(), RecentFiles::Capacity);
    QCOMPARE(recent.files().front(), QString("/d/12.ox2"));
    QCOMPARE(recent.files().back(), QString("/d/3.ox2"));
    // A repeat of a listed file pushes nothing out.
    recent.add("/d/5.ox2");
    QCOMPARE(recent.files().size(), RecentFiles::Capacity);
    QCOMPARE(recent.files().back(), QString("/d/3.ox2"));
}

void TestRecentFiles::missingFilesDropped() {
    QTemporaryDir dir;
    const QString a = touch(dir, "a.ox2");
    const QString b = touch(dir, "b.ox2");
    QDir().mkpath(dir.filePath("folder.ox2"));
    RecentFiles recent;
    // gone.ox2 is never created and folder.ox2 is a folder, so dropMissing must remove both.
    for (const QString &file : {a, dir.filePath("gone.ox2"), b, dir.filePath("folder.ox2")})
        recent.add(file);
    QVERIFY(recent.dropMissing());
    QCOMPARE(recent.files(), QStringList({b, a}));
    // A second call finds nothing to remove and so answers false.
    QVERIFY(!recent.dropMissing());
    QFile::remove(b);
    QVERIFY(recent.dropMissing());
    QCOMPARE(recent.files(), QStringList({a}));
}

void TestRecentFiles::keptInSettingsFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("orvex2.ini");
    {
        IniFile ini(path);
        RecentFiles recent;
        for (int n = 1; n <= 4; ++n)
            recent.add(QString("/d/%1.ox2").arg(n));
        recent.write(ini);
        ini.save();
    }
    // The writer's scope has ended and this IniFile is new, so the list comes from what save() put
    // on disk.
    RecentFiles recent = RecentFiles::read(IniFile(path));
    QCOMPARE(recent.files(), QStringList({"/d/4.ox2", "/d/3.ox2", "/d/2.ox2", "/d/1.ox2"}));
    // A shorter list leaves no key of the longer one behind.
    RecentFiles shorter;
    shorter.add("/d/9.ox2");
    IniFile ini(path);
    shorter.write(ini);
    ini.save();
    QCOMPARE(RecentFiles::read(IniFile(path)).files(), QStringList({"/d/9.ox2"}));
    // Entry keys are numbered from File1, so after a one-entry write the key File2 must be gone.
    QVERIFY(!IniFile(path).ValueExists(RecentFiles::Section, "File2"));
}

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "test_recentfiles.moc"
