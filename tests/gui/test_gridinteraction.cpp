/*
 * Tests the memory grid's copy to the clipboard through GridInteraction: the selected rectangle
 * with tabs between cells and CRLF after each row, nothing when no grid is the target, and a
 * single-item context menu over the cells, the header row and the number column. It also checks
 * that the Autoscroll check box decides whether new records scroll the grid to the end.
 */
#include "common/WindowFixture.h"
#include "FormMain.h"
#include "GridInteraction.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"

#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TOrvex2DataRec record(quint32 n) {
    TOrvex2DataRec r;
    r.MeasNum = n;
    r.LTkLabel = "K";
    // One fixed time and two readings, so the copied date and the columns are known in advance.
    r.MeasTime = QDateTime(QDate(2024, 3, 15), QTime(10, 5, 0));
    r.SensorData = {TSensorReading{100, 21.5f}, TSensorReading{200, 22.0f}};
    r.SensorCount = 2;
    return r;
}

struct Fixture : WindowFixture {
    Fixture() {
        window->resize(1000, 400);
        window->show();
    }
};

} // namespace

class TestGridInteraction : public QObject {
    Q_OBJECT
private slots:
    void copiesSelectedRectangle();
    void copyWithoutTargetDoesNothing();
    void copyMenuOverEveryPart_data();
    void copyMenuOverEveryPart();
    void autoscrollKeepsLastRecordInView();
    void noAutoscrollWhenUnchecked();
};

void TestGridInteraction::copiesSelectedRectangle() {
    Fixture f;
    f.session->data().AddMemoryRecord(record(7));
    QTableView *grid = f.window->StringGridRawData;
    const QAbstractItemModel *m = grid->model();
    // Rows 0 to 1 and columns 1 to 3. Row 0 is the title row, so the copied text starts with the
    // titles, and each copied row ends with a tab and then CRLF.
    grid->selectionModel()->select(QItemSelection(m->index(0, 1), m->index(1, 3)), QItemSelectionModel::Select);
    // Copying reads from the target grid, so it is set before the click.
    f.window->Grids->setCopyTarget(grid);
    // Clearing first keeps text left by an earlier test from matching.
    QApplication::clipboard()->clear();
    f.window->Grids->PopupMenuItemCopyToClipboardClick();
    QCOMPARE(QApplication::clipboard()->text(),
             QString("Дата, время\tПараметры\tЕд. изм.\t\r\n15.03.2024\tкоса:\"K\"; №---\t№ дат.\t\r\n"));
}

void TestGridInteraction::copyWithoutTargetDoesNothing() {
    Fixture f;
    QApplication::clipboard()->setText("kept");
    // With no target set, the click must leave the clipboard's "kept" as it was.
    f.window->Grids->PopupMenuItemCopyToClipboardClick();
    QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
}

void TestGridInteraction::copyMenuOverEveryPart_data() {
    QTest::addColumn<QString>("part");
    QTest::newRow("cells") << "cells";
    QTest::newRow("header row") << "header row";
    QTest::newRow("number column") << "number column";
}

// A right click on the cells or on the fixed row or column offers "Копировать", which copies the
// cells selected.
void TestGridInteraction::copyMenuOverEveryPart() {
    QFETCH(QString, part);
    Fixture f;
    f.session->data().AddMemoryRecord(record(7));
    QTableView *grid = f.window->StringGridRawData;
    const QAbstractItemModel *m = grid->model();
    grid->selectionModel()->select(QItemSelection(m->index(1, 1), m->index(1, 2)), QItemSelectionModel::Select);
    // The header row and the number column take clicks on their own viewports, not on the grid's.
    QWidget *clicked = part == "cells"        ? grid->viewport()
                       : part == "header row" ? grid->horizontalHeader()->viewport()
                                              : grid->verticalHeader()->viewport();
    QVERIFY(clicked->isVisible());
    // A synthetic right click at (5, 5) in the widget, with the same point mapped to screen
    // coordinates for the menu's position.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), clicked->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(clicked, &rightClick);
    // The menu opens as the active popup, which is how the test reaches it.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().front()->text(), QStringLiteral("Копировать"));
    QApplication::clipboard()->clear();
    menu->actions().front()->trigger();
    // Closing the popup keeps it from lingering into the next data row.
    menu->close();
    QCOMPARE(QApplication::clipboard()->text(), QString("15.03.2024\tкоса:\"K\"; №---\t\r\n"));
}

void TestGridInteraction::autoscrollKeepsLastRecordInView() {
    Fixture f;
    f.window->CheckBoxAutoscroll->setChecked(true);
    for (quint32 n = 1; n <= 60; ++n)
        f.session->data().AddMemoryRecord(record(n));
    QTableView *grid = f.window->StringGridRawData;
    const int lastRow = grid->model()->rowCount() - 1;
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    // The row before the last must start inside the viewport, so the end of the list is in view.
    QVERIFY(grid->rowViewportPosition(lastRow - 1) < grid->viewport()->height());
}

void TestGridInteraction::noAutoscrollWhenUnchecked() {
    Fixture f;
    f.window->CheckBoxAutoscroll->setChecked(false);
    for (quint32 n = 1; n <= 60; ++n)
        f.session->data().AddMemoryRecord(record(n));
    // Without autoscroll the grid stays at its top, however many records arrive.
    QCOMPARE(f.window->StringGridRawData->verticalScrollBar()->value(), 0);
}

QTEST_MAIN(TestGridInteraction)
#include "test_gridinteraction.moc"
