#include "common/WindowFixture.h"
#include "FormMain.h"
#include "GridInteraction.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"

#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TOrvex2DataRec record(quint32 n) {
    TOrvex2DataRec r;
    r.MeasNum = n;
    r.LTkLabel = "K";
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
    void autoscrollKeepsLastRecordInView();
    void noAutoscrollWhenUnchecked();
};

void TestGridInteraction::copiesSelectedRectangle() {
    Fixture f;
    f.session->data().AddMemoryRecord(record(7));
    QTableView *grid = f.window->StringGridRawData;
    const QAbstractItemModel *m = grid->model();
    grid->selectionModel()->select(QItemSelection(m->index(0, 1), m->index(1, 3)), QItemSelectionModel::Select);
    f.window->Grids->setCopyTarget(grid);
    QApplication::clipboard()->clear();
    f.window->Grids->PopupMenuItemCopyToClipboardClick();
    QCOMPARE(QApplication::clipboard()->text(),
             QString("Дата, время\tПараметры\tЕд. изм.\t\r\n15.03.2024\tкоса:\"K\"; №---\t№ дат.\t\r\n"));
}

void TestGridInteraction::copyWithoutTargetDoesNothing() {
    Fixture f;
    QApplication::clipboard()->setText("kept");
    f.window->Grids->PopupMenuItemCopyToClipboardClick();
    QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
}

void TestGridInteraction::autoscrollKeepsLastRecordInView() {
    Fixture f;
    f.window->CheckBoxAutoscroll->setChecked(true);
    for (quint32 n = 1; n <= 60; ++n)
        f.session->data().AddMemoryRecord(record(n));
    QTableView *grid = f.window->StringGridRawData;
    const int lastRow = grid->model()->rowCount() - 1;
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    QVERIFY(grid->rowViewportPosition(lastRow - 1) < grid->viewport()->height());
}

void TestGridInteraction::noAutoscrollWhenUnchecked() {
    Fixture f;
    f.window->CheckBoxAutoscroll->setChecked(false);
    for (quint32 n = 1; n <= 60; ++n)
        f.session->data().AddMemoryRecord(record(n));
    QCOMPARE(f.window->StringGridRawData->verticalScrollBar()->value(), 0);
}

QTEST_MAIN(TestGridInteraction)
#include "test_gridinteraction.moc"
