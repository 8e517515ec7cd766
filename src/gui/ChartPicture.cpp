/*
 * Draws a QCustomPlot on any paint device through RenderChart, which lays the chart out at one
 * size and scales it into a target rectangle on a white background. SaveChartPicture uses it to
 * write PNG, SVG or PDF through QSaveFile, so an existing file is replaced only when commit
 * succeeds. It returns a Russian error text, or an empty string on success.
 */
#include "ChartPicture.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace {

// Texts keep their on-screen size relative to the chart whatever the device's resolution.
constexpr int ChartResolution = 96;

} // namespace

bool RenderChart(QCustomPlot &chart, QPaintDevice &device, const QRect &target, QSize plotSize) {
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    // The screen background is swapped for white only while drawing and is put back afterwards.
    const QBrush screenBackground = chart.background();
    chart.setBackground(Qt::white);
    // Each setMode call adds its mode, so both modes are on when the chart draws.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.translate(target.topLeft());
    // For example, a plot of 800×600 drawn into a 600×450 target is scaled by 0.75 on each axis.
    painter.scale(double(target.width()) / plotSize.width(), double(target.height()) / plotSize.height());
    chart.toPainter(&painter, plotSize.width(), plotSize.height());
    painter.end();
    chart.setBackground(screenBackground);
    return true;
}

QString SaveChartPicture(QCustomPlot &chart, const QString &fileName) {
    const QSize size = chart.size();
    // A hidden chart, or one not yet laid out, has no size to draw at.
    if (size.isEmpty())
        return QStringLiteral("График не имеет размера, сохранять нечего.");
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QSaveFile file(fileName);
    // The suffix is checked before the file is opened, so an unknown format writes nothing.
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf") && suffix != QLatin1String("svg"))
        return QStringLiteral("Неизвестный формат файла: ") + fileName;
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") +
               file.errorString();
    if (suffix == QLatin1String("png")) {
        QImage image(size, QImage::Format_ARGB32);
        // 96 / 0.0254 ≈ 3780 dots per metre, which marks the image as 96 dpi.
        image.setDotsPerMeterX(qRound(ChartResolution / 0.0254));
        image.setDotsPerMeterY(qRound(ChartResolution / 0.0254));
        // The white fill keeps transparent areas white in the file.
        image.fill(Qt::white);
        RenderChart(chart, image, image.rect(), size);
        if (!image.save(&file, "PNG"))
            return QStringLiteral("Не удалось записать файл ") + fileName;
    } else if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(ChartResolution);
        svg.setSize(size);
        // With the view box equal to the size, one SVG unit is one chart pixel.
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(chart.window()->windowTitle());
        RenderChart(chart, svg, QRect(QPoint(), size), size);
    } else {
        QPdfWriter pdf(&file);
        pdf.setResolution(ChartResolution);
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        // Without margins, pdf.width() and pdf.height() span the whole page in device units at
        // ChartResolution.
        pdf.setPageMargins(QMarginsF());
        // A page of the chart's size in points at 96 dpi holds it at 0.75 of its pixel size.
        const QSize page(pdf.width(), pdf.height());
        RenderChart(chart, pdf, QRect(QPoint(), page), size);
    }
    // Nothing reaches the target file until commit; a failure leaves the old file as it was.
    if (!file.commit())
        return QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") +
               file.errorString();
    return QString();
}

QString ChartPictureFilter() {
    return QStringLiteral("Рисунок PNG (*.png);;Документ PDF (*.pdf);;Рисунок SVG (*.svg)");
}
