#pragma once

#include <QString>
#include <functional>

// The four shared and personal folders the program looks in for its own "Kelmar/<base name>"
// folders. On this system they map onto QStandardPaths:
//   common application data -> the first system configuration folder (/etc/xdg)
//   per-user application data -> the user's configuration folder (~/.config)
//   common documents -> the first system data folder (/usr/local/share)
//   personal documents -> the user's documents folder (~/Documents)
struct SpecialFolders {
    QString commonAppData;
    QString appData;
    QString commonDocuments;
    QString personal;

    static SpecialFolders fromStandardPaths();
};

// Where the program's files are, worked out once at start-up from the executable's path.
struct AppPaths {
    QString exePath;  // full path of the running executable
    QString exeDir;   // its folder, ending with a separator
    QString baseName; // its file name without the extension
    QString IniFileName;
    QString DeviceListDir; // folder of the measurement store
    QString DataFilesDir;  // folder offered first by the data-file dialogs
    QString helpFileName;
    QString logFileName;
    bool LoggingEnabled = false; // "logging.on" beside the executable at start-up

    using WritableCheck = std::function<bool(const QString &folder)>;
    // True when the program may keep its files in the executable's folder: the folder can be
    // written and is not a system folder (the install prefix, /usr, /opt), which a program run by
    // root could write but must not.
    static bool IsWritableFolder(const QString &folder);
    static bool IsSystemFolder(const QString &folder);

    // The settings file and the store go into the first existing "Kelmar/<base name>" folder
    // under the common, then the per-user application data folder, else beside the executable;
    // data files likewise under common, then personal documents. When the executable's folder
    // cannot be written or is a system folder (an installed program) and no such folder exists, the per-user
    // "Kelmar/<base name>" folder is created for settings, store and log, and data files default
    // to the personal documents folder.
    static AppPaths resolve(const QString &exePath, const SpecialFolders &folders,
                            const WritableCheck &writable = IsWritableFolder);

    // DeviceListDir followed directly by the store's file name.
    QString storeFilePath() const;
};
