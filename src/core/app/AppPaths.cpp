#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSeparator(const QString &path) { return path.endsWith(u'/') ? path : path + u'/'; }

// The program's folder under a special folder, when that special folder is known and the
// program's folder exists; empty otherwise.
QString programFolderUnder(const QString &special, const QString &baseName) {
    if (special.isEmpty())
        return QString();
    const QString folder = withSeparator(special) + QStringLiteral("Kelmar/") + baseName;
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString firstOf(const QStringList &list, int index) { return index < list.size() ? list[index] : QString(); }

} // namespace

SpecialFolders SpecialFolders::fromStandardPaths() {
    SpecialFolders f;
    const QStringList config = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first entry of each list is the user's own folder; the system ones follow.
    f.commonAppData = firstOf(config, 1);
    f.appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    f.commonDocuments = firstOf(data, 1);
    f.personal = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return f;
}

AppPaths AppPaths::resolve(const QString &exePath, const SpecialFolders &folders) {
    AppPaths p;
    const QFileInfo exe(exePath);
    p.exePath = exe.absoluteFilePath();
    p.exeDir = withSeparator(exe.absolutePath());
    p.baseName = exe.completeBaseName();
    const QString exeStem = p.exeDir + p.baseName;

    p.IniFileName = exeStem + QStringLiteral(".ini");
    p.DeviceListDir = p.exeDir;
    for (const QString &special : {folders.commonAppData, folders.appData}) {
        const QString folder = programFolderUnder(special, p.baseName);
        if (!folder.isEmpty()) {
            p.IniFileName = folder + u'/' + p.baseName + QStringLiteral(".ini");
            p.DeviceListDir = folder + u'/';
            break;
        }
    }

    p.DataFilesDir = p.exeDir;
    for (const QString &special : {folders.commonDocuments, folders.personal}) {
        const QString folder = programFolderUnder(special, p.baseName);
        if (!folder.isEmpty()) {
            p.DataFilesDir = folder;
            break;
        }
    }

    p.helpFileName = exeStem + QStringLiteral(".chm");
    p.logFileName = exeStem + QStringLiteral(".log");
    p.LoggingEnabled = QFileInfo::exists(p.exeDir + QStringLiteral("logging.on"));
    return p;
}

QString AppPaths::storeFilePath() const { return DeviceListDir + QStringLiteral("ORVEX2.dat"); }
