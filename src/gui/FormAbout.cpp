/*
 * Builds the fixed-size about dialog in code: a logo and the maker's name across the top, then the
 * program title, the version and build lines, the maker's address, and two labels that act as
 * links. The dialog filters the events of its own link labels to show a hover style and to open
 * the site or a mail message on a left-button release. It closes on any key that types a
 * character, and it paints a vertical gradient behind all its children.
 */
#include "FormAbout.h"

#include "ContextHelp.h"
#include "ProgramLogo.h"
#include "app/AboutText.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

TFormAbout::TFormAbout(const QString &version, QWidget *parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("О программе..."));
    InstallContextHelp(this, 1);
    setFixedSize(221, 220);
    QFont small = font();
    // The font is one and a half points smaller than the inherited one but never below 7 points: 9
    // gives 7.5, and 8 gives 7.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
    setFont(small);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(3);
    auto *top = new QHBoxLayout;
    Image2 = new ProgramLogo(this);
    // The name and address are read as UTF-16, while the site and e-mail further down are read as
    // Latin-1.
    Label1 = new QLabel(QString::fromUtf16(Maker::Name));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    top->addWidget(Image2);
    top->addWidget(Label1, 1);
    layout->addLayout(top);

    Label2 = new QLabel(QStringLiteral("Программа обслуживания ОРВЕКС2"));
    // The title copies the bold font and fixes its size in pixels, so it stays 16 px whatever the
    // reduced dialog font is.
    QFont title = bold;
    title.setPixelSize(16);
    Label2->setFont(title);
    Label2->setStyleSheet(QStringLiteral("color: navy;"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    layout->addWidget(Label2);

    LabelVersion = new QLabel(AboutVersionLine(version));
    LabelBuildVersion = new QLabel(AboutBuildLine(version));
    Label4 = new QLabel(QString::fromUtf16(Maker::Address));
    Label4->setWordWrap(true);
    LabelURL = linkLabel(QString::fromLatin1(Maker::Url), QStringLiteral("Открыть интернет-сайт в браузере"));
    LabelEmail = linkLabel(QStringLiteral("e-mail: ") + QString::fromLatin1(Maker::Email),
                           QStringLiteral("Написать письмо"));
    // The five lines are centred and stacked in this order under the title. The trailing stretch
    // keeps them at the top of the fixed-height dialog.
    for (QLabel *l : {LabelVersion, LabelBuildVersion, Label4, LabelURL, LabelEmail}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    layout->addStretch(1);
}

// The label is parented to the dialog and filtered by it, so its hover and clicks are handled in
// eventFilter. It starts in the plain, non-hover style.
QLabel *TFormAbout::linkLabel(const QString &text, const QString &hint) {
    auto *label = new QLabel(text, this);
    label->setToolTip(hint);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    setHover(label, false);
    return label;
}

// The label is blue and underlined while the mouse is over it, and in the palette's shadow colour
// without underline otherwise.
void TFormAbout::setHover(QLabel *label, bool hover) {
    label->setStyleSheet(hover ? QStringLiteral("color: #0000FF; text-decoration: underline;")
                               : QStringLiteral("color: palette(shadow); text-decoration: none;"));
}

// The filter never consumes an event itself: it returns what the base filter returns for every
// event, including the ones it has just handled.
bool TFormAbout::eventFilter(QObject *watched, QEvent *event) {
    auto *label = qobject_cast<QLabel *>(watched);
    if (label && (label == LabelURL || label == LabelEmail)) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            setHover(label, event->type() == QEvent::Enter);
        // Only the left button follows a link, as links do everywhere else.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The e-mail label opens a mailto: address built from the same e-mail text; the site
            // label opens the address as given.
            const QString address = label == LabelURL ? QString::fromLatin1(Maker::Url)
                                                      : QStringLiteral("mailto:") + QString::fromLatin1(Maker::Email);
            QDesktopServices::openUrl(QUrl(address)); // a missing browser or mail program is not reported
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::keyPressEvent(QKeyEvent *event) {
    // Any key that types a character closes the window; Shift or an arrow alone does not.
    if (!event->text().isEmpty())
        close();
    else
        QDialog::keyPressEvent(event);
}

// Fills the whole window from a pale top to a slightly darker bottom; the child widgets draw over
// it.
void TFormAbout::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    background.setColorAt(1, QColor(0xd9, 0xe4, 0xf1));
    p.fillRect(rect(), background);
}
