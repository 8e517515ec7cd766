/*
 * Runs the graph window: a chart beside a panel of line rows, navigation buttons, range-bound
 * controls and colour swatches, with a status bar reading out the value under the mouse. The
 * session's line lists feed it through signals. Lines that arrive while the window is hidden are
 * held until it is shown, and then drawn once. Every view change follows one pattern: the chart's
 * axis ranges are copied into m_nav, a GraphNavigator step runs, and the result is pushed back to
 * the chart. Settings are read from the ini file each time the window is shown and written each
 * time it closes. The graph mode is never stored; mode() reads it back from the x axis title.
 */
#include "FormGraphic.h"

#include "ActionIcons.h"
#include "BoundEdit.h"
#include "ChartPicture.h"
#include "ClickableControls.h"
#include "ContextHelp.h"
#include "FormPrintDialog.h"
#include "GraphChart.h"
#include "GraphLineList.h"
#include "app/Session.h"
#include "graph/AxisText.h"
#include "graph/GraphLines.h"
#include "graph/GraphSettings.h"
#include "util/DateTimeText.h"
#include "util/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// DefaultCaption also marks a window without lines: the auto-zoom timer leaves the view alone
// while the title equals it.
const QString DefaultCaption = QStringLiteral("Default");
// mode() tells the graph mode by comparing the x axis title with these two texts, so they must
// differ, and the x title must be set only through SetGraphMode and clearLines.
const QString TimeAxisTitle = QStringLiteral("Время");
const QString TemperatureAxisTitle = QStringLiteral("Температура, °С");
// CrLf is appended to y titles. shownTitle keeps only the first line for the chart, while
// UnitSuffix passes the full text to UnitSuffixOf.
const QString CrLf = QStringLiteral("\r\n");
// The right panel's width, widened only as far as its texts need in a larger UI font.
constexpr int PanelWidth = 155;
// The starting height of the line list above the controls in the vertical splitter.
constexpr int LineListHeight = 144;
// The upper limit of the point-size spin box and of a point size read from the settings.
constexpr int MaxPointSize = 15;
// The finest label step of the sensor axis.
constexpr double SensorAxisMinStep = 1;

// Colours pass between Qt and the settings as 0xRRGGBB numbers. toRgb drops the alpha byte, so
// fromRgb(toRgb(c)) gives c as an opaque colour.
QColor fromRgb(quint32 rgb) {
    return QColor::fromRgb(QRgb(rgb));
}
quint32 toRgb(const QColor &c) {
    return quint32(c.rgb() & 0xFFFFFF);
}

// With thousands of lines a replot costs as much as the whole picture, and every setting applied
// replots. So the lines' layer is left out of the replots while the window is hidden and while it
// prepares to show, and the lines are drawn once, when that ends.
void drawLines(QCustomPlot *chart, bool drawn) {
    // A chart without a layer named "main" is left unchanged.
    if (QCPLayer *lines = chart->layer(QStringLiteral("main")))
        lines->setVisible(drawn);
}

// A scoped guard that hides the lines' layer on construction, and on destruction shows it again
// and replots once. Every replot in between, as in PrepareToShow, skips the points. Copying is
// deleted so that a single guard gives a single final drawing.
class LinesDrawnOnceAtEnd {
public:
    explicit LinesDrawnOnceAtEnd(QCustomPlot *chart) : m_chart(chart) { drawLines(m_chart, false); }
    ~LinesDrawnOnceAtEnd() {
        drawLines(m_chart, true);
        m_chart->replot();
    }
    LinesDrawnOnceAtEnd(const LinesDrawnOnceAtEnd &) = delete;
    LinesDrawnOnceAtEnd &operator=(const LinesDrawnOnceAtEnd &) = delete;

private:
    QCustomPlot *m_chart;
};

// Only an inactive timer is started, so a running one keeps its interval instead of restarting it.
void enableTimer(QTimer *timer, bool enabled) {
    if (!enabled)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

// The current local time in the day count that the time axis uses, since its labels convert values
// with DaysToDateTime.
double nowDays() {
    return DateTimeToDays(QDateTime::currentDateTime());
}

// Axis titles carry a line break to keep distance from the labels; the chart shows the text.
QString shownTitle(const QString &title) {
    return FirstLine(title);
}

} // namespace

