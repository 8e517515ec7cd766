#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSeparator(const QString &path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// The program's folder under a special folder, when that special folder is known and the
// program's folder exists; empty otherwise.
QString programFolderUnder(const QString &special, const QString &baseName) {
    if (special.isEmpty())
        return QString();
    const QString folder = withSeparator(special) + QStringLiteral("Kelmar/") + baseName;
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString firstOf(const QStringList &list, int index) {
    return index < list.size() ? list[index] : QString();
}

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

bool AppPaths::IsSystemFolder(const QString &folder) {
    const QString path = withSeparator(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    QStringList systemRoots{QStringLiteral("/usr/"), QStringLiteral("/opt/"), QStringLiteral("/bin/"),
                            QStringLiteral("/sbin/")};
    const QString prefix = QStringLiteral(ORVEX2_INSTALL_PREFIX);
    if (prefix.startsWith(u'/') && prefix != QStringLiteral("/"))
        systemRoots << withSeparator(QDir::cleanPath(prefix));
    for (const QString &root : systemRoots)
        if (path.startsWith(root))
            return true;
    return false;
}

bool AppPaths::IsWritableFolder(const QString &folder) {
    return !IsSystemFolder(folder) && QFileInfo(folder).isWritable();
}

AppPaths AppPaths::resolve(const QString &exePath, const SpecialFolders &folders,
                           const WritableCheck &writable) {
    AppPaths p;
    const QFileInfo exe(exePath);
    p.exePath = exe.absoluteFilePath();
    p.exeDir = withSeparator(exe.absolutePath());
    p.baseName = exe.completeBaseName();
    const QString exeStem = p.exeDir + p.baseName;

    // An installed program's folder is not the user's to write in.
    const bool installed = !writable(p.exeDir);

    p.IniFileName = exeStem + QStringLiteral(".ini");
    p.DeviceListDir = p.exeDir;
    QString settingsFolder;
    for (const QString &special : {folders.commonAppData, folders.appData}) {
        settingsFolder = programFolderUnder(special, p.baseName);
        if (!settingsFolder.isEmpty())
            break;
    }
    if (settingsFolder.isEmpty() && installed && !folders.appData.isEmpty()) {
        // Nothing prepared and nowhere to write beside the executable: the user's own folder,
        // made for the purpose.
        const QString own = withSeparator(folders.appData) + QStringLiteral("Kelmar/") + p.baseName;
        if (QDir().mkpath(own))
            settingsFolder = own;
    }
    if (!settingsFolder.isEmpty()) {
        p.IniFileName = settingsFolder + u'/' + p.baseName + QStringLiteral(".ini");
        p.DeviceListDir = settingsFolder + u'/';
    }

    p.DataFilesDir = installed && !folders.personal.isEmpty() ? folders.personal : p.exeDir;
    for (const QString &special : {folders.commonDocuments, folders.personal}) {
        const QString folder = programFolderUnder(special, p.baseName);
        if (!folder.isEmpty()) {
            p.DataFilesDir = folder;
            break;
        }
    }

    p.helpFileName = exeStem + QStringLiteral(".chm");
    // The log and its switch file live beside the executable; an installed program keeps them
    // with its settings instead, where the user can create and read them.
    const QString logFolder = installed ? p.DeviceListDir : p.exeDir;
    p.logFileName = logFolder + p.baseName + QStringLiteral(".log");
    p.LoggingEnabled = QFileInfo::exists(logFolder + QStringLiteral("logging.on"));
    return p;
}

QString AppPaths::storeFilePath() const {
    return DeviceListDir + QStringLiteral("ORVEX2.dat");
}
