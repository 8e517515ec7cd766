#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Catches what the program hands to the desktop to show (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