// Builds the chart beside the control panel in a horizontal splitter, with a two-panel status bar
// below, and starts both timers. FormCreate then sets up the chart. Finally the session's line
// lists are connected, so new lines, a reset and mode changes all reach this window.
TFormGraphic::TFormGraphic(Session &session, QWidget *parent)
    : QWidget(parent, Qt::Window), m_session(session), m_backColor(ButtonFaceTColor) {
    setWindowTitle(DefaultCaption);
    InstallContextHelp(this, 4);
    resize(700, 583);

    // An invalid colour, which is what the dialog returns when cancelled, becomes nullopt. Dialogs
    // are reached only through these two members.
    chooseColor = [this](const QColor &initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    // The regular expression takes the first "*.ext" in the chosen filter. For example, a filter
    // "PNG (*.png)" and the name "chart" give "chart.png". A name that already has an extension,
    // or a filter without "*.ext", is returned as typed, and a cancelled dialog returns an empty
    // name.
    chooseSaveFile = [this] {
        QString filter;
        QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить график"), QString(),
                                                    ChartPictureFilter(), &filter);
        // A name typed without an extension takes the one of the chosen format.
        const QRegularExpressionMatch ext = QRegularExpression(QStringLiteral("\\*(\\.\\w+)")).match(filter);
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && ext.hasMatch())
            name += ext.captured(1);
        return name;
    };

    Chart1 = new GraphChart(this);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(Chart1);
    QWidget *panel = createControlPanel();
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 1);
    // The panel is at least PanelWidth wide, wider if its minimum size hint needs it, and the
    // chart gets the rest of the 700-pixel window: a 180-px panel leaves 520.
    const int panelWidth = std::max(PanelWidth, panel->minimumSizeHint().width());
    panel->setMinimumWidth(panelWidth);
    splitter->setSizes({700 - panelWidth, panelWidth});

    StatusBarGraphic = new QStatusBar(this);
    StatusBarGraphic->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBarGraphic);
    StatusPanel0->setFixedWidth(120);
    StatusPanel1 = new QLabel(StatusBarGraphic);
    StatusPanel1->setFixedWidth(200);
    StatusBarGraphic->addWidget(StatusPanel0);
    StatusBarGraphic->addWidget(StatusPanel1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusBarGraphic);

    TimerAutoZoom = new QTimer(this);
    TimerAutoZoom->setInterval(AutoZoomIntervalMs);
    TimerGraphAutoDrag = new QTimer(this);
    TimerGraphAutoDrag->setInterval(TrackingIntervalMs);
    connect(TimerAutoZoom, &QTimer::timeout, this, &TFormGraphic::TimerAutoZoomTimer);
    connect(TimerGraphAutoDrag, &QTimer::timeout, this, &TFormGraphic::TimerGraphAutoDragTimer);
    // Both timers run from the start; PrepareToShow later stops each one whose check box is
    // cleared.
    TimerAutoZoom->start();
    TimerGraphAutoDrag->start();

    // The print dialog belongs to the main window and opens centred on it.
    FormPrintDialog = new TFormPrintDialog(session.prompter(), parent ? parent : this);
    FormCreate();

    GraphLineLists &lines = session.graphLines();
    connect(&lines, &GraphLineLists::linesAttached, this, &TFormGraphic::takeLines);
    connect(&lines, &GraphLineLists::linesReset, this, &TFormGraphic::clearLines);
    connect(&lines, &GraphLineLists::modeChanged, this, &TFormGraphic::SetGraphMode);
    connect(Chart1, &QCustomPlot::mousePress, this, &TFormGraphic::Chart1MouseDown);
    connect(Chart1, &QCustomPlot::mouseMove, this, &TFormGraphic::Chart1MouseMove);
    connect(Chart1, &QCustomPlot::mouseRelease, this, &TFormGraphic::Chart1MouseUp);
    // The chart takes the wheel itself; it zooms as over the rest of the window.
    connect(Chart1, &QCustomPlot::mouseWheel, this,
            [this](QWheelEvent *e) { FormMouseWheel(e->angleDelta().y()); });
    connect(Chart1, &GraphChart::zoomed, this, [this] {
        AdjustXScaleIndex();
        AdjustYScaleIndex();
    });
    connect(Chart1, &GraphChart::undoZoomed, this, [this] {
        // Undoing the zoom shows the whole data again, then the steps are re-fitted to it.
        if (const std::optional<DataBounds> bounds = Chart1->visibleBounds()) {
            Chart1->xAxis->setRange(bounds->x.min, bounds->x.max);
            Chart1->yAxis->setRange(bounds->y.min, bounds->y.max);
        }
        AdjustXScaleIndex();
        AdjustYScaleIndex();
    });
}

TFormGraphic::~TFormGraphic() = default;

// The common form of the panel buttons: the text is shown, the hint is the tooltip, and the button
// is at least 26 px wide.
QToolButton *TFormGraphic::toolButton(const QString &text, const QString &hint) {
    auto *button = new QToolButton(this);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(false);
    button->setMinimumWidth(26);
    return button;
}

QToolButton *TFormGraphic::iconButton(const QIcon &icon, const QString &hint) {
    // The hint is the button's only words: its tooltip and the name a screen reader speaks.
    QToolButton *button = toolButton(hint, hint);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAccessibleName(hint);
    return button;
}

// The line list sits above all other controls in a vertical splitter the user can drag; the
// controls part takes any extra height.
QWidget *TFormGraphic::createControlPanel() {
    auto *panel = new QSplitter(Qt::Vertical, this);

    LineList = new GraphLineView(panel);
    LineList->setMinimumHeight(40);
    LineModel = new GraphLineListModel(Chart1, this);
    LineList->setModel(LineModel);
    // Toggling a line's check box only refreshes "Все линии". Releasing a colour swatch in the
    // list opens the colour dialog for that line.
    connect(LineModel, &GraphLineListModel::lineToggled, this, &TFormGraphic::CheckBoxArrClick);
    connect(LineList->lineDelegate(), &GraphLineDelegate::swatchReleased, this,
            &TFormGraphic::ShapeArrMouseUp);

    auto *controls = new QWidget(panel);
    auto *layout = new QVBoxLayout(controls);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);

    cbLineAll = new QCheckBox(QStringLiteral("Все линии"), controls);
    cbLineAll->setToolTip(QStringLiteral("Показать/скрыть все линии"));
    cbLineAll->setChecked(true);
    connect(cbLineAll, &QCheckBox::toggled, this, &TFormGraphic::cbLineAllClick);
    layout->addWidget(cbLineAll);

    auto *lineButtons = new QHBoxLayout;
    lineButtons->setSpacing(2);
    BtnColorDefault = iconButton(ThemeIcon("preferences-desktop-color", BundledIcon("line-colors.svg")),
                                 QStringLiteral("Цвета линий по-умолчанию"));
    BtnPrintGraph =
        iconButton(ThemeIcon("document-print", BundledIcon("print.svg")), QStringLiteral("Печатать График"));
    BtnSaveGraph =
        iconButton(ThemeIcon("document-save-as", style()->standardIcon(QStyle::SP_DialogSaveButton)),
                   QStringLiteral("Сохранить график"));
    BtnClearGraph = iconButton(ThemeIcon("edit-clear", style()->standardIcon(QStyle::SP_DialogDiscardButton)),
                               QStringLiteral("Очистить график"));
    for (QToolButton *b : {BtnColorDefault, BtnPrintGraph, BtnSaveGraph, BtnClearGraph})
        lineButtons->addWidget(b);
    lineButtons->addStretch(1);
    layout->addLayout(lineButtons);
    connect(BtnColorDefault, &QToolButton::clicked, this, [this] {
        if (m_session.prompter().ask(QStringLiteral("ОРВЕКС2: график"),
                                     QStringLiteral("Установить цвета линий графика по умолчанию?"),
                                     Prompter::Icon::Question, Prompter::Yes | Prompter::No) == Prompter::Yes)
            SetDefaultLineColors();
    });
    connect(BtnClearGraph, &QToolButton::clicked, this, [this] {
        if (m_session.prompter().confirm(QStringLiteral("Убрать все накопленные данные с графика?")))
            ClearGraph();
    });
    connect(BtnPrintGraph, &QToolButton::clicked, this, &TFormGraphic::BtnPrintGraphClick);
    BtnPrintGraph->setShortcut(QKeySequence::Print); // Ctrl+P, as in every program that prints
    connect(BtnSaveGraph, &QToolButton::clicked, this, &TFormGraphic::BtnSaveGraphClick);

    layout->addWidget(createNavigationControls());
    layout->addWidget(createRangeBox());
    layout->addWidget(createAppearanceControls());

    auto *help = new QLabel(QStringLiteral("Правая кнопка мыши -\nдвигать график.\nЛевая кнопка мыши -\n"
                                           "увеличить фрагмент/\nотменить увеличение."),
                            controls);
    help->setStyleSheet(QStringLiteral("color: grey"));
    layout->addWidget(help);
    layout->addStretch(1);

    panel->addWidget(LineList);
    panel->addWidget(controls);
    panel->setSizes({LineListHeight, 400});
    panel->setStretchFactor(1, 1);
    return panel;
}

