#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <memory>

class QComboBox;
class QCustomPlot;
class QFrame;
class QLabel;
class QPrinter;
class QPushButton;
class Prompter;
class TMover;

// The picture of the chart on the page preview, stretched to its bounds.
class PlotPicture : public QWidget {
public:
    using QWidget::QWidget;
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

// Printing the chart on one page: a preview of the sheet with the chart picture on it, which the
// operator moves and resizes; the chart's own proportions ("Нормальный") or the whole printable
// area ("Вписать"); the printer choice. The placement is kept from one print to the next.
class TFormPrintDialog : public QDialog {
    Q_OBJECT
public:
    TFormPrintDialog(Prompter &prompter, QWidget *parent = nullptr);
    ~TFormPrintDialog() override;

    // Prints into a PDF file instead of a printer (machines without a printer, tests).
    void setPdfOutput(const QString &fileName);
    QPrinter &printer() { return *m_printer; }

    // The whole print action. Answers whether a page was printed.
    bool PrintChart(QCustomPlot &chart);

    // Shows the dialog modally; tests answer it themselves.
    std::function<int()> runModal;
    // Shows the printer set-up dialog on the printer; answers whether it was accepted. Tests
    // answer it themselves.
    std::function<bool(QPrinter &)> runPrinterSetup;
    // Whether the computer has a printer at all; without one the page goes into a PDF file.
    std::function<bool()> hasPrinter;
    // Asks for the PDF file to print into, offering the given name; empty when cancelled.
    std::function<QString(const QString &offered)> choosePdfFile;
    // The file first offered for printing into a PDF file when there is no printer.
    QString DefaultPdfName;

    QFrame *PageOuter, *PageShape;
    PlotPicture *PlotImage;
    QLabel *Label1;
    QComboBox *cbAspectSize;
    QPushButton *btSetPrinter, *btPrint, *btClose;
    TMover *mover() const { return m_mover; }

    QSize PlotWidthHeight() const { return m_plot; }
    QRect PageRect;
    bool FitToPage = false;
    bool FirstLayout = true;

    void LayoutPage();
    void PlacePlot();
    void RenderPlot();

private:
    void cbAspectSizeChange();
    void btSetPrinter1Click();
    bool ShowPrinterSetup(QPrinter &printer);
    bool printerKnown() const;
    void usePdfWhenNoPrinter();
    bool askPdfFileWhenNoPrinter();
    QString printerName() const;
    QSize pageSize() const;

    Prompter &m_prompter;
    std::unique_ptr<QPrinter> m_printer;
    TMover *m_mover;
    QCustomPlot *m_chart = nullptr;
    QSize m_plot;
    bool m_pdfForLackOfPrinter = false;
};
