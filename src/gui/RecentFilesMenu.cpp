/*
 * Shows a RecentFiles list, read from the ini file at construction, as a submenu that is rebuilt
 * each time it is about to open. Choosing an entry calls the opener, but only while the open
 * action is enabled. Each change to the list, whether an added file or dropped missing files, is
 * written back at once by save. The submenu's enabled state follows the open action's.
 */
#include "RecentFilesMenu.h"

#include "util/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

RecentFilesMenu::RecentFilesMenu(QMenu *menu, QAction *openAction, QString iniPath, FormatSettings fs,
                                 Opener open)
    : QObject(menu), m_menu(menu), m_openAction(openAction), m_iniPath(std::move(iniPath)), m_fs(fs),
      m_open(std::move(open)), m_recent(RecentFiles::read(IniFile(m_iniPath, m_fs))) {
    // The current state is copied here because enabledChanged reports only later changes.
    m_menu->menuAction()->setEnabled(m_openAction->isEnabled());
    connect(m_openAction, &QAction::enabledChanged, m_menu->menuAction(), &QAction::setEnabled);
    connect(m_menu, &QMenu::aboutToShow, this, &RecentFilesMenu::fill);
    // The first fill already drops and saves away files that are gone at startup.
    fill();
}

void RecentFilesMenu::add(const QString &file) {
    m_recent.add(file);
    save();
}

void RecentFilesMenu::fill() {
    if (m_recent.dropMissing())
        save();
    m_menu->clear();
    if (m_recent.files().isEmpty()) {
        m_menu->addAction(QStringLiteral("(нет)"))->setEnabled(false);
        return;
    }
    int number = 1;
    for (const QString &file : m_recent.files()) {
        // "1 name.ox2" with the number as the accelerator; the full path as the tip.
        const QString label = (number < 10 ? QStringLiteral("&") : QString()) + QString::number(number) +
                              QStringLiteral(" ") +
                              QFileInfo(file).fileName().replace(u'&', QStringLiteral("&&"));
        QAction *item = m_menu->addAction(label);
        item->setToolTip(QDir::toNativeSeparators(file));
        item->setStatusTip(QDir::toNativeSeparators(file));
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] {
            // The open action's state is checked again at click time, because the entries were
            // built when the menu opened.
            if (m_openAction->isEnabled())
                m_open(file);
        });
        ++number;
    }
    m_menu->setToolTipsVisible(true);
}

// The list is a convenience: a settings file that cannot be written now is reported when the
// window's own keys are written at close.
void RecentFilesMenu::save() const {
    IniFile ini(m_iniPath, m_fs);
    m_recent.write(ini);
    // A write failure is ignored here.
    try {
        ini.save();
    } catch (const SettingsWriteError &) {
    }
}