// Lays out a 3×3 pad with the pans on the cross around "Всё" and the zooms in the corners. Each
// button runs one GraphNavigator step through navigate, which reads the chart's current ranges
// first.
QWidget *TFormGraphic::createNavigationControls() {
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    btnShowAll = toolButton(QStringLiteral("Всё"), QStringLiteral("Показать всё"));
    btnZoomInX = toolButton(QStringLiteral("X+"), QStringLiteral("Увеличить масштаб по X"));
    btnZoomOutX = toolButton(QStringLiteral("X−"), QStringLiteral("Уменьшить масштаб по X"));
    btnZoomInY = toolButton(QStringLiteral("Y+"), QStringLiteral("Увеличить масштаб по Y"));
    btnZoomOutY = toolButton(QStringLiteral("Y−"), QStringLiteral("Уменьшить масштаб по Y"));
    LeftButton = toolButton(QStringLiteral("◄"), QStringLiteral("Сдвинуть влево на 1/10"));
    RightButton = toolButton(QStringLiteral("►"), QStringLiteral("Сдвинуть вправо на 1/10"));
    UpButton = toolButton(QStringLiteral("▲"), QStringLiteral("Сдвинуть вверх на 1/10"));
    DownButton = toolButton(QStringLiteral("▼"), QStringLiteral("Сдвинуть вниз на 1/10"));
    grid->addWidget(btnZoomInX, 0, 0);
    grid->addWidget(UpButton, 0, 1);
    grid->addWidget(btnZoomInY, 0, 2);
    grid->addWidget(LeftButton, 1, 0);
    grid->addWidget(btnShowAll, 1, 1);
    grid->addWidget(RightButton, 1, 2);
    grid->addWidget(btnZoomOutX, 2, 0);
    grid->addWidget(DownButton, 2, 1);
    grid->addWidget(btnZoomOutY, 2, 2);

    connect(btnShowAll, &QToolButton::clicked, this, &TFormGraphic::ViewAll);
    connect(btnZoomInX, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::ZoomInX); });
    connect(btnZoomOutX, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::ZoomOutX); });
    connect(btnZoomInY, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::ZoomInY); });
    connect(btnZoomOutY, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::ZoomOutY); });
    connect(LeftButton, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::PanLeft); });
    connect(RightButton, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::PanRight); });
    connect(UpButton, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::PanUp); });
    connect(DownButton, &QToolButton::clicked, this, [this] { navigate(&GraphNavigator::PanDown); });

    CBAutoZoom = new QCheckBox(QStringLiteral("АвтоЗум"), box);
    CBAutoZoom->setToolTip(QStringLiteral("Показывать весь график"));
    CBAutoZoom->setChecked(true);
    connect(CBAutoZoom, &QCheckBox::toggled, this, &TFormGraphic::CBAutoZoomClick);
    cbAutoDrag = new QCheckBox(QStringLiteral("Слежение"), box);
    cbAutoDrag->setToolTip(QStringLiteral("Слежение за указанной кривой графика"));
    cbAutoDrag->setChecked(true);
    connect(cbAutoDrag, &QCheckBox::toggled, this, &TFormGraphic::cbAutoDragClick);
    JvSpinEditAutoDrag = new QSpinBox(box);
    JvSpinEditAutoDrag->setToolTip(QStringLiteral("Номер линии слежения"));
    // The range starts at 0..1; rebuildLineRows resets it to 1..line count whenever the lines
    // change.
    JvSpinEditAutoDrag->setRange(0, 1);
    JvSpinEditAutoDrag->setValue(1);
    connect(JvSpinEditAutoDrag, &QSpinBox::valueChanged, this, &TFormGraphic::JvSpinEditAutoDragChange);
    grid->addWidget(CBAutoZoom, 3, 0, 1, 3);
    grid->addWidget(cbAutoDrag, 4, 0, 1, 2);
    grid->addWidget(JvSpinEditAutoDrag, 4, 2);
    return box;
}

// Builds two identical rows, one for each bound. Each row has a colour swatch, a checkable Max/Min
// button, a label showing the bound, and, in the label's grid cell, a hidden edit that the button
// opens for typing.
QWidget *TFormGraphic::createRangeBox() {
    JvGroupBoxLimitLines = new QGroupBox(QStringLiteral("Определить диапазон"), this);
    JvGroupBoxLimitLines->setToolTip(QStringLiteral(
        "Задать и показать на графике линии верхней и нижней границы визуально контролируемого "
        "диапазона значений по оси Y"));
    JvGroupBoxLimitLines->setCheckable(true);
    JvGroupBoxLimitLines->setChecked(false);
    connect(JvGroupBoxLimitLines, &QGroupBox::toggled, this, &TFormGraphic::repaintRangeLines);
    auto *grid = new QGridLayout(JvGroupBoxLimitLines);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);

    auto boundRow = [&](int row, bool upper) {
        auto *swatch = new ColorSwatch(13, JvGroupBoxLimitLines);
        swatch->setToolTip(upper ? QStringLiteral("Задать цвет линии верхней границы")
                                 : QStringLiteral("Задать цвет линии нижней границы"));
        auto *button = new QToolButton(JvGroupBoxLimitLines);
        button->setText(upper ? QStringLiteral("Max") : QStringLiteral("Min"));
        button->setToolTip(upper ? QStringLiteral("Задать верхнюю границу диапазона")
                                 : QStringLiteral("Задать нижнюю границу диапазона"));
        button->setCheckable(true);
        auto *label = new ClickableLabel(JvGroupBoxLimitLines);
        auto *edit = new BoundEdit(m_session.formatSettings().decimalSeparator, JvGroupBoxLimitLines);
        edit->hide();
        // The window filters the edit's keys, so Enter takes the typed bound while that bound's
        // button is down.
        edit->installEventFilter(this);
        grid->addWidget(swatch, row, 0);
        grid->addWidget(button, row, 1);
        grid->addWidget(label, row, 2);
        grid->addWidget(edit, row, 2);
        connect(button, &QToolButton::clicked, this,
                [this, upper](bool down) { SpeedButtonLimitClick(upper, down); });
        // Clicking the label opens its edit only while range lines are on and that edit is not
        // already open.
        connect(label, &ClickableLabel::clicked, this, [this, upper] {
            QToolButton *own = upper ? SpeedButtonMaxLimit : SpeedButtonMinLimit;
            if (JvGroupBoxLimitLines->isChecked() && !own->isChecked())
                openBound(upper);
        });
        connect(swatch, &ColorSwatch::released, this, [this, swatch, upper] {
            pickSwatchColor(swatch, [this, upper](const QColor &c) {
                (upper ? RangeMaxColor : RangeMinColor) = c;
                repaintRangeLines();
            });
        });
        (upper ? ShapeMaxLimitColor : ShapeMinLimitColor) = swatch;
        (upper ? SpeedButtonMaxLimit : SpeedButtonMinLimit) = button;
        (upper ? LabelMaxLimit : LabelMinLimit) = label;
        (upper ? JvSpinEditMaxLimit : JvSpinEditMinLimit) = edit;
    };
    boundRow(0, true);
    boundRow(1, false);
    grid->setColumnStretch(2, 1);
    return JvGroupBoxLimitLines;
}

