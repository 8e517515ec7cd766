/*
 * Builds the markers window: a grid of Markers::VisibleRows rows, with a read-only number column
 * and a text column whose line editor stays open in every row, beside the read, write, save and
 * load buttons. Typing flows from an editor through the delegate's filter into its cell, and the
 * grid's itemChanged hands it to MarkerExchange::setText. Changes in the exchange come back
 * through markersChanged into showTexts, which rewrites only the cells that differ. The grid's
 * enabled state follows gridEnabledChanged, and saving and loading go through the replaceable
 * dialog callbacks.
 */
#include "FormMarkers.h"

#include "ActionButton.h"
#include "ContextHelp.h"
#include "app/Prompter.h"
#include "operations/MarkerExchange.h"
#include "operations/MarkerText.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Pixel widths of the number column, the text column and one grid line; the grid's fixed width is
// built from them.
constexpr int NumberColumnWidth = 20;
constexpr int TextColumnWidth = 170;
constexpr int GridLineWidth = 1;

// The editor of a marker cell: every change is filtered at once and handed to the cell, the caret
// staying where it was.
class MarkerCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        // textEdited is emitted only for the operator's typing, not for setText, so rewriting the
        // line here does not re-enter this handler.
        connect(editor, &QLineEdit::textEdited, editor, [this, editor](const QString &typed) {
            // Taken before setText, which moves the caret to the end of the line.
            const int caret = editor->cursorPosition();
            const QString kept = Markers::EditFilter(typed);
            if (kept != typed) {
                editor->setText(kept);
                editor->deselect();
                // Clamped because the filtered text may be shorter: a caret at 11 in a line cut to
                // 10 characters lands at 10.
                editor->setCursorPosition(std::min<int>(caret, int(kept.size())));
            }
            // Committed on every edit, not only when the editor closes, so the cell and through it
            // the exchange follow each keystroke; const_cast because createEditor is const while
            // the signal is not.
            emit const_cast<MarkerCellDelegate *>(this)->commitData(editor);
        });
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        auto *line = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // The line is left alone when it already shows the cell's text, so a value echoed back
        // after a commit does not move the caret.
        if (line->text() != text)
            line->setText(text);
    }
};

} // namespace

TFormMarkers::TFormMarkers(MarkerExchange &markers, Prompter &prompter, QAction *readMarkers,
                           QAction *writeMarkers, QWidget *parent)
    : QWidget(parent, Qt::Window), m_markers(markers), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Маркеры объектов"));
    InstallContextHelp(this, 7);

    StringGridMarkers = new QTableWidget(Markers::VisibleRows, 2, this);
    StringGridMarkers->horizontalHeader()->hide();
    StringGridMarkers->verticalHeader()->hide();
    StringGridMarkers->setColumnWidth(0, NumberColumnWidth);
    StringGridMarkers->setColumnWidth(1, TextColumnWidth);
    // Two columns, three grid lines and the frame on both sides: with a frame width of 1 that is
    // 20 + 170 + 3 + 2 = 195 pixels.
    StringGridMarkers->setFixedWidth(NumberColumnWidth + TextColumnWidth + 3 * GridLineWidth +
                                     2 * StringGridMarkers->frameWidth());
    StringGridMarkers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridMarkers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridMarkers->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    StringGridMarkers->setItemDelegateForColumn(1, new MarkerCellDelegate(StringGridMarkers));
    for (int row = 0; row < Markers::VisibleRows; ++row) {
        auto *number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(Qt::ItemIsEnabled);
        number->setBackground(palette().button());
        StringGridMarkers->setItem(row, 0, number);
        StringGridMarkers->setItem(row, 1, new QTableWidgetItem);
    }
    // Every row in view, as the grid has no more rows than it shows.
    StringGridMarkers->resizeRowsToContents();
    // The first row's height is used for every row, so all rows are expected to be equally tall
    // after the resize above.
    StringGridMarkers->setFixedHeight(Markers::VisibleRows * StringGridMarkers->rowHeight(0) +
                                      2 * StringGridMarkers->frameWidth());
    // Fills the cells before the persistent editors open, so they start with the exchange's texts,
    // and before itemChanged is connected, so the filling is not sent back to the exchange.
    showTexts();
    for (int row = 0; row < Markers::VisibleRows; ++row)
        StringGridMarkers->openPersistentEditor(StringGridMarkers->item(row, 1));

    ButtonReadMarkers = ActionButton(readMarkers, this);
    ButtonWriteMarkers = ActionButton(writeMarkers, this);
    ButtonSaveMarkersToFile = new QPushButton(QStringLiteral("Сохранить маркеры в файл"), this);
    ButtonLoadMarkersFromFile = new QPushButton(QStringLiteral("Считать маркеры из файла"), this);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b :
         {ButtonReadMarkers, ButtonWriteMarkers, ButtonSaveMarkersToFile, ButtonLoadMarkersFromFile})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(StringGridMarkers);
    layout->addLayout(buttons);

    askSaveFileName = [this] { return QFileDialog::getSaveFileName(this); };
    askOpenFileName = [this] { return QFileDialog::getOpenFileName(this); };
    connect(ButtonSaveMarkersToFile, &QPushButton::clicked, this,
            &TFormMarkers::ButtonSaveMarkersToFileClick);
    connect(ButtonLoadMarkersFromFile, &QPushButton::clicked, this,
            &TFormMarkers::ButtonLoadMarkersFromFileClick);
    connect(StringGridMarkers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 1)
            StringGridMarkersSetEditText(item->row(), item->text());
    });
    connect(&markers, &MarkerExchange::markersChanged, this, &TFormMarkers::showTexts);
    connect(&markers, &MarkerExchange::gridEnabledChanged, StringGridMarkers, &QWidget::setEnabled);
    // The signal reports only later changes, so the current state is applied once here.
    StringGridMarkers->setEnabled(markers.gridEnabled());
}

void TFormMarkers::showTexts() {
    for (int row = 0; row < Markers::VisibleRows; ++row) {
        QTableWidgetItem *item = StringGridMarkers->item(row, 1);
        // Only cells whose text differs are set, which keeps itemChanged from sending unchanged
        // texts back to the exchange and leaves open editors undisturbed.
        if (item->text() != m_markers.texts()[row])
            item->setText(m_markers.texts()[row]);
    }
}

void TFormMarkers::StringGridMarkersSetEditText(int row, const QString &text) {
    m_markers.setText(row, text);
}

void TFormMarkers::ButtonSaveMarkersToFileClick() {
    const QString name = askSaveFileName();
    if (!name.isEmpty())
        Markers::SaveFile(name, m_markers.texts(), m_prompter);
}

void TFormMarkers::ButtonLoadMarkersFromFileClick() {
    const QString name = askOpenFileName();
    // textsReplaced is called only when LoadFile reports success; a cancelled dialog gives an
    // empty name and nothing happens.
    if (!name.isEmpty() && Markers::LoadFile(name, m_markers.texts(), m_prompter))
        m_markers.textsReplaced();
}
