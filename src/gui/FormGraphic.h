#pragma once

#include "graph/GraphNavigator.h"
#include "graph/RangeBounds.h"
#include "graph/WheelNotches.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolButton;
class QVBoxLayout;
class BoundEdit;
class ClickableLabel;
class ColorSwatch;
class GraphChart;
class GraphLineListModel;
class GraphLineView;
class Session;
class TFormPrintDialog;
struct FirstPointFollow;
struct GraphSettings;
enum class GraphMode;

// The graph window: the chart of one chain's lines, the line list with a check box, caption and
// colour swatch per line, and the controls of navigation, range lines and appearance. It is
// created once and hidden on close; every show rebuilds the line list and reads its settings,
// every close writes them.
class TFormGraphic : public QWidget {
    Q_OBJECT
public:
    static constexpr int AutoZoomIntervalMs = 1000;
    static constexpr int TrackingIntervalMs = 1000;

    explicit TFormGraphic(Session &session, QWidget *parent = nullptr);
    ~TFormGraphic() override;

    // The colour dialog; tests answer it themselves. Nothing means cancelled.
    std::function<std::optional<QColor>(const QColor &initial)> chooseColor;
    // Where "Сохранить график" saves; tests answer it themselves. Empty means cancelled.
    std::function<QString()> chooseSaveFile;

    GraphChart *Chart1;
    // The line list: one row per line, with its check box, colour swatch and caption.
    GraphLineView *LineList;
    GraphLineListModel *LineModel;
    QStatusBar *StatusBarGraphic;
    QLabel *StatusPanel0, *StatusPanel1;
    QCheckBox *cbLineAll;
    QToolButton *BtnColorDefault, *BtnPrintGraph, *BtnSaveGraph, *BtnClearGraph;
    QToolButton *btnShowAll, *btnZoomInX, *btnZoomOutX, *btnZoomInY, *btnZoomOutY;
    QToolButton *LeftButton, *RightButton, *UpButton, *DownButton;
    QCheckBox *CBAutoZoom, *cbAutoDrag;
    QSpinBox *JvSpinEditAutoDrag;
    QTimer *TimerAutoZoom, *TimerGraphAutoDrag;
    QGroupBox *JvGroupBoxLimitLines;
    ColorSwatch *ShapeMaxLimitColor, *ShapeMinLimitColor, *ShapeFon, *ShapeGrid;
    QToolButton *SpeedButtonMaxLimit, *SpeedButtonMinLimit;
    QLabel *LabelMaxLimit, *LabelMinLimit;
    BoundEdit *JvSpinEditMaxLimit, *JvSpinEditMinLimit;
    QCheckBox *CheckBoxPoints;
    QSpinBox *JvSpinEditGraphPSize;
    TFormPrintDialog *FormPrintDialog;

    GraphNavigator &navigator() { return m_nav; }
    const RangeBounds &range() const { return m_range; }
    QColor RangeMinColor = Qt::black, RangeMaxColor = Qt::black;
    int TrackedLine = 1;
    bool BulkToggle = false;
    bool RangeDragActive = false;
    double RangeDragLast = 0;

    void PrepareToShow();
    void ViewAll();
    void SetXAxisParameter();
    void DefaultGraphicScale();
    void AdjustXScaleIndex();
    void AdjustYScaleIndex();
    void SetDefaultLineColors();
    void ClearGraph();
    // The mode's texts, told by the bottom axis title; nothing in "Default".
    std::optional<GraphMode> mode() const;
    QString UnitSuffix() const;
    QString settingsFile() const;

    // An angle delta of the wheel; every whole notch the deltas add up to is one zoom step.
    void FormMouseWheel(int delta);
    void TimerAutoZoomTimer();
    void TimerGraphAutoDragTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QWidget *createControlPanel();
    QWidget *createNavigationControls();
    QWidget *createRangeBox();
    QWidget *createAppearanceControls();
    QToolButton *toolButton(const QString &text, const QString &hint);
    QToolButton *iconButton(const QIcon &icon, const QString &hint);

    void FormCreate();
    void SetGraphMode(GraphMode mode, const QString &caption);
    void takeLines();
    // The lines of the chain, points built, handed to the chart; answers where the view follows.
    std::optional<FirstPointFollow> loadLines();
    // The lowest value of the left axis: 0 by sensor, unless a line lies below.
    void fitYFloor();
    void clearLines();
    // The line list, "Все линии" and the tracked line, after the chart's lines changed.
    void rebuildLineRows();
    // "Все линии" and the tracked line's spin box as the lines now are.
    void syncLineControls();
    void setTrackedLine(int line);
    GraphSettings readSettings();
    void FormClose();
    void applyBoundLabels();
    void applyPointStyles();
    void applyPointStyle(int index);
    void setLineColor(int index, const QColor &color);

    void CheckBoxArrClick();
    void cbLineAllClick();
    void ShapeArrMouseUp(int index);
    void JvSpinEditAutoDragChange();
    void CBAutoZoomClick();
    void cbAutoDragClick();
    void BtnPrintGraphClick();
    void BtnSaveGraphClick();

    // Navigation: the chart's axes are copied into the navigator before and out after.
    void navigate(const std::function<void(GraphNavigator &)> &operation);
    void syncFromChart();
    void syncToChart();

    // Range lines.
    void repaintRangeLines();
    void openBound(bool upper);
    void takeTypedBound(bool upper);
    void SpeedButtonLimitClick(bool upper, bool down);
    double valueUnderMouse(const QPoint &pos) const;
    bool insidePlot(const QPoint &pos) const;
    void Chart1MouseDown(QMouseEvent *event);
    void Chart1MouseMove(QMouseEvent *event);
    void Chart1MouseUp(QMouseEvent *event);
    void showReadout(const QPoint &pos);
    void pickSwatchColor(ColorSwatch *swatch, const std::function<void(const QColor &)> &apply);

    bool eventFilter(QObject *watched, QEvent *event) override;

    Session &m_session;
    GraphNavigator m_nav;
    RangeBounds m_range;
    WheelNotches m_wheel;
    // The background as the settings file keeps it: a system colour stays one.
    qint32 m_backColor;
    // The lines changed while the window was hidden: they are taken when it is shown.
    bool m_linesPending = false;
};
