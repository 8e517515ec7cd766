#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;
class QWidget;

// The program's own help: the bundled operator's manual in a browser window, opened at the topic of
// a window's help context number.
class HelpViewer : public QDialog {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget *parent = nullptr);

    // The topic page of a help context; the contents page for an unknown number.
    static QUrl topicFor(int helpContext);
    // The help context of a widget: its own "helpContext" property or that of the nearest parent.
    static int contextOf(const QWidget *widget);

    void showTopic(int helpContext);
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};
