/*
 * Qt Test cases for the File menu: the recent-files submenu, opening a data file dropped on the
 * main window, refusing to save with no records, and the downloads folder. Each case builds a
 * WindowFixture; the local Fixture adds helpers that write a two-record data file into the scratch
 * folder and read back the submenu's entries. The submenu fills itself on aboutToShow, so
 * offered() emits that signal before listing the actions, and only actions that carry data count
 * as files. Desktop URL opening is sent to a UrlCatcher, so showing a folder records a URL instead
 * of launching a file manager.
 */
#include "DataFileCommands.h"
#include "DataFileDrop.h"
#include "DownloadsFolder.h"
#include "FormMain.h"
#include "RecentFilesMenu.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "common/ChainRecords.h"
#include "common/UrlCatcher.h"
#include "common/WindowFixture.h"
#include "data/DataFileWriter.h"
#include "util/IniFile.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Fixture : WindowFixture {
    using WindowFixture::WindowFixture;
    // A signed data file of two records in the scratch folder.
    QString dataFile(const QString &name) {
        // Cleaned, so that it compares equal to the entries the recent list offers.
        const QString path = QDir::cleanPath(dir.filePath(name));
        // A separate prompter keeps any message from writing the file out of the fixture's
        // prompter, whose shown() list the tests inspect.
        ScriptedPrompter quiet;
        SaveDataFile(path, {chainRecord(1), chainRecord(2)}, DataFileIdentity{3, 0x0105, 42},
                     session->formatSettings(), quiet);
        return path;
    }
    QMenu *recentMenu() const { return window->RecentFiles->menu(); }
    // The files the submenu offers, as it shows them when opened.
    QStringList offered() const {
        // Emitting aboutToShow by hand runs the same rebuild that opening the menu does, which
        // also drops files no longer on disk.
        emit recentMenu()->aboutToShow();
        QStringList files;
        // Actions with no data are not file entries and are skipped.
        for (QAction *a : recentMenu()->actions())
            if (a->data().isValid())
                files << a->data().toString();
        return files;
    }
    QString caption() const { return window->windowTitle(); }
};

} // namespace

class TestFileMenu : public QObject {
    Q_OBJECT
private slots:
    void recentFilesFromOpenAndSave();
    void recentFileOpensOnlyWhileOpenIsEnabled();
    void droppedFile_data();
    void droppedFile();
    void saveWithoutRecordsRefused();
    void downloadsFolderCreatedAndShown();
    void downloadsFolderThatCannotBeMadeIsReported();
};

// The list is newest first and saving counts as well as opening: after opening a, then b, then
// saving, the order is saved, b, a.
void TestFileMenu::recentFilesFromOpenAndSave() {
    Fixture f;
    QVERIFY(f.offered().isEmpty());
    const QString a = f.dataFile("a.ox2");
    const QString b = f.dataFile("b.ox2");
    f.window->FileCommands->ActionDataFileOpenAccept(a);
    f.window->FileCommands->ActionDataFileOpenAccept(b);
    const QString saved = QDir::cleanPath(f.dir.filePath("saved.ox2"));
    f.window->FileCommands->ActionSaveDataToFileAccept(saved);
    QCOMPARE(f.offered(), QStringList({saved, b, a}));
    // Opening a listed file again brings it to the front only.
    f.window->FileCommands->ActionDataFileOpenAccept(a);
    QCOMPARE(f.offered(), QStringList({a, saved, b}));
    // A file gone from the disk is left out, and forgotten in the settings file too.
    QVERIFY(QFile::remove(b));
    QCOMPARE(f.offered(), QStringList({a, saved}));
    // The removal is written back, so reading the ini file anew gives the same two entries.
    QCOMPARE(RecentFiles::read(IniFile(f.session->paths().IniFileName)).files(), QStringList({a, saved}));
    // Choosing an entry opens that file.
    f.recentMenu()->actions()[1]->trigger();
    QCOMPARE(f.caption(), QString("ОРВЕКС2 — saved.ox2"));
    QCOMPARE(f.offered().front(), saved);
}

