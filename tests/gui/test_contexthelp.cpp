#include "DataFileCommands.h"
#include "ExcelExportCommand.h"
#include "FormAbout.h"
#include "FormGraphic.h"
#include "FormMain.h"
#include "FormMarkers.h"
#include "FormPrgSettings.h"
#include "FormPrintDialog.h"
#include "HelpViewer.h"
#include "OperationsWiring.h"
#include "common/WindowFixture.h"
#include "device/VirtualBackend.h"
#include "operations/DeviceLink.h"
#include "operations/DeviceOperations.h"

#include <QApplication>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>

namespace {

// The main window with every window it opens, the markers window included.
struct Windows : WindowFixture {
    VirtualBackend backend;
    DeviceLink link{*session, backend};
    DeviceOperations ops{*session, link};
    OperationsWiring wiring{*window, ops};
};

// What F1 showed: the help viewer's page, or empty when it stayed hidden.
QString helpShown(const Windows &w) {
    return w.window->FormHelp->isVisible() ? w.window->FormHelp->browser()->source().fileName() : QString();
}

// Presses F1 in a window once it is the active one. (The offscreen platform does not activate a
// dialog that comes up in front of an active window by itself.)
bool pressF1In(QWidget *window) {
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window) || QApplication::activeWindow() != window)
        return false;
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key_F1);
    return true;
}

} // namespace

class TestContextHelp : public QObject {
    Q_OBJECT
private slots:
    void f1InWindow_data();
    void f1InWindow();
    void f1InModalDialog_data();
    void f1InModalDialog();
};

void TestContextHelp::f1InWindow_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("page");
    QTest::newRow("main window") << "main"
                                 << "index.html";
    QTest::newRow("graph window") << "graph"
                                  << "graph.html";
    QTest::newRow("markers window") << "markers"
                                    << "markers.html";
}

void TestContextHelp::f1InWindow() {
    QFETCH(QString, which);
    QFETCH(QString, page);
    Windows w;
    w.window->show();
    QWidget *window = which == "graph"     ? static_cast<QWidget *>(w.window->FormGraphic)
                      : which == "markers" ? static_cast<QWidget *>(w.wiring.FormMarkers)
                                           : static_cast<QWidget *>(w.window.get());
    window->show();
    QVERIFY(pressF1In(window));
    QCOMPARE(helpShown(w), page);
}

// A modal dialog blocks the shortcuts of the windows behind it: each dialog answers F1 itself, and
// the help shown over it can be used (it is modal too).
void TestContextHelp::f1InModalDialog_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("page");
    QTest::newRow("settings") << "settings"
                              << "settings.html";
    QTest::newRow("about") << "about"
                           << "index.html";
    QTest::newRow("print") << "print"
                           << "printing.html";
    QTest::newRow("export") << "export"
                            << "export.html";
    QTest::newRow("open data file") << "open"
                                    << "datafiles.html";
}

void TestContextHelp::f1InModalDialog() {
    QFETCH(QString, which);
    QFETCH(QString, page);
    Windows w;
    w.window->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    const std::map<QString, std::function<void()>> open = {
        {"settings", [&] { w.window->ActionPrgSettingsExecute(); }},
        {"about", [&] { w.window->ActionAboutExecute(); }},
        {"print", [&] { w.window->FormGraphic->FormPrintDialog->exec(); }},
        {"export",
         [&] {
             w.window->PageControlData->setCurrentIndex(2); // a page exported without a check
             w.window->ExcelExport->ExportToExcel();
         }},
        {"open", [&] { w.window->FileCommands->ActionDataFileOpenExecute(); }},
    };
    QString shown;
    bool helpModal = false;
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        pressed = pressF1In(dialog);
        shown = helpShown(w);
        helpModal = w.window->FormHelp->isModal() || w.window->FormHelp->windowModality() != Qt::NonModal;
        w.window->FormHelp->hide();
        dialog->close();
    });
    open.at(which)();
    QVERIFY(pressed);
    QCOMPARE(shown, page);
    QVERIFY(helpModal);
    // Once the dialog is gone the help goes back to a window of its own beside the main window.
    QVERIFY(pressF1In(w.window.get()));
    QCOMPARE(helpShown(w), QString("index.html"));
    QCOMPARE(w.window->FormHelp->windowModality(), Qt::NonModal);
}

QTEST_MAIN(TestContextHelp)
#include "test_contexthelp.moc"
