/*
 * Lays out a print preview and prints a QCustomPlot chart on one page. PrintChart drives
 * everything: it falls back to a PDF file when there is no printer, checks that there is somewhere
 * to print and something to print, lays out the sheet and places the chart picture on the first
 * call or when the chart's proportions change, renders the preview, runs the dialog and, once it
 * is accepted, renders the chart into the printer at the rectangle the preview shows. FirstLayout,
 * FitToPage, the plot size, the picture's geometry and DefaultPdfName carry over between calls.
 * The std::function hooks stand in for the dialogs and the printer check.
 */
#include "FormPrintDialog.h"

#include "ChartPicture.h"
#include "ContextHelp.h"
#include "Mover.h"
#include "app/Prompter.h"
#include "graph/PrintGeometry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace {

// QCustomPlot lays its texts out for this resolution; any other makes them far too large.
constexpr int PrintResolution = 96;
// The preview panel's width and the gap between its edges and the sheet drawn inside it, in
// pixels.
constexpr int PageOuterWidth = 305;
constexpr int SheetInset = 4;

} // namespace

void PlotPicture::setPicture(const QPixmap &picture) {
    m_picture = picture;
    update();
}

void PlotPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to the widget's rectangle, so resizing the widget rescales the
    // picture; smooth transformation filters that scaling.
    painter.drawPixmap(rect(), m_picture);
}

TFormPrintDialog::TFormPrintDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    InstallContextHelp(this, 3);
    // LayoutPage reads the dialog's height, so this fixed size also fixes the preview area.
    setFixedSize(432, 263);
    runModal = [this] { return exec(); };
    runPrinterSetup = [this](QPrinter &printer) { return ShowPrinterSetup(printer); };
    hasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    choosePdfFile = [this](const QString &offered) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Печать в файл (PDF)"), offered,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    DefaultPdfName = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                         .filePath(QStringLiteral("ORVEX2-график.pdf"));

    PageOuter = new QFrame(this);
    PageOuter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PageOuter->setFixedWidth(PageOuterWidth);
    PageShape = new QFrame(PageOuter);
    PageShape->setFrameStyle(QFrame::Box | QFrame::Plain);
    PageShape->setAutoFillBackground(true);
    QPalette sheet = PageShape->palette();
    sheet.setColor(QPalette::Window, Qt::white);
    PageShape->setPalette(sheet);
    // Created after PageShape as its sibling, so it is stacked above the sheet.
    PlotImage = new PlotPicture(PageOuter);
    m_mover = new TMover(PlotImage);

    Label1 = new QLabel(QStringLiteral("Размер"), this);
    cbAspectSize = new QComboBox(this);
    cbAspectSize->addItems({QStringLiteral("Нормальный"), QStringLiteral("Вписать")});
    cbAspectSize->setCurrentIndex(0);
    btSetPrinter = new QPushButton(QStringLiteral("Принтер"), this);
    btPrint = new QPushButton(QStringLiteral("Печать"), this);
    btPrint->setDefault(true);
    btClose = new QPushButton(QStringLiteral("Отмена"), this);

    auto *side = new QVBoxLayout;
    side->addWidget(Label1);
    side->addWidget(cbAspectSize);
    side->addStretch(1);
    side->addWidget(btSetPrinter);
    side->addWidget(btPrint);
    side->addWidget(btClose);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(PageOuter);
    layout->addLayout(side);

    connect(cbAspectSize, &QComboBox::currentIndexChanged, this, &TFormPrintDialog::cbAspectSizeChange);
    connect(btSetPrinter, &QPushButton::clicked, this, &TFormPrintDialog::btSetPrinter1Click);
    // The print button only accepts the dialog; PrintChart does the printing after runModal
    // returns.
    connect(btPrint, &QPushButton::clicked, this, &QDialog::accept);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormPrintDialog::~TFormPrintDialog() = default;

void TFormPrintDialog::setPdfOutput(const QString &fileName) {
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(fileName);
}

bool TFormPrintDialog::printerKnown() const {
    // A PDF output counts as a printer only once it has a file name.
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return !m_printer->outputFileName().isEmpty();
    return hasPrinter();
}

// Qt can always write a PDF file: a computer with no printer prints into one, named when the
// operator presses the print button.
void TFormPrintDialog::usePdfWhenNoPrinter() {
    const bool fileChosen =
        m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty();
    // Nothing changes when a PDF file is already set or a printer exists; otherwise the default
    // file is taken and the print button is relabelled to say so.
    if (fileChosen || hasPrinter())
        return;
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(DefaultPdfName);
    m_pdfForLackOfPrinter = true;
    btPrint->setText(QStringLiteral("Печать в файл (PDF)"));
}

bool TFormPrintDialog::askPdfFileWhenNoPrinter() {
    // Asks only in the no-printer fallback, and only while the output is still PDF, since the
    // printer setup may have chosen a printer in the meantime.
    if (!m_pdfForLackOfPrinter || m_printer->outputFormat() != QPrinter::PdfFormat)
        return true;
    QString name = choosePdfFile(m_printer->outputFileName());
    if (name.isEmpty())
        return false;
    // "graph" becomes "graph.pdf"; a name with any suffix is kept as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    m_printer->setOutputFileName(name);
    // The chosen name is offered first next time.
    DefaultPdfName = name;
    return true;
}

