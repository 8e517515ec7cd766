#include "HelpViewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The manual is compiled into the library; a static library has to register it explicitly.
static void loadHelpResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

// Help contexts of the windows: 1 about, 3 print dialog, 4 graph, 6 main window, 7 markers,
// 9 settings, 10 export dialog, 11 data-file dialogs.
struct Topic {
    int context;
    const char *page;
};
constexpr Topic Topics[] = {
    {1, "index.html"},   {3, "printing.html"}, {4, "graph.html"},   {6, "index.html"},
    {7, "markers.html"}, {9, "settings.html"}, {10, "export.html"}, {11, "datafiles.html"},
};

} // namespace

HelpViewer::HelpViewer(QWidget *parent) : QDialog(parent) {
    loadHelpResources();
    setWindowTitle(QStringLiteral("Справка — ОРВЕКС2"));
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *contents = new QPushButton(QStringLiteral("Содержание"));
    auto *back = new QPushButton(QStringLiteral("Назад"));
    auto *forward = new QPushButton(QStringLiteral("Вперёд"));
    bar->addWidget(contents);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_browser = new QTextBrowser(this);
    m_browser->setSearchPaths({QStringLiteral(":/help")});
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(6); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    back->setEnabled(false);
    forward->setEnabled(false);
}

QUrl HelpViewer::topicFor(int helpContext) {
    loadHelpResources();
    for (const Topic &t : Topics)
        if (t.context == helpContext)
            return QUrl(QStringLiteral("qrc:/help/") + QString::fromLatin1(t.page));
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

int HelpViewer::contextOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant context = w->property("helpContext");
        if (context.isValid())
            return context.toInt();
    }
    return 6;
}

void HelpViewer::showTopic(int helpContext) {
    m_browser->setSource(topicFor(helpContext));
    // Over a modal dialog the help must be modal too, or that dialog would keep it from the mouse
    // and the keyboard; otherwise it stays beside the windows it explains.
    const QWidget *modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != wanted) {
        hide();
        setWindowModality(wanted);
    }
    show();
    raise();
    activateWindow();
}
