/*
 * Checks that the memory grid and the measurement grid by sensor show their fixed row and column
 * in the view's own headers. The model's row 0 and column 0 are hidden, and the headers stay in
 * line with the cells while autoscroll or the horizontal scroll bar moves them. It also checks
 * that columns are fitted to their header and cell texts, yet keep any width the operator drags.
 * Records arrive either one by one through the session's AddMemoryRecord or all at once by saving
 * a data file and opening it. settle() follows each change so that geometry is read only after
 * layout.
 */
#include "DataFileCommands.h"
#include "FixedCellHeaderModel.h"
#include "FormMain.h"
#include "common/WindowFixture.h"
#include "data/DataFileWriter.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// The grids' fixed rows and columns stay in view as headers while the cells scroll, and the
// operator sizes the columns, which fit their texts to begin with.
namespace {

// Builds record n with the given number of readings, reading s carrying 100*s and the shared
// value. With the default value every reading shows the same text, so -273 stands out where a test
// passes it.
TOrvex2DataRec record(quint32 n, int sensors, float value = 21.5f) {
    TOrvex2DataRec r;
    r.MeasNum = n;
    r.TkNum = 7;
    r.LTkLabel = QStringLiteral("КОСА-1    ");
    // The minute wraps with n % 60 so that the time stays valid past 59: record 60 gets minute 0.
    r.MeasTime = QDateTime(QDate(2024, 3, 5), QTime(10, int(n % 60)), Qt::UTC);
    for (int s = 1; s <= sensors; ++s)
        r.SensorData.append(TSensorReading{qint16(100 * s), value});
    r.SensorCount = quint8(sensors);
    // DataSize grows by 6 per reading, for example 24 for the four readings measBySensor uses.
    r.DataSize = quint32(6 * sensors);
    return r;
}

struct Fixture : WindowFixture {
    Fixture() {
        // A fixed window size makes the scroll ranges predictable enough for the scroll checks,
        // and waiting for exposure makes header and viewport geometry real.
        window->resize(1000, 500);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QTableView *memory() const { return window->StringGridRawData; }
    // The measurement grid by sensor, on a chain of the given number of measurements.
    QTableView *measBySensor(int measurements) {
        QList<TOrvex2DataRec> records;
        for (int n = 1; n <= measurements; ++n)
            records.append(record(quint32(n), 4));
        const QString file = dir.filePath("chain.ox2");
        // The chain goes through a real file and the same open command the operator uses. The
        // by-sensor sort and the structured tab are then chosen so that this grid is the one
        // filled and shown.
        SaveDataFile(file, records, DataFileIdentity{3, 0x0105, 42}, FormatSettings::with(u',', u'.'),
                     prompter);
        window->FileCommands->ActionDataFileOpenAccept(file);
        window->RadioSortBySensor->setChecked(true);
        window->PageControlData->setCurrentWidget(window->TabSheetStructuredData);
        QApplication::processEvents();
        return window->StringGridMeasData;
    }
};

QString header(const QTableView *view, int section, Qt::Orientation orientation) {
    return view->model()->headerData(section, orientation).toString();
}

// The width Qt's own drawing of a cell needs to show its text uncut, with the grid line.
int widthQtNeeds(const QTableView *grid, const QModelIndex &index) {
    QStyledItemDelegate delegate;
    QStyleOptionViewItem option;
    // initFrom takes the grid's palette and state, and the font is set apart so the hint measures
    // text as the grid draws it.
    option.initFrom(grid);
    option.font = grid->font();
    option.widget = grid;
    return delegate.sizeHint(option, index).width() + 1;
}

// Lets the views lay themselves out and fit their columns.
void settle() {
    QApplication::processEvents();
    // A second pass runs the events posted while the first was handled, such as a column fit
    // queued by a relayout.
    QApplication::processEvents();
}

} // namespace

class TestGridHeaders : public QObject {
    Q_OBJECT
private slots:
    void headerRowStaysAfterAutoscroll();
    void fixedColumnStaysAfterScrollingRight_data();
    void fixedColumnStaysAfterScrollingRight();
    void operatorDragsAColumnWider();
    void columnsFitTheirTexts_data();
    void columnsFitTheirTexts();
    void textScrolledIntoViewFits();
};

void TestGridHeaders::headerRowStaysAfterAutoscroll() {
    Fixture f;
    f.window->CheckBoxAutoscroll->setChecked(true);
    for (quint32 n = 1; n <= 60; ++n)
        f.session->data().AddMemoryRecord(record(n, 3));
    settle();
    QTableView *grid = f.memory();
    const int lastTop = grid->model()->rowCount() - 3; // the top row of record 60
    // Sixty records overflow the 500-pixel window, so autoscroll must have moved the bar and
    // brought the last record's second row fully into the viewport.
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    QVERIFY(grid->rowViewportPosition(lastTop + 1) + grid->rowHeight(lastTop + 1) <=
            grid->viewport()->height());

    // The header row is the view's header, above the cells, not a row scrolled out of view.
    QVERIFY(grid->isRowHidden(0));
    QHeaderView *top = grid->horizontalHeader();
    QVERIFY(top->isVisible());
    QVERIFY(top->height() >= 20);
    // The header's bottom edge lies above the viewport, so it sits outside the scrolled area
    // rather than in its first row.
    QVERIFY(top->geometry().bottom() < grid->viewport()->geometry().top());
    // Header sections follow the columns' horizontal offsets, so titles stay over their cells.
    QCOMPARE(top->sectionViewportPosition(1), grid->columnViewportPosition(1));
    QCOMPARE(header(grid, 1, Qt::Horizontal), QStringLiteral("Дата, время"));
    QCOMPARE(header(grid, 3, Qt::Horizontal), QStringLiteral("Ед. изм."));
    QCOMPARE(header(grid, 6, Qt::Horizontal), QStringLiteral("3")); // the sensor numbers
    QCOMPARE(qobject_cast<FixedCellHeaderModel *>(grid->model())->cornerText(), QStringLiteral("№"));
    // The number column beside the last record.
    QVERIFY(grid->verticalHeader()->isVisible());
    // The vertical header labels the first row of each record with its number: 60 for the last.
    QCOMPARE(header(grid, lastTop, Qt::Vertical), QStringLiteral("60"));
}

void TestGridHeaders::fixedColumnStaysAfterScrollingRight_data() {
    QTest::addColumn<bool>("memoryGrid");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // The memory grid labels the record's row 1 with its number 7, while the by-sensor grid labels
    // rows 0 and 1 with their titles.
    QTest::newRow("memory grid") << true << 1 << QStringLiteral("7");
    QTest::newRow("measurement grid by sensor, number row") << false << 0 << QStringLiteral("№ замера");
    QTest::newRow("measurement grid by sensor, date row") << false << 1 << QStringLiteral("Дата, время");
}

void TestGridHeaders::fixedColumnStaysAfterScrollingRight() {
    QFETCH(bool, memoryGrid);
    QFETCH(int, row);
    QFETCH(QString, text);
    Fixture f;
    QTableView *grid = nullptr;
    if (memoryGrid) {
        // With 100 readings the record is far wider than the window, so the horizontal bar has
        // somewhere to go.
        f.session->data().AddMemoryRecord(record(7, 100));
        grid = f.memory();
    } else {
        grid = f.measBySensor(40);
    }
    settle();
    QScrollBar *bar = grid->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Scrolling to the maximum puts column 0's cells out of view, had they been in the viewport.
    bar->setValue(bar->maximum());
    settle();
    QVERIFY(grid->columnAt(0) > 10); // scrolled well to the right
    QVERIFY(grid->isColumnHidden(0));
    QHeaderView *side = grid->verticalHeader();
    QVERIFY(side->isVisible());
    QVERIFY(side->width() > 0);
    QVERIFY(side->geometry().right() < grid->viewport()->geometry().left());
    QCOMPARE(side->sectionViewportPosition(row), grid->rowViewportPosition(row));
    QCOMPARE(header(grid, row, Qt::Vertical), text);
    // The side header must be at least as wide as its label, so the text is not cut.
    QVERIFY(side->width() >= side->fontMetrics().horizontalAdvance(text));
}

// A drag on the edge of a column's header sizes the column; the width stays as records arrive.
void TestGridHeaders::operatorDragsAColumnWider() {
    Fixture f;
    f.session->data().AddMemoryRecord(record(1, 8));
    settle();
    QTableView *grid = f.memory();
    QHeaderView *top = grid->horizontalHeader();
    QVERIFY(top->isVisible()); // the edge to drag is there to see
    const int before = grid->columnWidth(2);
    // The press lands on the last pixel of section 2, its right edge, where a press starts a
    // resize rather than a selection.
    const int edge = top->sectionViewportPosition(2) + top->sectionSize(2) - 1;
    const int y = top->height() / 2;
    QTest::mousePress(top->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(top->viewport(), QPoint(edge + 20, y));
    QTest::mouseMove(top->viewport(), QPoint(edge + 60, y));
    QTest::mouseRelease(top->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
    // Exactly 60 more pixels: the fitting must not add to or undo the drag.
    QCOMPARE(grid->columnWidth(2), before + 60);

    // Narrower than its texts too, if the operator wants it so.
    const int sensorEdge = top->sectionViewportPosition(5) + top->sectionSize(5) - 1;
    QTest::mousePress(top->viewport(), Qt::LeftButton, {}, QPoint(sensorEdge, y));
    QTest::mouseMove(top->viewport(), QPoint(sensorEdge - 10, y));
    QTest::mouseMove(top->viewport(), QPoint(sensorEdge - 20, y));
    QTest::mouseRelease(top->viewport(), Qt::LeftButton, {}, QPoint(sensorEdge - 20, y));
    // The narrowed width is kept as reached and only checked for staying put.
    const int narrowed = grid->columnWidth(5);

    // Readings of -273 produce longer texts than 21.5. A refit on new records would widen these
    // columns, so equal widths show that the fit leaves dragged columns alone.
    for (quint32 n = 2; n <= 5; ++n)
        f.session->data().AddMemoryRecord(record(n, 8, -273.0f));
    settle();
    QCOMPARE(grid->columnWidth(2), before + 60);
    QCOMPARE(grid->columnWidth(5), narrowed);
}

void TestGridHeaders::columnsFitTheirTexts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row"); // 0: the header
    QTest::addColumn<QString>("text");
    // With three readings of -273, row 2 column 4 shows the first reading's text.
    QTest::newRow("a reading that could not be converted") << 4 << 2 << QStringLiteral("-273,00");
    QTest::newRow("a column title") << 1 << 0 << QStringLiteral("Дата, время");
}

void TestGridHeaders::columnsFitTheirTexts() {
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    Fixture f;
    f.session->data().AddMemoryRecord(record(1, 3, -273.0f));
    settle();
    QTableView *grid = f.memory();
    if (row == 0) {
        QCOMPARE(header(grid, column, Qt::Horizontal), text);
        // The column is at least the header's size hint, so its title fits.
        QVERIFY(grid->columnWidth(column) >= grid->horizontalHeader()->sectionSizeHint(column));
    } else {
        const QModelIndex cell = grid->model()->index(row, column);
        QCOMPARE(cell.data().toString(), text);
        // On failure the message gives both widths.
        QVERIFY2(grid->columnWidth(column) >= widthQtNeeds(grid, cell),
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(grid->columnWidth(column)).arg(widthQtNeeds(grid, cell))));
    }
}

// The records of a data file reach the grid together; the last, brought into view by autoscroll,
// gets its columns fitted too.
void TestGridHeaders::textScrolledIntoViewFits() {
    Fixture f;
    f.window->CheckBoxAutoscroll->setChecked(true);
    QList<TOrvex2DataRec> records;
    // Only record 30 carries -273, so its longer texts reach the grid along with the rest and come
    // into view only through autoscroll.
    for (quint32 n = 1; n < 30; ++n)
        records.append(record(n, 6, 1.5f));
    records.append(record(30, 6, -273.0f));
    const QString file = f.dir.filePath("memory.ox2");
    SaveDataFile(file, records, DataFileIdentity{3, 0x0105, 42}, FormatSettings::with(u',', u'.'),
                 f.prompter);
    f.window->FileCommands->ActionDataFileOpenAccept(file);
    settle();
    QTableView *grid = f.memory();
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    for (int column = 4; column < 10; ++column) {
        // Two rows above the end, columns 4 to 9 hold the last record's six readings, as the text
        // check confirms.
        const QModelIndex cell = grid->model()->index(grid->model()->rowCount() - 2, column);
        QCOMPARE(cell.data().toString(), QStringLiteral("-273,00"));
        QVERIFY2(grid->columnWidth(column) >= widthQtNeeds(grid, cell), qPrintable(QString::number(column)));
    }
}

QTEST_MAIN(TestGridHeaders)
#include "test_gridheaders.moc"
