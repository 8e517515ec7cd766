#pragma once

#include "app/RecentFiles.h"
#include "util/FormatSettings.h"

#include <QObject>
#include <functional>

class QAction;
class QMenu;

// "Недавние файлы": the submenu of the data files last opened, saved or kept from a download,
// newest first. Files gone from the disk are left out (and forgotten) whenever the menu opens; the
// list goes to the settings file at every change.
class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &file)>;

    // openAction: the open command, whose state the submenu follows (no other file opens while a
    // reading or an operation runs); open: what choosing a file does.
    RecentFilesMenu(QMenu *menu, QAction *openAction, QString iniPath, FormatSettings fs, Opener open);

    void add(const QString &file);
    QStringList files() const { return m_recent.files(); }
    QMenu *menu() const { return m_menu; }

private:
    void fill();
    void save() const;

    QMenu *m_menu;
    QAction *m_openAction;
    QString m_iniPath;
    FormatSettings m_fs;
    Opener m_open;
    RecentFiles m_recent;
};
