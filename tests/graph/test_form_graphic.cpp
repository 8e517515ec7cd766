#include "BoundEdit.h"
#include "ClickableControls.h"
#include "FormGraphic.h"
#include "FormPrintDialog.h"
#include "GraphChart.h"
#include "GraphLineList.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
#include "data/ChainTables.h"
#include "data/MeasurementStore.h"
#include "graph/GraphScale.h"
#include "graph/GraphSettings.h"
#include "util/DateTimeText.h"
#include "util/IniFile.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Computed on use: a namespace-scope constant would be worked out before the library's own
// constants are, on whichever day zero happened to be there.
double Day0() {
    return DateTimeToDays(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
}

// A message box takes the keyboard focus while it is up, as a real one does.
struct FocusTakingPrompter : ScriptedPrompter {
    QWidget *takesFocus = nullptr;
    Button ask(const QString &caption, const QString &text, Icon icon, Buttons buttons) override {
        if (takesFocus)
            takesFocus->setFocus();
        return ScriptedPrompter::ask(caption, text, icon, buttons);
    }
};

struct Fixture {
    QTemporaryDir dir;
    FocusTakingPrompter prompter;
    std::unique_ptr<Session> session;
    std::unique_ptr<TFormGraphic> form;

    Fixture() {
        session = std::make_unique<Session>(AppPaths::resolve(dir.filePath("orvex2"), SpecialFolders{}),
                                            FormatSettings::with(u',', u'.'), prompter);
        form = std::make_unique<TFormGraphic>(*session);
    }
    GraphLineLists &lines() { return session->graphLines(); }

    // `sensors` time lines of `points` measurements a minute apart, temperatures 10 + sensor.
    void fillByTime(int sensors, int points = 3) {
        lines().FreeGraphLines();
        for (int m = 0; m < points; ++m)
            for (int s = 0; s < sensors; ++s) {
                const int i =
                    lines().FindOrAddGraphLine(lines().LinesByTime, QStringLiteral("T%1").arg(s + 1));
                lines().AddTimePoint(lines().LinesByTime[i], Day0() + m / 1440.0, 10 + s + m * 0.1);
            }
        lines().AttachGraphLines();
        lines().SetGraphMode(GraphMode::ByTime, QStringLiteral("Коса 1"));
    }
    // One profile line per measurement over sensors 1 to `sensors`, temperatures 5 + sensor.
    void fillBySensor(int sensors, int measurements = 2) {
        lines().FreeGraphLines();
        for (int m = 0; m < measurements; ++m)
            for (int s = 1; s <= sensors; ++s) {
                const int i = lines().FindOrAddGraphLine(lines().LinesBySensor, QStringLiteral("M%1").arg(m));
                lines().AddSensorPoint(lines().LinesBySensor[i], s, 5 + s + m * 0.5);
            }
        lines().AttachGraphLines();
        lines().SetGraphMode(GraphMode::BySensor, QStringLiteral("Коса 1"));
    }
    // A bound typed into its edit and taken with Enter, as the operator does it.
    void typeBound(bool upper, const QString &text) {
        form->JvGroupBoxLimitLines->setChecked(true);
        QToolButton *button = upper ? form->SpeedButtonMaxLimit : form->SpeedButtonMinLimit;
        BoundEdit *edit = upper ? form->JvSpinEditMaxLimit : form->JvSpinEditMinLimit;
        if (!button->isChecked())
            button->click();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    enum RowPart { Box, Swatch, Caption };
    // A click on a part of a row of the line list, as the operator makes it.
    void clickRow(int row, RowPart part, Qt::MouseButton button = Qt::LeftButton) {
        GraphLineView *view = form->LineList;
        QPoint at = part == Swatch ? view->swatchPos(row) : view->captionPos(row);
        if (part == Box) {
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = view->visualRect(view->model()->index(row, 0));
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            at = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
        }
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, at);
    }
    void showForm() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Chart1->replot();
    }
    // One time line on screen with the range lines shown, nothing moving the axes on its own, and
    // the Y axis fixed at [low, high].
    GraphChart *showRangeLinesOver(double low, double high) {
        fillByTime(1);
        showForm();
        form->CBAutoZoom->setChecked(false);
        form->cbAutoDrag->setChecked(false);
        form->JvGroupBoxLimitLines->setChecked(true);
        GraphChart *chart = form->Chart1;
        chart->yAxis->setRange(low, high);
        chart->replot();
        return chart;
    }
    QPoint pixelAtValue(double y) const {
        GraphChart *c = form->Chart1;
        return QPoint(c->plotRect().center().x(), int(std::lround(c->yAxis->coordToPixel(y))));
    }
};