QString TFormPrintDialog::printerName() const {
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("PDF: ") + QFileInfo(m_printer->outputFileName()).fileName();
    return m_printer->printerName();
}

QSize TFormPrintDialog::pageSize() const {
    // The printable area in device pixels at the printer's current resolution, which PrintChart
    // sets to PrintResolution before printing.
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution()).size();
}

void TFormPrintDialog::LayoutPage() {
    const QSize page = pageSize();
    const double aspect = double(page.width()) / page.height();
    // The preview panel's size is fixed, so the sheet is laid out before the dialog is shown.
    const QSize outer(PageOuterWidth, height() - 2 * layout()->contentsMargins().top());
    // The panel's height is the dialog's height less the top margin taken twice (with margins of 9
    // that is 263 − 18 = 245); the fitted sheet is shifted by the inset into PageOuter's
    // coordinates, where PageShape and PlotImage live.
    const QRect sheet = FitRect(outer.width() - 2 * SheetInset, outer.height() - 2 * SheetInset, aspect)
                            .translated(SheetInset, SheetInset);
    m_mover->SetMoveBounds(sheet);
    PageShape->setGeometry(sheet);
    PageRect = PrintableArea(sheet);
}

void TFormPrintDialog::PlacePlot() {
    PlotImage->setGeometry(PlotPlacement(PageRect, m_plot, FitToPage));
}

void TFormPrintDialog::RenderPlot() {
    if (!m_chart)
        return;
    // The chart is drawn at its full plot size on white, and PlotPicture then scales that picture
    // to the preview.
    QPixmap picture(m_plot);
    picture.fill(Qt::white);
    RenderChart(*m_chart, picture, picture.rect(), m_plot);
    PlotImage->setPicture(picture);
}

void TFormPrintDialog::cbAspectSizeChange() {
    FitToPage = cbAspectSize->currentIndex() == 1;
    PlacePlot();
    RenderPlot();
}

void TFormPrintDialog::btSetPrinter1Click() {
    const QSize before = pageSize();
    if (!runPrinterSetup(*m_printer))
        return;
    setWindowTitle(printerName());
    LayoutPage();
    const QSize after = pageSize();
    // The page is relaid only when both dimensions change, as when the orientation swaps 2000 ×
    // 3000 for 3000 × 2000; a cancelled setup changes nothing.
    if (after.width() != before.width() && after.height() != before.height()) {
        PlacePlot();
        if (FitToPage)
            RenderPlot();
    }
}

// The platform's print dialog: it chooses the printer and, through its properties, the paper and
// the orientation. Here it only sets the printer up — the printing is ours — so its button does not
// say "Print".
bool TFormPrintDialog::ShowPrinterSetup(QPrinter &printer) {
    QPrintDialog setup(&printer, this);
    setup.setWindowTitle(QStringLiteral("Настройка принтера"));
    setup.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The button is looked up among the dialog's child widgets; where the platform dialog has
    // none, its label stays as it is.
    if (auto *buttons = setup.findChild<QDialogButtonBox *>())
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    return setup.exec() == QDialog::Accepted;
}

bool TFormPrintDialog::PrintChart(QCustomPlot &chart) {
    // The PDF fallback comes first, so a computer without a printer still passes printerKnown.
    usePdfWhenNoPrinter();
    if (!printerKnown()) {
        m_prompter.show(QStringLiteral("There is no any printer"), Prompter::Icon::Error);
        return false;
    }
    if (!IsPrintableSize(chart.size())) {
        m_prompter.show(QStringLiteral("График не имеет размера, печатать нечего."), Prompter::Icon::Warning);
        return false;
    }
    setWindowTitle(printerName());
    m_chart = &chart;
    const QSize old = m_plot;
    m_plot = EnsurePlotSize(chart.size());
    // The orientation follows the chart only on the first call: an 800 × 500 chart gives
    // landscape, and later calls keep whatever the printer setup chose.
    if (FirstLayout)
        m_printer->setPageOrientation(m_plot.width() > m_plot.height() ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    // After the first call, the page is laid out again only in normal mode and only when the
    // chart's proportions changed; otherwise the operator's placement is kept.
    if (FirstLayout || (!FitToPage && ProportionsChanged(old, m_plot))) {
        LayoutPage();
        PlacePlot();
        FirstLayout = false;
    }
    RenderPlot();
    // Cancelling the dialog or the PDF file name prints nothing.
    if (runModal() != QDialog::Accepted || !askPdfFileWhenNoPrinter())
        return false;

    // Set before pageSize() below, so the target rectangle is in 96-dpi page pixels.
    m_printer->setResolution(PrintResolution);
    // PrintOutputRect carries the picture's place on the preview sheet over to the page size.
    const QRect target = PrintOutputRect(PageShape->geometry(), PlotImage->geometry(), pageSize());
    if (!RenderChart(chart, *m_printer, target, m_plot)) {
        const bool toFile = m_printer->outputFormat() == QPrinter::PdfFormat;
        m_prompter.show(toFile ? QStringLiteral("Не удалось начать печать в файл ") +
                                     QDir::toNativeSeparators(m_printer->outputFileName())
                               : QStringLiteral("Не удалось начать печать на принтере ") +
                                     m_printer->printerName(),
                        Prompter::Icon::Error);
        return false;
    }
    return true;
}
