/*
 * Qt Test cases for the program's secondary windows: the settings dialog reached through the main
 * window, the about box, the help viewer and the Russian texts on Qt's own buttons. Tests that
 * need the main window build a Session over a fresh QTemporaryDir with a ScriptedPrompter, so
 * settings and the ini file land in a scratch folder. Modal dialogs are driven by a zero-delay
 * QTimer queued before the action is triggered: the dialog's event loop runs that callback, which
 * fills fields and presses a button, and the checks run once trigger() returns. Data-driven cases
 * pair a _data table with the test that fetches its columns.
 */
#include "FormAbout.h"
#include "FormMain.h"
#include "FormPrgSettings.h"
#include "HelpViewer.h"
#include "QtTexts.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "common/UrlCatcher.h"

#include <QAction>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// With ORVEX2_SNAPSHOT_DIR set, a picture of the window is left there to be looked at.
static void snapshot(QWidget *window, const QString &name) {
    // The grab is saved as the given name plus .png in that folder, for example about.png; with
    // the variable unset nothing is written.
    if (qEnvironmentVariableIsSet("ORVEX2_SNAPSHOT_DIR"))
        window->grab().save(qEnvironmentVariable("ORVEX2_SNAPSHOT_DIR") + "/" + name + ".png");
}

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void settingsCancelChangesNothing();
    void settingsApplyTakesValues();
    void aboutClosesOnCharacterKeys_data();
    void aboutClosesOnCharacterKeys();
    void aboutShowsBuildVersion();
    void aboutLinksOpenOnLeftClickOnly();
    void settingsShowFolderWithoutTrailingSeparator();
    void helpTopics_data();
    void helpTopics();
    void helpContentsOpensManual();
    void qtOwnTextsAreRussian();
};

// Both the grouping choice and the folder are changed before Cancel, so either value leaking into
// the session fails the test, as does the ini file appearing.
void TestDialogs::settingsCancelChangesNothing() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), FormatSettings(), prompter);
    TFormMain window(session);
    const ProgramSettings before = session.settings();
    // Queued before trigger(): the settings dialog runs modally inside trigger(), and this
    // callback then runs from the dialog's own event loop.
    QTimer::singleShot(0, [&window] {
        window.FormPrgSettings->RadioByNumber->setChecked(true);
        window.FormPrgSettings->JvDirectoryEditDataDir->setText("/elsewhere");
        window.FormPrgSettings->ButtonCancel->click();
    });
    // Returns only after the queued click has closed the dialog.
    window.ActionPrgSettings->trigger();
    QCOMPARE(session.settings().DataFilesDir, before.DataFilesDir);
    QCOMPARE(session.settings().GroupDataByTkLabel, before.GroupDataByTkLabel);
    QVERIFY(!QFile::exists(session.paths().IniFileName));
}

// With Apply, the typed folder becomes DataFilesDir, choosing RadioByNumber clears
// GroupDataByTkLabel, and the settings are written to the ini file.
void TestDialogs::settingsApplyTakesValues() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), FormatSettings(), prompter);
    TFormMain window(session);
    QTimer::singleShot(0, [&window, &dir] {
        window.FormPrgSettings->RadioByNumber->setChecked(true);
        window.FormPrgSettings->JvDirectoryEditDataDir->setText(dir.path());
        window.FormPrgSettings->ButtonApply->click();
    });
    window.ActionPrgSettings->trigger();
    QCOMPARE(session.settings().DataFilesDir, dir.path());
    QVERIFY(!session.settings().GroupDataByTkLabel);
    QVERIFY(QFile::exists(session.paths().IniFileName));
}

// Keys that carry text close the about box, Enter and Escape included; keys with empty text, such
// as Shift or an arrow, leave it open.
void TestDialogs::aboutClosesOnCharacterKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("closes");
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << true;
    QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << true;
    QTest::newRow("shift") << int(Qt::Key_Shift) << "" << false;
    QTest::newRow("arrow") << int(Qt::Key_Left) << "" << false;
}

void TestDialogs::aboutClosesOnCharacterKeys() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, closes);
    TFormAbout about("2.1.0.45");
    about.show();
    // The event carries the row's text along with the key code, since the rows tell keys apart by
    // whether that text is empty.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&about, &press);
    // The box stays visible exactly when the row says the key must not close it.
    QCOMPARE(about.isVisible(), !closes);
}