void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestFormGraphic : public QObject {
    Q_OBJECT
private slots:
    void linesTakeThePaletteInTurn() {
        Fixture f;
        f.fillByTime(20);
        GraphChart *chart = f.form->Chart1;
        QCOMPARE(chart->graphCount(), 0); // the hidden window holds no lines
        f.showForm();
        QCOMPARE(chart->graphCount(), 20);
        QCOMPARE(chart->graph(15)->pen().color(), QColor(0, 0, 0));
        QCOMPARE(chart->graph(16)->pen().color(), QColor(255, 0, 0));
        QCOMPARE(chart->graph(16)->name(), QStringLiteral("T17"));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Коса 1 по времени"));
        QCOMPARE(chart->xAxis->label(), QStringLiteral("Время"));
        // The fixture's days are the library's: a day zero other than 30.12.1899 shows up here.
        QCOMPARE(Day0(), 45356 + 10 / 24.0);
    }

    void sameDateTextSharesOneSensorLine() {
        Fixture f;
        GraphLineLists &l = f.lines();
        l.FreeGraphLines();
        for (int m = 0; m < 2; ++m)
            for (int s = 1; s <= 3; ++s)
                l.AddSensorPoint(
                    l.LinesBySensor[l.FindOrAddGraphLine(l.LinesBySensor, "05.03.2024 10:00:00")], s,
                    5.0 + m);
        l.AttachGraphLines();
        l.SetGraphMode(GraphMode::BySensor, "Коса 1");
        f.showForm();
        QCOMPARE(f.form->Chart1->graphCount(), 1);
        QCOMPARE(f.form->Chart1->graph(0)->dataCount(), 6);
        // The profile runs along the chain: its points are (temperature, position).
        QCOMPARE(GraphChart::pointAt(f.form->Chart1->graph(0), 0).y(), 1.0);
    }

    // The hidden window holds no points; shown, it takes the lines of the chain and view the table
    // shows now, whatever was switched while it was hidden, and the chart keeps the only copy.
    void chainLinesTakenWhenShown() {
        Fixture f;
        const FormatSettings fs = FormatSettings::with(u',', u'.');
        MeasurementStore store(f.dir.filePath("chains.dat"), fs);
        store.CreateStore();
        const QDateTime t0 = MeasDateTime(QDate(2024, 5, 6), QTime(7, 0, 0));
        auto add = [&](quint32 n, const QString &label, QList<float> values) {
            TOrvex2DataRec r;
            r.MeasNum = n;
            r.LTkLabel = label;
            r.MeasTime = t0.addSecs(qint64(n) * 600);
            for (int i = 0; i < values.size(); ++i)
                r.SensorData.append(TSensorReading{qint16(100 * (i + 1)), values[i]});
            r.SensorCount = quint8(values.size());
            store.StoreRecord(r);
        };
        add(1, "A", {1.5f, 2.5f, 3.5f});
        add(2, "B", {-4.0f, NoValueTemperature});
        add(3, "B", {6.0f, 7.0f});
        ChainTables &tables = f.session->chains();
        tables.setStore(&store);
        tables.FillChainsGrid(); // "A" by time
        QVERIFY(f.lines().hasSeries());
        QCOMPARE(f.form->Chart1->graphCount(), 0);
        const int rowA = tables.chainsGrid().cell(0, 1) == "A" ? 1 : 2;
        tables.RadioGroupMeasDataSortClick(ChainTables::BySensor);
        tables.StringGridChainsSelectCell(3 - rowA); // "B" by sensor, still hidden
        QCOMPARE(f.form->Chart1->graphCount(), 0);

        f.showForm();
        GraphChart *chart = f.form->Chart1;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("График для термокосы 'B' по № датчика"));
        QCOMPARE(chart->graphCount(), 2);
        QCOMPARE(chart->graph(0)->name(), QStringLiteral("06.05.2024 07:20:00"));
        QCOMPARE(chart->graph(0)->dataCount(), 2);
        QCOMPARE(GraphChart::pointAt(chart->graph(0), 0), QPointF(-4.0, 1.0));
        QVERIFY(std::isnan(GraphChart::pointAt(chart->graph(0), 1).x())); // the placeholder's gap
        QCOMPARE(GraphChart::pointAt(chart->graph(1), 1), QPointF(7.0, 2.0));
        QVERIFY(f.lines().LinesBySensor[0].Points.isEmpty()); // the chart holds the only copy

        // Shown, another chain is taken at once.
        tables.StringGridChainsSelectCell(rowA);
        QCOMPARE(chart->graphCount(), 1);
        QCOMPARE(GraphChart::pointAt(chart->graph(0), 2), QPointF(3.5, 3.0));

        // Hidden again, a switch drops the points; the next show takes the lines by time.
        f.form->close();
        tables.RadioGroupMeasDataSortClick(ChainTables::ByTime);
        QCOMPARE(chart->graphCount(), 0);
        f.showForm();
        QCOMPARE(chart->graphCount(), 3);
        QCOMPARE(chart->graph(1)->name(), QStringLiteral("№2"));
        QCOMPARE(GraphChart::pointAt(chart->graph(1), 0), QPointF(DateTimeToDays(t0.addSecs(600)), 2.5));
    }

    void lineBoxesAndAllLines() {
        Fixture f;
        f.fillByTime(3);
        f.showForm();
        QCOMPARE(f.form->LineModel->rowCount(), 3);
        QCOMPARE(f.form->LineModel->index(2).data().toString(), QStringLiteral("T3 (3)"));
        QVERIFY(f.form->cbLineAll->isChecked());
        f.clickRow(1, Fixture::Box);
        QVERIFY(!f.form->Chart1->graph(1)->visible());
        QVERIFY(f.form->Chart1->graph(0)->visible());
        QVERIFY(!f.form->cbLineAll->isChecked());
        f.clickRow(1, Fixture::Caption); // the caption toggles its box too
        QVERIFY(f.form->Chart1->graph(1)->visible());
        QVERIFY(f.form->cbLineAll->isChecked());
        f.form->cbLineAll->click();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!f.form->Chart1->graph(i)->visible());
        f.form->cbLineAll->click();
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.form->Chart1->graph(i)->visible());
    }

    void rowsFollowLinesRebuiltWhileShown() {
        Fixture f;
        f.fillByTime(5);
        f.showForm();
        f.fillByTime(2);
        QCOMPARE(f.form->LineModel->rowCount(), 2);
        f.clickRow(1, Fixture::Box);
        QVERIFY(!f.form->Chart1->graph(1)->visible());
    }

    void newLinesBringTheViewToTheirFirstPoints() {
        Fixture f;
        f.fillByTime(2);
        f.showForm();
        f.form->CBAutoZoom->setChecked(false);
        GraphChart *chart = f.form->Chart1;
        chart->xAxis->setRange(Day0() - 100, Day0() - 99);
        chart->yAxis->setRange(500, 600);
        f.fillByTime(3, 50);
        QVERIFY(chart->xAxis->range().contains(Day0()));
        QVERIFY(chart->yAxis->range().contains(12)); // the third line's first value
    }

    // A reading the controller could not convert (-273) and a record of an impossible date
    // (01.01.0001 01:01:01) are no data: the axes come out as if they were not there, whether
    // fitted on a new line's first point or by "Показать всё".
    void placeholdersLeaveTheRangesAlone_data() {
        QTest::addColumn<bool>("byTime");
        QTest::addColumn<bool>("badTime");
        QTest::addColumn<bool>("badValue");
        QTest::newRow("time: -273 reading") << true << false << true;
        QTest::newRow("time: year-1 record") << true << true << false;
        QTest::newRow("profile: -273 reading") << false << false << true;
    }
    void placeholdersLeaveTheRangesAlone() {
        QFETCH(bool, byTime);
        QFETCH(bool, badTime);
        QFETCH(bool, badValue);
        struct Ranges {
            QCPRange followedX, followedY, shownX, shownY;
        };
        auto ranges = [&](bool withPlaceholder) {
            Fixture f;
            f.showForm();
            f.form->CBAutoZoom->setChecked(false);
            f.form->cbAutoDrag->setChecked(false);
            GraphLineLists &l = f.lines();
            l.FreeGraphLines();
            auto add = [&](int sensor, double time, double value) {
                // Time lines are the sensors; profiles the measurements, along the positions.
                const QString caption =
                    byTime ? QStringLiteral("T%1").arg(sensor) : QString::number(time, 'f', 6);
                QList<TGraphLine> &list = byTime ? l.LinesByTime : l.LinesBySensor;
                TGraphLine &line = list[l.FindOrAddGraphLine(list, caption)];
                if (byTime)
                    l.AddTimePoint(line, time, value);
                else
                    l.AddSensorPoint(line, sensor, value);
            };
            const double yearOne = DateTimeToDays(QDateTime(QDate(1, 1, 1), QTime(1, 1, 1), Qt::UTC));
            if (withPlaceholder) // the first point of the first line, as the chain lists it
                add(1, badTime ? yearOne : Day0() - 1 / 1440.0, badValue ? -273.0 : 15.0);
            for (int m = 0; m < 3; ++m)
                for (int s = 1; s <= 2; ++s)
                    add(s, Day0() + m / 1440.0, 10 + s + m * 0.5);
            l.AttachGraphLines();
            l.SetGraphMode(byTime ? GraphMode::ByTime : GraphMode::BySensor, QStringLiteral("Коса 1"));
            Ranges r;
            r.followedX = f.form->Chart1->xAxis->range();
            r.followedY = f.form->Chart1->yAxis->range();
            f.form->btnShowAll->click();
            r.shownX = f.form->Chart1->xAxis->range();
            r.shownY = f.form->Chart1->yAxis->range();
            return r;
        };
        const Ranges clean = ranges(false);
        const Ranges withPlaceholder = ranges(true);
        QCOMPARE(withPlaceholder.shownX, clean.shownX);
        QCOMPARE(withPlaceholder.shownY, clean.shownY);
        if (byTime) { // only a new time line brings the view to its first point
            QCOMPARE(withPlaceholder.followedX, clean.followedX);
            QCOMPARE(withPlaceholder.followedY, clean.followedY);
        }
    }

    // Opening another file or a new connection drops the data panels: the graph of the chain
    // that was in them goes too, and there is nothing left to show.
    void resetEmptiesTheGraph() {
        Fixture f;
        f.fillByTime(3);
        f.session->SetPrgState(PSConnected);
        QVERIFY(f.session->isActionEnabled(ActionId::ActionShowGraphic));
        f.showForm();
        f.session->ResetDataPanels();
        QCOMPARE(f.form->Chart1->graphCount(), 0);
        QCOMPARE(f.form->LineModel->rowCount(), 0);
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Default"));
        QVERIFY(!f.form->mode().has_value());
        QVERIFY(!f.lines().hasSeries());
        QVERIFY(!f.session->isActionEnabled(ActionId::ActionShowGraphic));
        f.session->SetPrgState(PSConnected); // a later refresh keeps it so
        QVERIFY(!f.session->isActionEnabled(ActionId::ActionShowGraphic));
        // The next chain is drawn as before.
        f.fillByTime(2);
        f.showForm();
        QCOMPARE(f.form->Chart1->graphCount(), 2);
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Коса 1 по времени"));
    }

    // At every grid step of the time axis, and when even the coarsest step is too fine for the
    // span, the labels drawn never overlap or touch; the ticks (and grid) of the step stay.
    void timeLabelsNeverOverlap_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("steps");
        for (int i = 0; i <= XFinestIndex; ++i)
            QTest::addRow("step %d", i) << i << 6.0;
        QTest::newRow("span of 100 coarsest steps") << 0 << 100.0;
    }
    void timeLabelsNeverOverlap() {
        QFETCH(int, index);
        QFETCH(double, steps);
        Fixture f;
        f.fillByTime(1);
        f.showForm();
        f.form->CBAutoZoom->setChecked(false);
        f.form->cbAutoDrag->setChecked(false);
        GraphChart *chart = f.form->Chart1;
        f.form->navigator().XScaleIndex = index;
        const double step = XStepDays(index);
        chart->setXStep(step);
        const double centre = std::round(Day0() / step) * step;
        chart->xAxis->setRange(centre - steps / 2 * step, centre + steps / 2 * step);
        chart->replot();
        chart->replot(); // the second with the layout of the first
        const QVector<double> ticks = chart->xAxis->tickVector();
        const QVector<QString> labels = chart->xAxis->tickVectorLabels();
        QVERIFY(ticks.size() >= 5);
        const QFontMetrics metrics(chart->xAxis->tickLabelFont());
        double lastRight = -1e9;
        int drawn = 0;
        for (int i = 0; i < ticks.size(); ++i) {
            if (labels[i].isEmpty())
                continue;
            int width = 0;
            for (const QString &line : labels[i].split(u'\n'))
                width = std::max(width, metrics.horizontalAdvance(line));
            const double centreX = chart->xAxis->coordToPixel(ticks[i]);
            // Labels with no space between them run together and read as one.
            QVERIFY2(centreX - width / 2.0 >= lastRight + 3,
                     qPrintable(QStringLiteral("label %1 overlaps the one before").arg(labels[i])));
            lastRight = centreX + width / 2.0;
            ++drawn;
        }
        QVERIFY(drawn >= 1);
    }

    void lineColourAndDefaults() {
        Fixture f;
        f.fillByTime(2);
        f.showForm();
        f.form->chooseColor = [](const QColor &) { return std::optional<QColor>(QColor(1, 2, 3)); };
        f.clickRow(1, Fixture::Swatch, Qt::RightButton);
        QCOMPARE(f.form->Chart1->graph(1)->pen().color(), QColor(1, 2, 3));
        f.prompter.enqueue(Prompter::No);
        f.form->BtnColorDefault->click();
        QCOMPARE(f.form->Chart1->graph(1)->pen().color(), QColor(1, 2, 3));
        f.form->BtnColorDefault->click(); // answered Yes
        QCOMPARE(f.prompter.lastText(), QStringLiteral("Установить цвета линий графика по умолчанию?"));
        QCOMPARE(f.form->Chart1->graph(1)->pen().color(), QColor(0xA6, 0xCA, 0xF0));
    }

    void clearKeepsLines() {
        Fixture f;
        f.fillByTime(2);
        f.showForm();
        f.form->BtnClearGraph->click();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("Убрать все накопленные данные с графика?"));
        QCOMPARE(f.form->Chart1->graphCount(), 2);
        QCOMPARE(f.form->Chart1->graph(0)->dataCount(), 0);
        QVERIFY(f.session->queries().graphHasSeries());
    }

    void boundByClickSwaps() {
        Fixture f;
        GraphChart *chart = f.showRangeLinesOver(12.3, 12.4);
        f.form->SpeedButtonMaxLimit->click();
        QVERIFY(f.form->JvSpinEditMaxLimit->isVisible());
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, f.pixelAtValue(12.347));
        QVERIFY(std::abs(f.form->range().Max - 12.347) < 0.001);
        QCOMPARE(f.form->LabelMaxLimit->text(), QStringLiteral("12,35 °С"));
        QVERIFY(!f.form->SpeedButtonMaxLimit->isChecked());
        QVERIFY(!f.form->JvSpinEditMaxLimit->isVisible());

        chart->yAxis->setRange(14.9, 15.1);
        chart->replot();
        f.form->SpeedButtonMinLimit->click();
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, f.pixelAtValue(15.0));
        QVERIFY(std::abs(f.form->range().Min - 12.347) < 0.001);
        QVERIFY(std::abs(f.form->range().Max - 15.0) < 0.001);
        QCOMPARE(f.form->LabelMinLimit->text(), QStringLiteral("12,35 °С"));
    }

    void typedBoundIsTakenAsTyped() {
        Fixture f;
        f.fillByTime(1);
        f.showForm();
        f.form->JvGroupBoxLimitLines->setChecked(true);
        f.form->SpeedButtonMinLimit->click();
        f.form->JvSpinEditMinLimit->setValue(30);
        QTest::keyClick(f.form->JvSpinEditMinLimit, Qt::Key_Return);
        QCOMPARE(f.form->range().Min, 30.0);
        QCOMPARE(f.form->range().Max, 0.0);
        QVERIFY(!f.form->JvSpinEditMinLimit->isVisible());
        // Releasing "Max" takes its edit too; pressing "Min" while "Max" is down does not.
        f.form->SpeedButtonMaxLimit->click();
        f.form->JvSpinEditMaxLimit->setValue(7);
        f.form->SpeedButtonMinLimit->click();
        QCOMPARE(f.form->range().Max, 0.0);
        QVERIFY(!f.form->SpeedButtonMaxLimit->isChecked());
        f.form->SpeedButtonMinLimit->click();
        QCOMPARE(f.form->range().Min, 30.0);
    }

    void trackingFollowsTheMarkedLine() {
        Fixture f;
        f.fillByTime(3, 10);
        f.showForm();
        f.form->CBAutoZoom->setChecked(false);
        f.form->JvSpinEditAutoDrag->setValue(2);
        QCOMPARE(f.form->Chart1->graph(1)->scatterStyle().shape(), QCPScatterStyle::ssSquare);
        QCOMPARE(f.form->Chart1->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        GraphChart *chart = f.form->Chart1;
        chart->xAxis->setRange(Day0() - 1, Day0()); // every point lies to the right
        f.form->TimerGraphAutoDragTimer();
        const QPointF last = GraphChart::pointAt(chart->graph(1), chart->graph(1)->dataCount() - 1);
        QVERIFY(chart->xAxis->range().contains(last.x()));
        QVERIFY(chart->yAxis->range().contains(last.y()));
        QCOMPARE(chart->xAxis2->range(), chart->xAxis->range());
    }

    // Both range lines move with the left button and Alt, or Shift where the window manager
    // takes Alt + drag for itself.
    void dragModifiers_data() {
        QTest::addColumn<Qt::KeyboardModifier>("modifier");
        QTest::newRow("Alt") << Qt::AltModifier;
        QTest::newRow("Shift") << Qt::ShiftModifier;
    }
    void rangeDragMovesBothLines_data() { dragModifiers_data(); }
    void rangeDragMovesBothLines() {
        QFETCH(Qt::KeyboardModifier, modifier);
        Fixture f;
        GraphChart *chart = f.showRangeLinesOver(0, 10);
        const double min0 = f.form->range().Min;
        const QPoint from = f.pixelAtValue(5), to = f.pixelAtValue(7.5);
        sendMouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifier);
        QVERIFY(!chart->mouseZoomEnabled());
        sendMouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifier);
        // Releasing without the modifier leaves the drag open and the mouse zoom off.
        sendMouse(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QVERIFY(!chart->mouseZoomEnabled());
        sendMouse(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifier);
        QVERIFY(chart->mouseZoomEnabled());
        QVERIFY(std::abs(f.form->range().Min - min0 - 2.5) < 0.05);
        QCOMPARE(f.form->range().Max - f.form->range().Min, 0.0);
    }

    void dragPressWithoutRangeBoxStartsNothing_data() { dragModifiers_data(); }
    void dragPressWithoutRangeBoxStartsNothing() {
        QFETCH(Qt::KeyboardModifier, modifier);
        Fixture f;
        f.fillByTime(1);
        f.showForm();
        sendMouse(f.form->Chart1, QEvent::MouseButtonPress, f.form->Chart1->plotRect().center(),
                  Qt::LeftButton, Qt::LeftButton, modifier);
        QVERIFY(f.form->Chart1->mouseZoomEnabled());
        QVERIFY(!f.form->RangeDragActive);
    }

    // A touchpad sends many small wheel deltas: only whole notches of 120 make zoom steps.
    void wheelZoomsByWholeNotches_data() {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("steps");
        QTest::newRow("one mouse notch") << QList<int>{120} << 1;
        QTest::newRow("two notches in one event") << QList<int>{240} << 2;
        QTest::newRow("touchpad deltas making a notch") << QList<int>(10, 12) << 1;
        QTest::newRow("touchpad deltas short of a notch") << QList<int>(9, 12) << 0;
        QTest::newRow("back and forth") << QList<int>{60, -60, 60, 60} << 1;
        QTest::newRow("out by a notch") << QList<int>{-40, -40, -40} << -1;
    }
    void wheelZoomsByWholeNotches() {
        QFETCH(QList<int>, deltas);
        QFETCH(int, steps);
        Fixture f;
        f.fillByTime(2, 5);
        f.showForm();
        f.form->CBAutoZoom->setChecked(false);
        f.form->cbAutoDrag->setChecked(false);
        GraphChart *chart = f.form->Chart1;
        const int x0 = f.form->navigator().XScaleIndex, y0 = f.form->navigator().YScaleIndex;
        QVERIFY(x0 >= 2 && x0 <= XFinestIndex - 2 && y0 >= 2 && y0 <= YFinestIndex - 2);
        const QPointF at = chart->plotRect().center();
        for (int delta : deltas) {
            QWheelEvent e(at, chart->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(chart, &e);
        }
        QCOMPARE(f.form->navigator().XScaleIndex, x0 + steps);
        QCOMPARE(f.form->navigator().YScaleIndex, y0 + steps);
    }

    // The sensor axis counts sensors: when zoomed it labels whole numbers only, and it does not
    // run below 0 whether fitted, zoomed or moved.
    void sensorAxisShowsWholeSensors() {
        Fixture f;
        f.fillBySensor(3);
        f.showForm();
        f.form->CBAutoZoom->setChecked(false);
        f.form->cbAutoDrag->setChecked(false);
        GraphChart *chart = f.form->Chart1;
        f.form->btnShowAll->click();
        QVERIFY2(chart->yAxis->range().lower >= 0, qPrintable(QString::number(chart->yAxis->range().lower)));
        QVERIFY(chart->yAxis->range().contains(3));
        for (int i = 0; i < 4; ++i)
            f.form->btnZoomInY->click();
        QVERIFY(f.form->navigator().yStep() < 1);
        for (int i = 0; i < 30; ++i)
            f.form->UpButton->click();    // moves the axis down
        chart->yAxis->setRange(0.5, 4.5); // as a zoom by the mouse would leave it
        f.form->AdjustYScaleIndex();
        chart->replot();
        QVERIFY(chart->yAxis->range().lower >= 0);
        const QVector<double> ticks = chart->yAxis->tickVector();
        QVERIFY(!ticks.isEmpty());
        for (double t : ticks)
            QVERIFY2(t == std::round(t), qPrintable(QString::number(t)));
        // A right drag downwards would pull the axis below 0; it stops there.
        sendMouse(chart, QEvent::MouseButtonPress, chart->plotRect().center(), Qt::RightButton,
                  Qt::RightButton, Qt::NoModifier);
        sendMouse(chart, QEvent::MouseMove, chart->plotRect().center() - QPoint(0, 400), Qt::NoButton,
                  Qt::RightButton, Qt::NoModifier);
        sendMouse(chart, QEvent::MouseButtonRelease, chart->plotRect().center() - QPoint(0, 400),
                  Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QCOMPARE(chart->yAxis->range().lower, 0.0);
        // The time view keeps its fine temperature steps and may run below 0.
        f.fillByTime(1);
        f.form->btnShowAll->click();
        for (int i = 0; i < 3; ++i)
            f.form->UpButton->click();
        chart->yAxis->setRange(-0.25, 0.25);
        chart->replot();
        QVERIFY(chart->yAxis->range().lower < 0);
    }

    // Lines rebuilt while the window is open: "Все линии" tells again whether every new line is
    // shown, and the tracked line is the one the spin box shows, drawn with squares.
    void lineControlsFollowLinesRebuiltWhileShown_data() {
        QTest::addColumn<int>("tracked");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<int>("trackedAfter");
        QTest::newRow("tracked line gone") << 5 << 2 << 1;
        QTest::newRow("tracked line still there") << 2 << 3 << 2;
    }
    void lineControlsFollowLinesRebuiltWhileShown() {
        QFETCH(int, tracked);
        QFETCH(int, linesAfter);
        QFETCH(int, trackedAfter);
        Fixture f;
        f.fillByTime(5);
        f.showForm();
        f.form->JvSpinEditAutoDrag->setValue(tracked);
        f.clickRow(0, Fixture::Box);
        QVERIFY(!f.form->cbLineAll->isChecked());
        f.fillByTime(linesAfter);
        QVERIFY(f.form->cbLineAll->isChecked());
        QCOMPARE(f.form->JvSpinEditAutoDrag->value(), trackedAfter);
        QCOMPARE(f.form->TrackedLine, trackedAfter);
        for (int i = 0; i < linesAfter; ++i)
            QCOMPARE(f.form->Chart1->graph(i)->scatterStyle().shape(),
                     i + 1 == trackedAfter ? QCPScatterStyle::ssSquare : QCPScatterStyle::ssCircle);
    }

    // A view switched while the window is open, with nothing zooming on its own: the profiles by
    // sensor are in view at once, not left outside the dates the time lines had.
    void switchedViewShowsItsLines() {
        Fixture f;
        f.fillByTime(3);
        f.showForm();
        f.form->CBAutoZoom->setChecked(false);
        f.form->cbAutoDrag->setChecked(false);
        f.fillBySensor(4);
        const QCPRange x = f.form->Chart1->xAxis->range();
        const QCPRange y = f.form->Chart1->yAxis->range();
        // Temperatures 6 … 9.5 along the bottom, sensors 1 … 4 up the side.
        QVERIFY2(x.lower <= 6 && x.upper >= 9.5, qPrintable(QString("%1 … %2").arg(x.lower).arg(x.upper)));
        QVERIFY2(y.lower <= 1 && y.upper >= 4, qPrintable(QString("%1 … %2").arg(y.lower).arg(y.upper)));
    }

    // The points are drawn at the size the operator set, in pixels.
    void pointsTakeTheSetSize() {
        Fixture f;
        f.fillByTime(2);
        f.showForm();
        f.form->JvSpinEditGraphPSize->setValue(7);
        QCOMPARE(f.form->Chart1->graph(0)->scatterStyle().size(), 7.0);
        QCOMPARE(f.form->Chart1->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssSquare);
        QCOMPARE(f.form->Chart1->graph(1)->scatterStyle().size(), 7.0);
    }

    // The range lines lie over the lines of the graph, even over a thick one.
    void rangeLinesDrawnOverTheCurves() {
        Fixture f;
        GraphChart *chart = f.showRangeLinesOver(9, 11);
        f.form->CheckBoxPoints->setChecked(false);
        chart->graph(0)->setPen(QPen(Qt::red, 9));
        f.form->RangeMaxColor = f.form->RangeMinColor = Qt::blue;
        f.typeBound(true, QStringLiteral("10,1"));
        f.typeBound(false, QStringLiteral("10,1"));
        chart->replot();
        const QImage picture = chart->toPixmap().toImage();
        // The curve passes 10.1 at its middle point.
        const int x = int(std::lround(chart->xAxis->coordToPixel(Day0() + 1 / 1440.0)));
        const int y = int(std::lround(chart->yAxis->coordToPixel(10.1)));
        QCOMPARE(picture.pixelColor(x, y + 3).rgb(), QColor(Qt::red).rgb()); // the curve is there
        int blue = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = picture.pixelColor(x + dx, y + dy);
                blue += c.blue() > 128 && c.red() < 128 ? 1 : 0;
            }
        QVERIFY(blue > 0);
    }

    // A typed bound is taken as typed, to the last decimal; a text that is no number, or one
    // beyond the limit, is not taken: the operator is told and the edit stays open with it.
    void typedBoundInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("value");
        QTest::newRow("sensor step") << "12,0625" << true << 12.0625;
        QTest::newRow("point as separator") << "-40.125" << true << -40.125;
        QTest::newRow("at the limit") << "-1000000" << true << -1e6;
        QTest::newRow("beyond the limit") << "2000000000" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void typedBoundInput() {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(double, value);
        Fixture f;
        f.fillByTime(1);
        f.showForm();
        QApplication::setActiveWindow(f.form.get());
        f.prompter.takesFocus = f.form->JvSpinEditGraphPSize;
        f.prompter.clear();
        f.typeBound(true, text);
        QCOMPARE(f.form->range().Max, value);
        QCOMPARE(f.form->JvSpinEditMaxLimit->isVisible(), !taken);
        QCOMPARE(f.form->SpeedButtonMaxLimit->isChecked(), !taken);
        if (taken) {
            QVERIFY(f.prompter.shown().isEmpty());
            // Opened again, the edit shows the bound as it was typed.
            f.form->SpeedButtonMaxLimit->click();
            QCOMPARE(f.form->JvSpinEditMaxLimit->text().replace(u'.', u','),
                     QString(text).replace(u'.', u','));
            return;
        }
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("Граница диапазона должна быть числом")));
        QCOMPARE(f.form->JvSpinEditMaxLimit->text(), text);
        // Releasing "Max" does not take it either.
        f.form->SpeedButtonMaxLimit->click();
        QCOMPARE(f.form->range().Max, 0.0);
        QVERIFY(f.form->SpeedButtonMaxLimit->isChecked());
    }

    // The print dialog opens centred on the main window, wherever the graph window is.
    void printDialogCentredOnMainWindow() {
        Fixture f;
        QWidget main;
        main.setGeometry(40, 40, 500, 400);
        main.show();
        TFormGraphic form(*f.session, &main);
        f.fillByTime(2);
        form.show();
        form.move(600, 300);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TFormPrintDialog *dialog = form.FormPrintDialog;
        QPoint centre;
        dialog->runModal = [&] {
            dialog->show();
            centre = dialog->geometry().center();
            dialog->hide();
            return int(QDialog::Rejected);
        };
        dialog->hasPrinter = [] { return false; }; // the page would go to a PDF file
        form.BtnPrintGraph->click();
        QVERIFY2((centre - main.geometry().center()).manhattanLength() < 40,
                 qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    }

    // The line buttons show pictures; their words are the tooltip and the accessible name.
    void lineButtonsShowPictures() {
        Fixture f;
        for (QToolButton *b :
             {f.form->BtnColorDefault, f.form->BtnPrintGraph, f.form->BtnSaveGraph, f.form->BtnClearGraph}) {
            QVERIFY(!b->icon().pixmap(16, 16).isNull());
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QVERIFY(!b->toolTip().isEmpty());
            QCOMPARE(b->accessibleName(), b->toolTip());
        }
        QCOMPARE(f.form->BtnPrintGraph->toolTip(), QStringLiteral("Печатать График"));
    }

    void settingsWrittenAtCloseAndReadBack() {
        Fixture f;
        f.fillByTime(2);
        f.showForm();
        f.form->JvSpinEditGraphPSize->setValue(7);
        f.form->chooseColor = [](const QColor &) { return std::optional<QColor>(QColor(0x11, 0x22, 0x33)); };
        QTest::mouseClick(f.form->ShapeFon, Qt::LeftButton);
        f.form->chooseColor = [](const QColor &) { return std::optional<QColor>(QColor(0x44, 0x55, 0x66)); };
        QTest::mouseClick(f.form->ShapeGrid, Qt::LeftButton);
        f.form->close();

        IniFile ini(f.session->paths().IniFileName, f.session->formatSettings());
        QCOMPARE(ini.ReadInteger("Graphic ", "DotSize", 0), 7);
        QCOMPARE(ini.ReadInteger("Graphic ", "BackColor", 0), 0x332211);

        TFormGraphic again(*f.session);
        f.session->graphLines().AttachGraphLines();
        again.show();
        QCOMPARE(again.JvSpinEditGraphPSize->value(), 7);
        QCOMPARE(again.Chart1->plotBackground(), QColor(0x11, 0x22, 0x33));
        QCOMPARE(again.Chart1->xAxis->grid()->pen().color(), QColor(0x44, 0x55, 0x66));
        QCOMPARE(again.Chart1->yAxis->grid()->pen().color(), QColor(0x44, 0x55, 0x66));
        again.close();

        IniFile edited(f.session->paths().IniFileName, f.session->formatSettings());
        edited.DeleteKey("Graphic ", "DotSize");
        edited.save();
        TFormGraphic third(*f.session);
        third.show();
        QCOMPARE(third.JvSpinEditGraphPSize->value(), 2);
    }

    void statusReadout() {
        Fixture f;
        GraphLineLists &l = f.lines();
        l.FreeGraphLines();
        l.AddSensorPoint(l.LinesBySensor[l.FindOrAddGraphLine(l.LinesBySensor, "a")], 1, 5);
        l.AttachGraphLines();
        l.SetGraphMode(GraphMode::BySensor, "Коса 1");
        f.showForm();
        f.form->CBAutoZoom->setChecked(false);
        GraphChart *chart = f.form->Chart1;
        chart->yAxis->setRange(-10, 10);
        chart->xAxis->setRange(0, 10);
        chart->replot();
        const int x = int(chart->xAxis->coordToPixel(5));
        sendMouse(chart, QEvent::MouseMove, QPoint(x, int(chart->yAxis->coordToPixel(3))), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
        QCOMPARE(f.form->StatusPanel0->text(), QStringLiteral("Датчик 3"));
        QVERIFY(f.form->StatusPanel1->text().endsWith(QStringLiteral(" °С")));
        sendMouse(chart, QEvent::MouseMove, QPoint(x, int(chart->yAxis->coordToPixel(-3))), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
        QVERIFY(f.form->StatusPanel0->text().isEmpty());
        sendMouse(chart, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QVERIFY(f.form->StatusPanel0->text().isEmpty());
        QVERIFY(f.form->StatusPanel1->text().isEmpty());
    }

    void savesPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG");
        QTest::newRow("pdf") << "chart.pdf" << QByteArray("%PDF");
        QTest::newRow("svg") << "chart.svg" << QByteArray("<?xml");
        QTest::newRow("unknown format refused") << "chart.bmp" << QByteArray();
    }
    void savesPicture() {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        Fixture f;
        f.fillByTime(2);
        f.showForm();
        const QString path = f.dir.filePath(name);
        f.form->chooseSaveFile = [path] { return path; };
        f.form->BtnSaveGraph->click();
        QFile file(path);
        if (magic.isEmpty()) {
            QVERIFY(!file.exists());
            QVERIFY(f.prompter.lastText().contains(QStringLiteral("Неизвестный формат")));
            return;
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(magic.size()), magic);
    }

    void printsToPdf() {
        Fixture f;
        f.fillByTime(3);
        f.showForm();
        TFormPrintDialog *dialog = f.form->FormPrintDialog;
        int shown = 0;
        dialog->runModal = [&] {
            ++shown;
            return int(QDialog::Accepted);
        };
        // With no printer on the computer, the page goes into a PDF file the operator names.
        const QString pdf = f.dir.filePath("chart.pdf");
        dialog->hasPrinter = [] { return false; };
        dialog->choosePdfFile = [&](const QString &) { return pdf; };
        f.prompter.clear();
        f.form->BtnPrintGraph->click();
        QCOMPARE(shown, 1);
        QVERIFY(f.prompter.shown().isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(4) == "%PDF");
        // The orientation follows the chart's proportions at the first print and stays.
        const QSize chartSize = f.form->Chart1->size();
        const auto orientation = dialog->printer().pageLayout().orientation();
        QCOMPARE(orientation,
                 chartSize.width() > chartSize.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        f.form->Chart1->resize(chartSize.height() * 2, chartSize.width() / 2);
        f.form->BtnPrintGraph->click();
        QCOMPARE(dialog->printer().pageLayout().orientation(), orientation);
        const QRect placed = dialog->PlotImage->geometry();
        QVERIFY(dialog->PageRect.contains(placed));

        dialog->runModal = [] { return int(QDialog::Rejected); };
        f.form->Chart1->resize(10, 0);
        QVERIFY(!dialog->PrintChart(*f.form->Chart1));
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("не имеет размера")));
    }
};

QTEST_MAIN(TestFormGraphic)
#include "test_form_graphic.moc"
