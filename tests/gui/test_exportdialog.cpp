#include "ExcelExportCommand.h"
#include "FormMain.h"
#include "QtPrompter.h"
#include "common/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Answers every window that comes up modal while the export runs: the save dialog with the
// given step, any other box (Qt's own question included) counted and answered Yes.
class ModalAnswerer : public QObject {
public:
    std::function<void(QFileDialog *)> onDialog;
    int otherBoxes = 0;

    ModalAnswerer() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::answer);
        m_timer.start();
    }

private:
    void answer() {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (dialog->property("answered").toBool())
                return; // still closing
            dialog->setProperty("answered", true);
            // Out of this timer's own call, so that boxes the step brings up are answered too.
            QTimer::singleShot(0, dialog, [this, dialog] { onDialog(dialog); });
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++otherBoxes;
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->close();
        }
    }

    QTimer m_timer;
};

// Types the name into the dialog's name field and presses Save, as the operator would.
void typeAndSave(QFileDialog *dialog, const QString &name) {
    auto *field = dialog->findChild<QLineEdit *>("fileNameEdit");
    QVERIFY(field);
    field->setText(name);
    static_cast<QDialog *>(dialog)->accept(); // what the Save button calls
}

struct Fixture : WindowFixture {
    Fixture() {
        // The page of the chain's current readings is exported without a check for data.
        window->PageControlData->setCurrentIndex(2);
    }
    void exportWith(const std::function<void(QFileDialog *)> &step, ModalAnswerer &answerer) {
        answerer.onDialog = step;
        window->ExcelExport->ExportToExcel();
    }
};

} // namespace

class TestExportDialog : public QObject {
    Q_OBJECT
private slots:
    void replacingAskedOnce();
    void nameKeptForTheNextExport();
    void normalCursorOverQuestions();
};

void TestExportDialog::replacingAskedOnce() {
    Fixture f;
    const QString name = f.dir.filePath("report.xls");
    QFile old(name);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ModalAnswerer answerer;
    f.exportWith([&](QFileDialog *dialog) { typeAndSave(dialog, name); }, answerer);
    QCOMPARE(answerer.otherBoxes, 0);
    QCOMPARE(f.prompter.shown().size(), 1);
    QCOMPARE(f.prompter.shown()[0].text, "Файл " + name + " уже существует.\r\nЗаменить?");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith(QByteArray::fromHex("0908")));
}

void TestExportDialog::nameKeptForTheNextExport() {
    Fixture f;
    ModalAnswerer answerer;
    f.exportWith([&](QFileDialog *dialog) { typeAndSave(dialog, f.dir.filePath("report.")); }, answerer);
    const QString written = f.dir.filePath("report.xls");
    QVERIFY(QFileInfo::exists(written));
    QVERIFY(!QFileInfo::exists(f.dir.filePath("report..xls")));
    QStringList offered;
    f.exportWith(
        [&](QFileDialog *dialog) {
            offered = dialog->selectedFiles();
            dialog->reject();
        },
        answerer);
    QCOMPARE(offered, QStringList({written}));
}

// A question asked in the middle of busy work shows the normal cursor; the busy one comes back.
void TestExportDialog::normalCursorOverQuestions() {
    QtPrompter prompter;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape shown = Qt::WaitCursor;
    QTimer::singleShot(0, [&] {
        if (QApplication::overrideCursor())
            shown = QApplication::overrideCursor()->shape();
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    prompter.ask("ОРВЕКС2", "Заменить?", Prompter::Icon::Question,
                 Prompter::Buttons(Prompter::Yes) | Prompter::No);
    QCOMPARE(shown, Qt::ArrowCursor);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestExportDialog)
#include "test_exportdialog.moc"