// The build string given to the constructor appears after a fixed prefix, and the box has a fixed
// 221 by 220 size.
void TestDialogs::aboutShowsBuildVersion() {
    TFormAbout about("2.1.0.45");
    QCOMPARE(about.LabelVersion->text(), QString("Версия ОРВ-02"));
    QCOMPARE(about.LabelBuildVersion->text(), QString("Сборка 2.1.0.45"));
    QCOMPARE(about.size(), QSize(221, 220));
}

// Contexts 1 and 6 and any unlisted number, such as 42, all map to index.html.
void TestDialogs::helpTopics_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("page");
    QTest::newRow("about") << 1 << "index.html";
    QTest::newRow("print") << 3 << "printing.html";
    QTest::newRow("graph") << 4 << "graph.html";
    QTest::newRow("main") << 6 << "index.html";
    QTest::newRow("markers") << 7 << "markers.html";
    QTest::newRow("settings") << 9 << "settings.html";
    QTest::newRow("export") << 10 << "export.html";
    QTest::newRow("data-file dialogs") << 11 << "datafiles.html";
    QTest::newRow("unknown") << 42 << "index.html";
}

void TestDialogs::helpTopics() {
    QFETCH(int, context);
    QFETCH(QString, page);
    const QUrl url = HelpViewer::topicFor(context);
    QCOMPARE(url.fileName(), page);
    // Each mapped page must also exist in the resources under :/help/ and contain an h1 heading,
    // so a page absent from the resources fails here.
    QFile file(":/help/" + page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("<h1>"));
}

// A button inside the settings dialog reports help context 9 and the raw-data grid 6. The contents
// action is disabled in a fresh window, so it is enabled by hand; the viewer then shows the
// manual's title page, and showTopic(9) switches to the settings page.
void TestDialogs::helpContentsOpensManual() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    Session session(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}), FormatSettings(), prompter);
    TFormMain window(session);
    QCOMPARE(HelpViewer::contextOf(window.FormPrgSettings->ButtonApply), 9);
    QCOMPARE(HelpViewer::contextOf(window.StringGridRawData), 6);
    window.ActionHelpContents->setEnabled(true);
    window.ActionHelpContents->trigger();
    QVERIFY(window.FormHelp->isVisible());
    QVERIFY(window.FormHelp->browser()->toPlainText().contains("Программа обслуживания ОРВЕКС2"));
    window.FormHelp->showTopic(9);
    QVERIFY(window.FormHelp->browser()->toPlainText().contains("Группировать данные"));
}

void TestDialogs::aboutLinksOpenOnLeftClickOnly() {
    TFormAbout about("1.0.0.1");
    about.show();
    UrlCatcher catcher;
    // UrlCatcher takes http, https and mailto URLs, so clicks are recorded rather than opening a
    // browser or mail client; the scope guard removes the handlers even when a check ends the test
    // early.
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    const auto unset = qScopeGuard([] {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
    });
    // Right and middle clicks on both link labels must record nothing.
    for (QLabel *link : {about.LabelURL, about.LabelEmail}) {
        QTest::mouseClick(link, Qt::RightButton);
        QTest::mouseClick(link, Qt::MiddleButton);
    }
    QVERIFY(catcher.urls.isEmpty());
    QTest::mouseClick(about.LabelURL, Qt::LeftButton);
    QTest::mouseClick(about.LabelEmail, Qt::LeftButton);
    // Left clicks record one URL each in click order, so index 1 belongs to the e-mail label.
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls[1].scheme(), QString("mailto"));
    snapshot(&about, "about");
}

// load() drops a trailing separator both in the field and in values(), so /opt/orvex2/ becomes
// /opt/orvex2, while the root / stays / and does not become an empty string.
void TestDialogs::settingsShowFolderWithoutTrailingSeparator() {
    ScriptedPrompter prompter;
    TFormPrgSettings dialog(prompter);
    dialog.load(ProgramSettings{"/opt/orvex2/", true, false});
    dialog.show();
    snapshot(&dialog, "settings");
    QCOMPARE(dialog.JvDirectoryEditDataDir->text(), QString("/opt/orvex2"));
    QCOMPARE(dialog.values().DataFilesDir, QString("/opt/orvex2"));
    dialog.load(ProgramSettings{"/", true, false});
    QCOMPARE(dialog.JvDirectoryEditDataDir->text(), QString("/"));
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"

// Message-box buttons and Qt's own dialogs speak the program's language.
void TestDialogs::qtOwnTextsAreRussian() {
    // The test fails when this call returns false.
    QVERIFY(InstallRussianQtTexts(*QCoreApplication::instance()));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Accelerator ampersands are removed before comparing, so a translation passes with or without
    // a mnemonic.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
}
