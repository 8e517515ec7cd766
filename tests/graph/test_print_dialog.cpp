/*
 * Tests TFormPrintDialog by sending synthetic mouse events to its picture widget, and by replacing
 * its hooks (runModal, runPrinterSetup, hasPrinter, choosePdfFile) with lambdas, so no real modal
 * loop, printer dialog or file chooser runs. The dialog() helper fixes the sheet bounds and
 * picture geometry that every drag and resize expectation is computed from. The printing tests
 * call PrintChart on an in-memory QCustomPlot. In them, runModal acts as the operator while the
 * dialog would be shown and records geometry for checks after PrintChart returns. One
 * ScriptedPrompter is shared by all tests and is cleared only where its messages are counted.
 */
#include "FormPrintDialog.h"
#include "Mover.h"
#include "app/ScriptedPrompter.h"

#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

namespace {

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    // sendEvent delivers the event synchronously, so the widget's geometry and cursor can be
    // checked right after the call.
    QApplication::sendEvent(w, &e);
}

void drag(QWidget *w, QPoint from, QPoint to) {
    // A buttonless move comes first, as a hover would, so whatever the widget decides from the
    // pointer's position is in place before the press.
    mouse(w, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The buttons mask keeps the left button down, so this move is a drag and not a hover.
    mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

class TestPrintDialog : public QObject {
    Q_OBJECT
    ScriptedPrompter m_prompter;

    // A dialog with the picture 100 x 50 at (50, 50) on a sheet (10, 10)–(290, 210).
    std::unique_ptr<TFormPrintDialog> dialog() {
        auto d = std::make_unique<TFormPrintDialog>(m_prompter);
        // Bounds run from 10 to 289 horizontally and from 10 to 209 vertically.
        d->mover()->SetMoveBounds(QRect(10, 10, 280, 200));
        d->PlotImage->setGeometry(50, 50, 100, 50);
        return d;
    }

private slots:
    void dragMovesThePictureWithinTheSheet_data() {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("expected");
        // Dragging from (20, 20) to (40, 30) moves the picture by (20, 10), so (50, 50) becomes
        // (70, 60). The far stop is 10 + 280 - 100 = 190 across and 10 + 200 - 50 = 160 down.
        QTest::newRow("inside") << QPoint(40, 30) << QRect(70, 60, 100, 50);
        QTest::newRow("stopped at the top left") << QPoint(-200, -200) << QRect(10, 10, 100, 50);
        QTest::newRow("stopped at the bottom right") << QPoint(500, 500) << QRect(190, 160, 100, 50);
    }
    void dragMovesThePictureWithinTheSheet() {
        QFETCH(QPoint, to);
        QFETCH(QRect, expected);
        auto d = dialog();
        drag(d->PlotImage, QPoint(20, 20), to);
        QCOMPARE(d->PlotImage->geometry(), expected);
    }

    void edgesResizeWithTheirCursor() {
        auto d = dialog();
        // Three pixels inside the right edge of the 100-wide picture.
        mouse(d->PlotImage, QEvent::MouseMove, QPoint(97, 20), Qt::NoButton, Qt::NoButton);
        QCOMPARE(d->PlotImage->cursor().shape(), Qt::SizeHorCursor);
        drag(d->PlotImage, QPoint(97, 20), QPoint(137, 20));
        // The width grows by the 40-pixel drag to 140, and the height follows the 2:1 aspect to
        // 70.
        QCOMPARE(d->PlotImage->geometry(), QRect(50, 50, 140, 70));

        // Two pixels above the bottom of the picture, which is now 70 high.
        mouse(d->PlotImage, QEvent::MouseMove, QPoint(20, 68), Qt::NoButton, Qt::NoButton);
        QCOMPARE(d->PlotImage->cursor().shape(), Qt::SizeVerCursor);
        // Dragging up by 60 would leave 70 - 60 = 10 pixels, and the geometry is expected
        // unchanged.
        drag(d->PlotImage, QPoint(20, 68), QPoint(20, 8)); // would be 10 high: refused
        QCOMPARE(d->PlotImage->geometry(), QRect(50, 50, 140, 70));

        mouse(d->PlotImage, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
        // Away from the edges, the cursor is expected to be the arrow again.
        QCOMPARE(d->PlotImage->cursor().shape(), Qt::ArrowCursor);
    }

    void pressWithModifierDoesNothing() {
        auto d = dialog();
        mouse(d->PlotImage, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
        // A press with Shift held must not start a move or a resize.
        QCOMPARE(d->mover()->dragMode(), TMover::DragMode::None);
    }

    void fitToPageFillsThePrintableArea() {
        auto d = dialog();
        // Lays out the page and places the plot before the aspect choice is changed, so PageRect
        // is set when it is compared.
        d->LayoutPage();
        d->PlacePlot();
        d->cbAspectSize->setCurrentIndex(1);
        QCOMPARE(d->PlotImage->geometry(), d->PageRect);
        d->cbAspectSize->setCurrentIndex(0);
        QVERIFY(d->PageRect.contains(d->PlotImage->geometry()));
    }

    // The operator has moved the picture, then sets the printer up. Only a sheet that changed both
    // its width and its height moves the picture back into its printable area.
    void printerSetupLaysTheSheetOutAgain_data() {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("turned");
        QTest::newRow("cancelled") << false << true;
        QTest::newRow("accepted, same paper") << true << false;
        QTest::newRow("accepted, turned to portrait") << true << true;
    }
    void printerSetupLaysTheSheetOutAgain() {
        QFETCH(bool, accepted);
        QFETCH(bool, turned);
        QTemporaryDir dir;
        QCustomPlot chart;
        // The chart's shape decides the first layout here.
        chart.resize(600, 400); // wider than high: the first layout is landscape
        auto d = std::make_unique<TFormPrintDialog>(m_prompter);
        d->setPdfOutput(dir.filePath(QStringLiteral("chart.pdf")));
        // Stands in for the printer setup dialog; returning false counts as the operator
        // cancelling.
        d->runPrinterSetup = [&](QPrinter &printer) {
            if (!accepted)
                return false;
            if (turned)
                printer.setPageOrientation(QPageLayout::Portrait);
            // A new output file; on acceptance the window title is expected to name it.
            printer.setOutputFileName(dir.filePath(QStringLiteral("other.pdf")));
            return true;
        };
        QRect sheetBefore, plotMoved, sheetAfter, plotAfter;
        // Runs in place of the modal loop. The picture is nudged by (3, 2) so a re-layout shows as
        // a moved picture. Geometry is recorded before and after the printer button is clicked.
        // Rejected makes PrintChart return false.
        d->runModal = [&] {
            d->PlotImage->move(d->PlotImage->pos() + QPoint(3, 2));
            sheetBefore = d->PageShape->geometry();
            plotMoved = d->PlotImage->geometry();
            d->btSetPrinter->click();
            sheetAfter = d->PageShape->geometry();
            plotAfter = d->PlotImage->geometry();
            return int(QDialog::Rejected);
        };
        QVERIFY(!d->PrintChart(chart));

        // Only an accepted setup that turns the sheet changes both its width and its height.
        const bool changed = accepted && turned;
        QCOMPARE(sheetAfter != sheetBefore, changed);
        QCOMPARE(d->windowTitle(), accepted ? QStringLiteral("PDF: other.pdf") : QStringLiteral("PDF: chart.pdf"));
        if (changed) {
            // A portrait sheet is taller than it is wide.
            QVERIFY(sheetAfter.height() > sheetAfter.width());
            QVERIFY(d->PageRect.contains(plotAfter));
            QVERIFY(plotAfter != plotMoved);
        } else {
            QCOMPARE(plotAfter, plotMoved);
        }
    }

    // Without a printer the page goes into a PDF file the operator names; without a folder for
    // that file nothing is claimed printed, and the operator is told.
    void noPrinterPrintsIntoPdf_data() {
        QTest::addColumn<QString>("chosen"); // relative to the test folder; empty: cancelled
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("error");
        QTest::newRow("file named") << QStringLiteral("graph.pdf") << true << false;
        QTest::newRow("no extension") << QStringLiteral("graph") << true << false;
        QTest::newRow("cancelled") << QString() << false << false;
        QTest::newRow("folder missing") << QStringLiteral("missing/graph.pdf") << false << true;
    }
    void noPrinterPrintsIntoPdf() {
        QFETCH(QString, chosen);
        QFETCH(bool, printed);
        QFETCH(bool, error);
        QTemporaryDir dir;
        QCustomPlot chart;
        chart.resize(600, 400);
        m_prompter.clear();
        auto d = std::make_unique<TFormPrintDialog>(m_prompter);
        // Makes the dialog act as if no printer exists, so it prints into a PDF file.
        d->hasPrinter = [] { return false; };
        d->DefaultPdfName = dir.filePath(QStringLiteral("offered.pdf"));
        QString offered, button;
        // Records the name offered, and answers with an empty string for a cancel.
        d->choosePdfFile = [&](const QString &name) {
            offered = name;
            return chosen.isEmpty() ? QString() : dir.filePath(chosen);
        };
        // Records the print button's caption while the dialog would be showing, then accepts.
        d->runModal = [&] {
            button = d->btPrint->text();
            return int(QDialog::Accepted);
        };
        QCOMPARE(d->PrintChart(chart), printed);
        QCOMPARE(button, QStringLiteral("Печать в файл (PDF)"));
        QCOMPARE(offered, dir.filePath(QStringLiteral("offered.pdf")));
        // ".pdf" is added when the chosen name lacks it. In the cancelled row the path ends in
        // ".pdf" alone; no such file exists, so QFileInfo reports size 0.
        const QString written = dir.filePath(chosen.endsWith(QStringLiteral(".pdf")) ? chosen : chosen + ".pdf");
        QCOMPARE(QFileInfo(written).size() > 0, printed);
        // Only the row whose folder does not exist shows a message box.
        QCOMPARE(m_prompter.shown().size(), error ? 1 : 0);
        if (error)
            QVERIFY(m_prompter.lastText().startsWith(QStringLiteral("Не удалось начать печать в файл ")));
        for (const auto &box : m_prompter.shown())
            QVERIFY(!box.text.contains(QStringLiteral("There is no")));
    }
};

QTEST_MAIN(TestPrintDialog)
#include "test_print_dialog.moc"