// While the open command is disabled the submenu is disabled too and triggering an entry leaves
// the caption at the bare program name; once re-enabled, the same entry opens the file.
void TestFileMenu::recentFileOpensOnlyWhileOpenIsEnabled() {
    Fixture f;
    const QString a = f.dataFile("a.ox2");
    f.window->RecentFiles->add(a);
    f.session->setActionEnabled(ActionId::ActionDataFileOpen, false);
    QVERIFY(!f.recentMenu()->menuAction()->isEnabled());
    // Called only to rebuild the submenu, so that actions()[0] exists below.
    f.offered();
    f.recentMenu()->actions()[0]->trigger();
    QCOMPARE(f.caption(), QString("ОРВЕКС2"));
    f.session->setActionEnabled(ActionId::ActionDataFileOpen, true);
    QVERIFY(f.recentMenu()->menuAction()->isEnabled());
    f.recentMenu()->actions()[0]->trigger();
    QCOMPARE(f.caption(), QString("ОРВЕКС2 — a.ox2"));
}

// The extension is matched regardless of case; notes.txt holds a valid data file yet is refused,
// so the check goes by the name, and a drop is also refused while open is disabled.
void TestFileMenu::droppedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("openEnabled");
    QTest::addColumn<bool>("opens");
    QTest::newRow("data file") << "field.ox2" << true << true;
    QTest::newRow("upper-case extension") << "FIELD.OX2" << true << true;
    QTest::newRow("while a reading or an operation runs") << "field.ox2" << false << false;
    QTest::newRow("not a data file") << "notes.txt" << true << false;
}

void TestFileMenu::droppedFile() {
    QFETCH(QString, name);
    QFETCH(bool, openEnabled);
    QFETCH(bool, opens);
    Fixture f;
    const QString file = f.dataFile(name);
    f.session->setActionEnabled(ActionId::ActionDataFileOpen, openEnabled);
    f.window->show();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = f.window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.window.get(), &enter);
    // Whether the drag-enter event is accepted is the window's decision to take the drop.
    QCOMPARE(enter.isAccepted(), opens);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.window.get(), &drop);
    // Pending events are run before the caption is checked, in case the open is carried out from
    // the event queue.
    QCoreApplication::processEvents();
    QCOMPARE(f.caption(), opens ? "ОРВЕКС2 — " + name : QString("ОРВЕКС2"));
    if (opens)
        QCOMPARE(f.offered(), QStringList({file}));
}

// Before the first change of state the save command is enabled; with no record it writes nothing.
void TestFileMenu::saveWithoutRecordsRefused() {
    Fixture f;
    QVERIFY(f.window->ActionSaveDataToFile->isEnabled());
    const QString name = f.dir.filePath("empty.ox2");
    f.window->FileCommands->ActionSaveDataToFileAccept(name);
    QVERIFY(!QFileInfo::exists(name));
    // The refusal is reported through the prompter, and the file that was not written is not added
    // to the recent list.
    QCOMPARE(f.prompter.lastText(), QString("Нет данных для сохранения!"));
    QVERIFY(f.offered().isEmpty());
}

// The downloads folder is the downloads subfolder of the data folder; it does not exist until the
// action runs, which creates it and shows it as a file URL without any message.
void TestFileMenu::downloadsFolderCreatedAndShown() {
    Fixture f;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    const QString folder = QDir(f.session->settings().DataFilesDir).filePath("downloads");
    QCOMPARE(QDir::cleanPath(f.window->downloadsFolder()), QDir::cleanPath(folder));
    QVERIFY(!QFileInfo::exists(folder));
    f.window->ActionOpenDownloadsFolder->trigger();
    QDesktopServices::unsetUrlHandler("file");
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(f.window->downloadsFolder())}));
    QVERIFY(f.prompter.shown().isEmpty());
}

// A plain file named file stands where the parent folder should be, so the folder cannot be made;
// OpenDownloadsFolder returns false, opens nothing and names the folder in its message.
void TestFileMenu::downloadsFolderThatCannotBeMadeIsReported() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    ScriptedPrompter prompter;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    const QString folder = dir.filePath("file/downloads");
    QVERIFY(!OpenDownloadsFolder(folder, prompter));
    QDesktopServices::unsetUrlHandler("file");
    QVERIFY(catcher.urls.isEmpty());
    QCOMPARE(prompter.lastText(), "Не удалось создать папку загрузок \"" + folder + "\".");
}

QTEST_MAIN(TestFileMenu)
#include "test_filemenu.moc"
