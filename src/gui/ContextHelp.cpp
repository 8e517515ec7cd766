#include "ContextHelp.h"

#include "HelpViewer.h"

#include <QShortcut>
#include <QWidget>

namespace {

// The help viewer of the window's own main window: the nearest parent holding one. A window on
// its own gets one of its own.
HelpViewer *viewerFor(QWidget *window) {
    QWidget *top = window;
    for (QWidget *w = window; w; w = w->parentWidget()) {
        if (auto *viewer = w->findChild<HelpViewer *>(QString(), Qt::FindDirectChildrenOnly))
            return viewer;
        top = w;
    }
    return new HelpViewer(top);
}

} // namespace

void InstallContextHelp(QWidget *window, int helpContext) {
    window->setProperty("helpContext", helpContext);
    auto *f1 = new QShortcut(QKeySequence::HelpContents, window);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, window, [window] { ShowContextHelp(window); });
}

void ShowContextHelp(QWidget *window) {
    viewerFor(window)->showTopic(HelpViewer::contextOf(window));
}