QWidget *TFormGraphic::createAppearanceControls() {
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    ShapeFon = new ColorSwatch(13, box);
    ShapeFon->setToolTip(QStringLiteral("Задать цвет фона графика"));
    ShapeGrid = new ColorSwatch(13, box);
    ShapeGrid->setToolTip(QStringLiteral("Задать цвет масштабной сетки графика"));
    grid->addWidget(ShapeFon, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Фон"), box), 0, 1);
    grid->addWidget(ShapeGrid, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Сетка"), box), 0, 3);
    connect(ShapeFon, &ColorSwatch::released, this, [this] {
        pickSwatchColor(ShapeFon, [this](const QColor &c) {
            m_backColor = RgbToTColor(toRgb(c));
            Chart1->setPlotBackground(c);
            Chart1->replot();
        });
    });
    connect(ShapeGrid, &ColorSwatch::released, this, [this] {
        pickSwatchColor(ShapeGrid, [this](const QColor &c) {
            Chart1->setGridColor(c);
            Chart1->replot();
        });
    });

    CheckBoxPoints = new QCheckBox(QStringLiteral("Точки"), box);
    CheckBoxPoints->setToolTip(QStringLiteral("Отображать точки кривых графика "));
    CheckBoxPoints->setChecked(true);
    JvSpinEditGraphPSize = new QSpinBox(box);
    JvSpinEditGraphPSize->setToolTip(QStringLiteral("Размер точки"));
    JvSpinEditGraphPSize->setRange(1, MaxPointSize);
    JvSpinEditGraphPSize->setValue(2);
    connect(CheckBoxPoints, &QCheckBox::toggled, this, &TFormGraphic::applyPointStyles);
    connect(JvSpinEditGraphPSize, &QSpinBox::valueChanged, this, &TFormGraphic::applyPointStyles);
    grid->addWidget(CheckBoxPoints, 1, 0, 1, 2);
    grid->addWidget(JvSpinEditGraphPSize, 1, 2, 1, 2);
    grid->setColumnStretch(4, 1);
    return box;
}

// Sets the chart's fixed look and its tick labelling. The label lambdas capture a copy of the
// format settings taken here, so later changes to the session's settings do not reach the axis
// labels.
void TFormGraphic::FormCreate() {
    Chart1->legend->setVisible(false);
    Chart1->setBackground(palette().color(QPalette::Window));
    Chart1->setPlotBackground(fromRgb(TColorToRgb(m_backColor, toRgb(palette().color(QPalette::Button)))));
    Chart1->setGridColor(fromRgb(0x808080));
    const FormatSettings fs = m_session.formatSettings();
    // The x labels are chosen when the chart is drawn. In time mode, the date-time pattern is
    // picked by the navigator's current x scale step; otherwise the plain number format is used.
    Chart1->xTicker().label = [this, fs](double v) {
        if (mode() == GraphMode::ByTime) {
            // Date and time go on two lines so that neighbouring labels do not run together.
            return FormatDateTimePattern(QString::fromLatin1(XLabelPattern(XScaleSteps[m_nav.XScaleIndex])),
                                         DaysToDateTime(v), fs)
                .replace(u' ', u'\n');
        }
        return FormatAxisValue(v, fs);
    };
    Chart1->yTicker().label = [fs](double v) { return FormatAxisValue(v, fs); };
    syncToChart();
}

// ---- lines and mode ----

std::optional<GraphMode> TFormGraphic::mode() const {
    // The x axis title "Время" means time mode and the temperature title means sensor mode. An
    // empty or any other title, as at start-up or after clearLines, means no mode.
    const QString title = Chart1->xAxis->label();
    if (title == TimeAxisTitle)
        return GraphMode::ByTime;
    if (title == TemperatureAxisTitle)
        return GraphMode::BySensor;
    return std::nullopt;
}

// Without a mode the suffix is empty, so the readouts and bound labels show bare numbers.
QString TFormGraphic::UnitSuffix() const {
    const std::optional<GraphMode> m = mode();
    if (!m)
        return QString();
    // The time mode's left title keeps its line break in the suffix; labels show the first line.
    return *m == GraphMode::ByTime ? UnitSuffixOf(TemperatureAxisTitle + CrLf)
                                   : UnitSuffixOf(TemperatureAxisTitle);
}

// Reached through the line lists' modeChanged signal. The titles are set first because fitYFloor
// and syncToChart read the mode back from the x title.
void TFormGraphic::SetGraphMode(GraphMode graphMode, const QString &caption) {
    setWindowTitle(caption);
    const bool byTime = graphMode == GraphMode::ByTime;
    Chart1->yAxis->setLabel(
        shownTitle(byTime ? TemperatureAxisTitle + CrLf : QStringLiteral("Датчик, №") + CrLf));
    Chart1->xAxis->setLabel(byTime ? TimeAxisTitle : TemperatureAxisTitle);
    fitYFloor();
    syncToChart();
}

// For example, in sensor mode visible data down to -3 gives a floor of -3, while data starting at
// 2 gives 0. In time mode, or with no mode, the floor is removed (nullopt).
void TFormGraphic::fitYFloor() {
    // Sensor numbers and distances are not negative: the sensor axis starts at 0 at the lowest,
    // unless a line itself lies below.
    std::optional<double> floor;
    if (mode() == GraphMode::BySensor) {
        const std::optional<DataBounds> bounds = Chart1->visibleBounds();
        floor = std::min(0.0, bounds ? bounds->y.min : 0.0);
    }
    Chart1->setYFloor(floor);
}

// Reached through linesAttached. A shown window loads the lines at once and then either fits all
// data or fits and follows the first point.
void TFormGraphic::takeLines() {
    if (!isVisible()) {
        // Hidden, the window holds no points: the lines are built and taken when it is shown.
        drawLines(Chart1, false); // drawn when the window is shown
        Chart1->setLines({});
        m_linesPending = true;
        // The rows of the old lines would point at series that are gone.
        rebuildLineRows();
        return;
    }
    const std::optional<FirstPointFollow> follow = loadLines();
    if (!follow) {
        // Profiles by sensor follow no first point; the range of the lines shown before (dates,
        // when the view was just switched) says nothing about them, so all of them are shown.
        ViewAll();
        return;
    }
    m_nav.ViewAll(follow->bounds, nowDays());
    m_nav.x = FollowFirstX(m_nav.x, follow->time);
    m_nav.y = FollowFirstY(m_nav.y, follow->value);
    syncToChart();
}

// The order matters: points are built before the follow point is read, and both happen before
// TakeLines hands the points to the chart. The rows, the point styles and the y floor are then
// redone for the new series.
std::optional<FirstPointFollow> TFormGraphic::loadLines() {
    GraphLineLists &lines = m_session.graphLines();
    lines.BuildPoints();
    const std::optional<FirstPointFollow> follow = lines.firstPointFollow();
    // The chart keeps the only copy of the points.
    Chart1->setLines(lines.TakeLines());
    m_linesPending = false;
    rebuildLineRows();
    applyPointStyles();
    fitYFloor();
    return follow;
}

// Reached through linesReset. close() goes through closeEvent, which writes the settings, before
// the lines, the titles and the y floor are cleared.
void TFormGraphic::clearLines() {
    // Nothing is left to show: the window closes (keeping its settings) and starts over as at
    // start-up, without lines, mode or caption.
    close();
    Chart1->setLines({});
    m_linesPending = false;
    setWindowTitle(DefaultCaption);
    Chart1->xAxis->setLabel(QString());
    Chart1->yAxis->setLabel(QString());
    Chart1->setYFloor(std::nullopt);
    rebuildLineRows();
    repaintRangeLines();
    Chart1->replot();
}

// The spin box's signals are blocked while its range changes, so the value clamped into range does
// not act as a new tracked line. An empty chart still gets the range 1..1.
void TFormGraphic::rebuildLineRows() {
    LineModel->reload();
    {
        const QSignalBlocker block(JvSpinEditAutoDrag);
        JvSpinEditAutoDrag->setRange(1, std::max(1, Chart1->graphCount()));
    }
    syncLineControls();
}

void TFormGraphic::syncLineControls() {
    // A tracked line that is gone falls back to the first one; the spin box shows it.
    setTrackedLine(TrackedLine);
    // Showing whether every line is visible must not itself hide or show lines.
    const QSignalBlocker block(cbLineAll);
    cbLineAll->setChecked(LineModel->allVisible());
}

void TFormGraphic::setTrackedLine(int line) {
    if (line < 1 || line > Chart1->graphCount())
        line = 1;
    {
        const QSignalBlocker block(JvSpinEditAutoDrag);
        JvSpinEditAutoDrag->setValue(line);
    }
    const int old = TrackedLine;
    TrackedLine = line;
    // An index without a series, such as -1 when nothing was tracked before, is ignored by
    // applyPointStyle.
    applyPointStyle(old - 1);
    applyPointStyle(TrackedLine - 1);
}

// BulkToggle is set while cbLineAllClick changes every row, so the per-row signals it causes are
// ignored until it ends.
void TFormGraphic::CheckBoxArrClick() {
    if (BulkToggle)
        return;
    // "Все линии" shows whether every line is visible without itself acting.
    const QSignalBlocker block(cbLineAll);
    cbLineAll->setChecked(LineModel->allVisible());
}

void TFormGraphic::cbLineAllClick() {
    BulkToggle = true;
    LineModel->setAllVisible(cbLineAll->isChecked());
    BulkToggle = false;
}

void TFormGraphic::setLineColor(int index, const QColor &color) {
    if (!Chart1->series(index))
        return;
    LineModel->setLineColor(index, color);
    Chart1->replot();
}

// Reached from the list delegate's swatch release. The colour dialog opens on the line's current
// colour, and cancelling it changes nothing.
void TFormGraphic::ShapeArrMouseUp(int index) {
    if (!Chart1->series(index))
        return; // a row of lines that were replaced
    if (const std::optional<QColor> chosen = chooseColor(LineModel->lineColor(index)))
        setLineColor(index, *chosen);
}

void TFormGraphic::SetDefaultLineColors() {
    for (int i = 0; i < Chart1->graphCount(); ++i)
        LineModel->setLineColor(i, fromRgb(DefaultLineColor(i)));
    Chart1->replot();
}

// Empties each series' points but keeps the series themselves, their rows and their colours.
void TFormGraphic::ClearGraph() {
    for (int i = 0; i < Chart1->graphCount(); ++i)
        Chart1->graph(i)->data()->clear();
    Chart1->replot();
}

void TFormGraphic::applyPointStyle(int index) {
    QCPGraph *g = Chart1->series(index);
    if (!g)
        return;
    // No points are drawn when "Точки" is off. Otherwise the tracked line (1-based) gets squares
    // and every other line circles, all at the spin box's size.
    const auto shape = !CheckBoxPoints->isChecked() ? QCPScatterStyle::ssNone
                       : index + 1 == TrackedLine   ? QCPScatterStyle::ssSquare
                                                    : QCPScatterStyle::ssCircle;
    g->setScatterStyle(QCPScatterStyle(shape, JvSpinEditGraphPSize->value()));
}

void TFormGraphic::applyPointStyles() {
    for (int i = 0; i < Chart1->graphCount(); ++i)
        applyPointStyle(i);
    Chart1->replot();
}

void TFormGraphic::JvSpinEditAutoDragChange() {
    setTrackedLine(JvSpinEditAutoDrag->value());
    Chart1->replot();
}

// ---- show and close ----

void TFormGraphic::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only shows the program itself caused prepare the window again; shows the window system
    // sends, such as a restore from minimized, do not. A wait cursor still set when the window
    // appears is removed.
    if (!event->spontaneous())
        PrepareToShow();
    if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
        QApplication::restoreOverrideCursor();
}

// The order matters. Settings are read before the view is fitted, so the stored x scale index is
// in place. The chart's ranges are copied into the navigator before the stored y range is applied.
// The range lines are repainted last, once mode and bounds are known. The guard keeps all of this
// to a single drawing of the lines.
void TFormGraphic::PrepareToShow() {
    const LinesDrawnOnceAtEnd drawOnce(Chart1);
    if (m_linesPending)
        loadLines();
    rebuildLineRows();
    {
        const QSignalBlocker block(JvGroupBoxLimitLines);
        JvGroupBoxLimitLines->setChecked(false);
    }
    LabelMaxLimit->clear();
    LabelMinLimit->clear();
    const GraphSettings stored = readSettings();
    const QCPGraph *first = Chart1->series(0);
    // When the first line has no points, the x axis is placed around the current time; otherwise
    // all data is shown.
    if (!first || first->dataCount() == 0) {
        m_nav.SetXAxisParameter(nowDays());
        syncToChart();
    } else {
        ViewAll();
    }
    syncFromChart();
    m_nav.ApplyStoredYRange(stored.yAxisMin, stored.yAxisMax);
    syncToChart();
    syncLineControls(); // "Все линии" and the tracked line as the settings left them
    ShapeMaxLimitColor->setColor(RangeMaxColor);
    ShapeMinLimitColor->setColor(RangeMinColor);
    ShapeFon->setColor(Chart1->plotBackground());
    ShapeGrid->setColor(Chart1->gridColor());
    applyBoundLabels();
    applyPointStyles();
    enableTimer(TimerGraphAutoDrag, cbAutoDrag->isChecked());
    m_nav.YTrackingStarted = false;
    enableTimer(TimerAutoZoom, CBAutoZoom->isChecked());
    // A stored width or height of zero or less keeps the current size; the stored position is
    // applied as read.
    if (stored.WindowHeight > 0 && stored.WindowWidth > 0)
        resize(stored.WindowWidth, stored.WindowHeight);
    move(stored.WindowXPos, stored.WindowYPos);
    repaintRangeLines();
}

QString TFormGraphic::settingsFile() const {
    return m_session.paths().IniFileName;
}

GraphSettings TFormGraphic::readSettings() {
    IniFile ini(settingsFile(), m_session.formatSettings());
    GraphSettings s;
    s.WindowHeight = height();
    s.WindowWidth = width();
    s.WindowXPos = x();
    s.WindowYPos = y();
    s.Read(ini);
    CBAutoZoom->setChecked(s.Autozoom);
    m_backColor = s.BackColor;
    Chart1->setPlotBackground(fromRgb(TColorToRgb(s.BackColor, toRgb(palette().color(QPalette::Button)))));
    Chart1->setGridColor(fromRgb(TColorToRgb(s.GridColor, 0x808080)));
    cbAutoDrag->setChecked(s.Tracking);
    // The tracked line is taken as stored; syncLineControls later pulls it into the range of
    // existing lines.
    TrackedLine = s.TrackingLine;
    CheckBoxPoints->setChecked(s.Dots);
    JvSpinEditGraphPSize->setValue(std::clamp(s.DotSize, 1, MaxPointSize));
    JvGroupBoxLimitLines->setChecked(s.SetRange);
    m_range.Min = s.RangeMin;
    m_range.Max = s.RangeMax;
    RangeMinColor = fromRgb(TColorToRgb(s.RangeMinColor, 0));
    RangeMaxColor = fromRgb(TColorToRgb(s.RangeMaxColor, 0));
    // The scale index is clamped to 0..XFinestIndex, as the point size is clamped to
    // 1..MaxPointSize, so a stored value out of range cannot index past XScaleSteps.
    m_nav.XScaleIndex = std::clamp(s.xAxisScaleIndex, 0, XFinestIndex);
    return s;
}

void TFormGraphic::closeEvent(QCloseEvent *event) {
    FormClose();
    event->accept();
}

// Writes every panel setting, the current y range and the window's geometry. A failed write is
// shown to the operator, and the close still goes on.
void TFormGraphic::FormClose() {
    GraphSettings s;
    s.Autozoom = CBAutoZoom->isChecked();
    s.BackColor = m_backColor;
    s.GridColor = RgbToTColor(toRgb(Chart1->gridColor()));
    s.Tracking = cbAutoDrag->isChecked();
    s.TrackingLine = JvSpinEditAutoDrag->value();
    s.Dots = CheckBoxPoints->isChecked();
    s.DotSize = JvSpinEditGraphPSize->value();
    s.SetRange = JvGroupBoxLimitLines->isChecked();
    s.RangeMin = m_range.Min;
    s.RangeMax = m_range.Max;
    s.RangeMinColor = RgbToTColor(toRgb(RangeMinColor));
    s.RangeMaxColor = RgbToTColor(toRgb(RangeMaxColor));
    s.xAxisScaleIndex = m_nav.XScaleIndex;
    // The y range is saved as the chart shows it; PrepareToShow restores it through
    // ApplyStoredYRange.
    s.yAxisMin = Chart1->yAxis->range().lower;
    s.yAxisMax = Chart1->yAxis->range().upper;
    s.WindowHeight = height();
    s.WindowWidth = width();
    s.WindowXPos = x();
    s.WindowYPos = y();
    IniFile ini(settingsFile(), m_session.formatSettings());
    s.Write(ini);
    try {
        ini.save();
    } catch (const SettingsWriteError &error) {
        m_session.prompter().showError(error.text());
    }
}

// ---- navigation ----

void TFormGraphic::syncFromChart() {
    // The chart's axes hold the current view, since the chart's own mouse zoom and drag change
    // them directly. This is why every navigator step starts by reading them back.
    m_nav.x = {Chart1->xAxis->range().lower, Chart1->xAxis->range().upper};
    m_nav.y = {Chart1->yAxis->range().lower, Chart1->yAxis->range().upper};
}

// Pushes the navigator's ranges and steps to the chart, enables each zoom button by whether the
// navigator allows that step, and replots.
void TFormGraphic::syncToChart() {
    Chart1->xAxis->setRange(m_nav.x.min, m_nav.x.max);
    Chart1->yAxis->setRange(m_nav.y.min, m_nav.y.max);
    Chart1->setXStep(m_nav.xStep());
    // Sensors are counted in whole numbers: the sensor axis never labels a step finer than 1.
    Chart1->setYStep(mode() == GraphMode::BySensor ? std::max(m_nav.yStep(), SensorAxisMinStep)
                                                   : m_nav.yStep());
    btnZoomInX->setEnabled(m_nav.zoomInX);
    btnZoomOutX->setEnabled(m_nav.zoomOutX);
    btnZoomInY->setEnabled(m_nav.zoomInY);
    btnZoomOutY->setEnabled(m_nav.zoomOutY);
    Chart1->replot();
}

// Every navigation command reads the chart into the navigator, changes the navigator, and writes
// the result back to the chart.
void TFormGraphic::navigate(const std::function<void(GraphNavigator &)> &operation) {
    syncFromChart();
    operation(m_nav);
    syncToChart();
}

void TFormGraphic::ViewAll() {
    navigate([this](GraphNavigator &nav) { nav.ViewAll(Chart1->visibleBounds(), nowDays()); });
}

void TFormGraphic::SetXAxisParameter() {
    navigate([](GraphNavigator &nav) { nav.SetXAxisParameter(nowDays()); });
}

void TFormGraphic::DefaultGraphicScale() {
    navigate([](GraphNavigator &nav) { nav.DefaultGraphicScale(nowDays()); });
}

void TFormGraphic::AdjustXScaleIndex() {
    navigate(&GraphNavigator::AdjustXScaleIndex);
}
void TFormGraphic::AdjustYScaleIndex() {
    navigate(&GraphNavigator::AdjustYScaleIndex);
}

void TFormGraphic::wheelEvent(QWheelEvent *event) {
    FormMouseWheel(event->angleDelta().y());
    event->accept();
}

// Wheel deltas are added up in m_wheel until they make whole notches; a partial delta yields 0 and
// does nothing. Each whole notch is one Wheel step in its direction, and all of them are applied
// within one navigate.
void TFormGraphic::FormMouseWheel(int delta) {
    const int notches = m_wheel.add(delta);
    if (notches == 0)
        return;
    navigate([notches](GraphNavigator &nav) {
        for (int i = 0; i < std::abs(notches); ++i)
            nav.Wheel(notches);
    });
}

void TFormGraphic::CBAutoZoomClick() {
    enableTimer(TimerAutoZoom, CBAutoZoom->isChecked());
    if (CBAutoZoom->isChecked())
        ViewAll();
}

void TFormGraphic::cbAutoDragClick() {
    enableTimer(TimerGraphAutoDrag, cbAutoDrag->isChecked());
    m_nav.YTrackingStarted = false;
}

// Events are processed before the check. A hidden window, or one still under the default title, is
// left alone, and so is a window with "АвтоЗум" cleared.
void TFormGraphic::TimerAutoZoomTimer() {
    QCoreApplication::processEvents();
    if (CBAutoZoom->isChecked() && isVisible() && windowTitle() != DefaultCaption)
        ViewAll();
}

// Follows the last drawn point of the tracked line. Nothing happens when that line has no series
// or no drawn point.
void TFormGraphic::TimerGraphAutoDragTimer() {
    QCoreApplication::processEvents();
    const QCPGraph *g = Chart1->series(TrackedLine - 1);
    if (TrackedLine < 1 || !g)
        return;
    const std::optional<QPointF> last = GraphChart::lastDrawnPoint(g);
    if (!last)
        return;
    navigate([p = *last](GraphNavigator &nav) { nav.Track(p.x(), p.y()); });
}

// ---- range lines ----

void TFormGraphic::repaintRangeLines() {
    // Range lines are shown only when they are turned on and a mode is set. The sensor-mode flag
    // is passed because in that mode the bounds are values on the x axis, as valueUnderMouse
    // shows.
    const std::optional<GraphMode> m = mode();
    Chart1->setRangeLines(JvGroupBoxLimitLines->isChecked() && m.has_value(), m == GraphMode::BySensor,
                          m_range.Min, m_range.Max, RangeMinColor, RangeMaxColor);
}

void TFormGraphic::applyBoundLabels() {
    const QString suffix = FirstLine(UnitSuffix());
    const FormatSettings &fs = m_session.formatSettings();
    LabelMaxLimit->setText(BoundText(m_range.Max, suffix, fs));
    LabelMinLimit->setText(BoundText(m_range.Min, suffix, fs));
    // An open edit is refreshed as well, so a range drag also updates the value it shows.
    if (JvSpinEditMaxLimit->isVisible())
        JvSpinEditMaxLimit->setValue(m_range.Max);
    if (JvSpinEditMinLimit->isVisible())
        JvSpinEditMinLimit->setValue(m_range.Min);
}

// Only one bound is edited at a time: opening one releases the other's button and hides its edit.
void TFormGraphic::openBound(bool upper) {
    QToolButton *own = upper ? SpeedButtonMaxLimit : SpeedButtonMinLimit;
    QToolButton *other = upper ? SpeedButtonMinLimit : SpeedButtonMaxLimit;
    BoundEdit *edit = upper ? JvSpinEditMaxLimit : JvSpinEditMinLimit;
    own->setChecked(true);
    edit->setValue(upper ? m_range.Max : m_range.Min);
    edit->show();
    edit->setFocus();
    other->setChecked(false);
    (upper ? JvSpinEditMinLimit : JvSpinEditMaxLimit)->hide();
}

void TFormGraphic::takeTypedBound(bool upper) {
    BoundEdit *edit = upper ? JvSpinEditMaxLimit : JvSpinEditMinLimit;
    QToolButton *own = upper ? SpeedButtonMaxLimit : SpeedButtonMinLimit;
    const std::optional<double> typed = edit->typedValue();
    if (!typed) {
        // Nothing is taken: the operator sees why and corrects the text still in the edit.
        const QString text = edit->text();
        m_session.prompter().show(
            QStringLiteral("Граница диапазона должна быть числом от %1 до %2.")
                .arg(edit->textFromValue(-BoundEdit::Limit), edit->textFromValue(BoundEdit::Limit)),
            Prompter::Icon::Warning);
        own->setChecked(true);
        edit->restoreText(text);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    edit->hide();
    (upper ? m_range.Max : m_range.Min) = *typed;
    own->setChecked(false);
    applyBoundLabels();
    repaintRangeLines();
}

void TFormGraphic::SpeedButtonLimitClick(bool upper, bool down) {
    if (down)
        openBound(upper);
    else
        takeTypedBound(upper);
}

// Enter in an open bound edit takes its value and is consumed. Enter in an edit whose button is
// up, and any other key, passes on.
bool TFormGraphic::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == JvSpinEditMaxLimit && SpeedButtonMaxLimit->isChecked()) {
            takeTypedBound(true);
            return true;
        }
        if (enter && watched == JvSpinEditMinLimit && SpeedButtonMinLimit->isChecked()) {
            takeTypedBound(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// In sensor mode the bounds are temperatures on the x axis; in time mode they lie on the y axis.
double TFormGraphic::valueUnderMouse(const QPoint &pos) const {
    return mode() == GraphMode::BySensor ? Chart1->xAxis->pixelToCoord(pos.x())
                                         : Chart1->yAxis->pixelToCoord(pos.y());
}

bool TFormGraphic::insidePlot(const QPoint &pos) const {
    return Chart1->plotRect().contains(pos);
}

// A range drag starts only with the left button and GraphChart's range-drag modifier, inside the
// plot, with range lines on. The chart's mouse zoom is switched off so that the drag does not also
// zoom.
void TFormGraphic::Chart1MouseDown(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && GraphChart::rangeDragModifier(event->modifiers()) &&
        insidePlot(event->pos()) && JvGroupBoxLimitLines->isChecked()) {
        Chart1->setMouseZoomEnabled(false);
        RangeDragActive = true;
        RangeDragLast = valueUnderMouse(event->pos());
    }
}

void TFormGraphic::Chart1MouseMove(QMouseEvent *event) {
    const bool dragging = RangeDragActive && JvGroupBoxLimitLines->isChecked() &&
                          GraphChart::rangeDragModifier(event->modifiers()) &&
                          (event->buttons() & Qt::LeftButton);
    if (dragging && insidePlot(event->pos())) {
        const double v = valueUnderMouse(event->pos());
        // The range moves by the change since the last event: moving from 20.0 to 21.5 under the
        // mouse calls Shift(1.5).
        m_range.Shift(v - RangeDragLast);
        RangeDragLast = v;
        applyBoundLabels();
        repaintRangeLines();
        return;
    }
    // No readout is shown while a range drag is active, even outside the plot.
    if (!RangeDragActive)
        showReadout(event->pos());
}

// Does nothing outside the plot or with range lines off. A release of the drag ends it and turns
// the mouse zoom back on. Otherwise, a click with Max or Min down sets that bound at the clicked
// value and closes its button and edit.
void TFormGraphic::Chart1MouseUp(QMouseEvent *event) {
    if (!JvGroupBoxLimitLines->isChecked() || !insidePlot(event->pos()))
        return;
    if (GraphChart::rangeDragModifier(event->modifiers()) && event->button() == Qt::LeftButton &&
        RangeDragActive) {
        RangeDragActive = false;
        Chart1->setMouseZoomEnabled(true);
        return;
    }
    const bool upper = SpeedButtonMaxLimit->isChecked();
    if (!upper && !SpeedButtonMinLimit->isChecked())
        return;
    const double v = valueUnderMouse(event->pos());
    upper ? m_range.SetMaxByClick(v) : m_range.SetMinByClick(v);
    applyBoundLabels();
    (upper ? SpeedButtonMaxLimit : SpeedButtonMinLimit)->setChecked(false);
    (upper ? JvSpinEditMaxLimit : JvSpinEditMinLimit)->hide();
    repaintRangeLines();
}

void TFormGraphic::showReadout(const QPoint &pos) {
    const std::optional<GraphMode> m = mode();
    if (!insidePlot(pos) || !m) {
        StatusPanel0->clear();
        StatusPanel1->clear();
        return;
    }
    const FormatSettings &fs = m_session.formatSettings();
    const QString suffix = FirstLine(UnitSuffix());
    const double x = Chart1->xAxis->pixelToCoord(pos.x());
    const double y = Chart1->yAxis->pixelToCoord(pos.y());
    if (*m == GraphMode::ByTime) {
        StatusPanel1->setText(
            FormatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn:ss"), DaysToDateTime(x), fs));
        StatusPanel0->setText(FormatAxisValue(y, fs) + suffix);
        return;
    }
    StatusPanel1->setText(FormatAxisValue(x, fs) + suffix);
    // The y value is rounded half to even to a sensor number and shown only when it is above 0:
    // 2.5 gives sensor 2, 3.4 gives 3, and 0.4 shows nothing.
    const double sensor = RoundHalfEven(y);
    if (sensor > 0)
        StatusPanel0->setText(QStringLiteral("Датчик ") + FormatAxisValue(sensor, fs));
    else
        StatusPanel0->clear();
}

// Cancelling leaves both the swatch and the setting unchanged. Otherwise the swatch shows the
// chosen colour before apply uses it.
void TFormGraphic::pickSwatchColor(ColorSwatch *swatch, const std::function<void(const QColor &)> &apply) {
    const std::optional<QColor> chosen = chooseColor(swatch->color());
    if (!chosen)
        return;
    swatch->setColor(*chosen);
    apply(*chosen);
}

// ---- printing and saving ----

void TFormGraphic::BtnPrintGraphClick() {
    FormPrintDialog->PrintChart(*Chart1);
}

// An empty name means the dialog was cancelled. SaveChartPicture returns an error text, and an
// empty text means success.
void TFormGraphic::BtnSaveGraphClick() {
    const QString fileName = chooseSaveFile();
    if (fileName.isEmpty())
        return;
    const QString error = SaveChartPicture(*Chart1, fileName);
    if (!error.isEmpty())
        m_session.prompter().showError(error);
}
