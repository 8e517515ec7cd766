/*
 * Creates the downloads folder when needed and asks the desktop to open it. Each failure is
 * reported through the prompter with the path in native separators and yields false.
 */
#include "DownloadsFolder.h"

#include "app/Prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

bool OpenDownloadsFolder(const QString &folder, Prompter &prompter) {
    const QString shown = QDir::toNativeSeparators(folder);
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops here.
    if (!QDir().mkpath(folder)) {
        prompter.showError(QStringLiteral("Не удалось создать папку загрузок \"") + shown +
                           QStringLiteral("\"."));
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        prompter.showError(QStringLiteral("Не удалось открыть папку загрузок \"") + shown +
                           QStringLiteral("\": не найден файловый менеджер. Откройте эту папку вручную."));
        return false;
    }
    return true;
}
