/*
 * Builds version texts from the compiled-in numbers. All four being zero means no version, giving
 * false and empty text.
 */
#include "AboutText.h"

#include "Version.h"

bool GetVersionNumbers(VersionNumbers &numbers) {
    numbers = {Version::Major, Version::Minor, Version::Release, Version::Build};
    const bool known = numbers.major || numbers.minor || numbers.release || numbers.build;
    if (!known)
        numbers = {};
    return known;
}

QString GetVersionString(bool ok, const VersionNumbers &n) {
    if (!ok)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(n.major).arg(n.minor).arg(n.release).arg(n.build);
}

QString AboutVersionLine(const QString &version) {
    QString major = version.section(u'.', 0, 0);
    if (major.size() == 1)
        major.prepend(u'0');
    // "ОРВ" is the program's registration designation.
    return QStringLiteral("Версия ОРВ-") + major;
}

QString AboutBuildLine(const QString &version) { return QStringLiteral("Сборка ") + version; }
