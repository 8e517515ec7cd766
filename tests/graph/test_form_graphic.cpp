#include "ClickableControls.h"
#include "FormGraphic.h"
#include "FormPrintDialog.h"
#include "GraphChart.h"
#include "GraphLineList.h"
#include "app/ScriptedPrompter.h"
#include "app/Session.h"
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
#include <QtTest>

namespace {

// Computed on use: a namespace-scope constant would be worked out before the library's own
// constants are, on whichever day zero happened to be there.
double Day0() {
    return DateTimeToDays(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
}

struct Fixture {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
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
        QCOMPARE(f.form->Chart1->graphCount(), 1);
        QCOMPARE(f.form->Chart1->graph(0)->dataCount(), 6);
        // The profile runs along the chain: its points are (temperature, position).
        QCOMPARE(GraphChart::pointAt(f.form->Chart1->graph(0), 0).y(), 1.0);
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

    void altDragMovesBothLines() {
        Fixture f;
        GraphChart *chart = f.showRangeLinesOver(0, 10);
        const double min0 = f.form->range().Min;
        const QPoint from = f.pixelAtValue(5), to = f.pixelAtValue(7.5);
        sendMouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
        QVERIFY(!chart->mouseZoomEnabled());
        sendMouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        // Releasing without Alt leaves the drag open and the mouse zoom off.
        sendMouse(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QVERIFY(!chart->mouseZoomEnabled());
        sendMouse(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
        QVERIFY(chart->mouseZoomEnabled());
        QVERIFY(std::abs(f.form->range().Min - min0 - 2.5) < 0.05);
        QCOMPARE(f.form->range().Max - f.form->range().Min, 0.0);
    }

    void altPressWithoutRangeBoxStartsNothing() {
        Fixture f;
        f.fillByTime(1);
        f.showForm();
        sendMouse(f.form->Chart1, QEvent::MouseButtonPress, f.form->Chart1->plotRect().center(),
                  Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
        QVERIFY(f.form->Chart1->mouseZoomEnabled());
        QVERIFY(!f.form->RangeDragActive);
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
