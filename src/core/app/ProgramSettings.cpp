/*
 * Writes the values the settings dialog accepted and checks its data folder, asking the operator
 * through the Prompter before creating a missing one.
 */
#include "ProgramSettings.h"

#include "Prompter.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFileInfo>

void ProgramSettings::write(IniFile &ini) const {
    const QString section = QStringLiteral("PrgSettings");
    ini.WriteBool(section, QStringLiteral("GroupDataByTkLabel"), GroupDataByTkLabel);
    ini.WriteString(section, QStringLiteral("DataFiles"), DataFilesDir);
    ini.WriteBool(section, QStringLiteral("MSExcel"), ExcelInstalled);
}

bool AcceptDataFolder(const QString &folder, Prompter &prompter) {
    // An empty name never passes as existing. It still gets the creation question, but even a Yes
    // ends in the error box, because the test below refuses it.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    const QString question = QStringLiteral("Папка \"") + folder + QStringLiteral("\" не существует. Создать эту папку?");
    if (prompter.ask(QStringLiteral("Внимание"), question, Prompter::Icon::None, Prompter::Buttons(Prompter::Yes) | Prompter::No) !=
        Prompter::Yes)
        return false;
    // "/path/new/" names the folder "new" as "/path/new" does.
    const QFileInfo info(QDir::cleanPath(folder));
    // mkdir creates only the last level, so a folder whose parent is missing also ends in the
    // error box.
    if (!folder.isEmpty() && QDir(info.absolutePath()).mkdir(info.fileName()))
        return true;
    prompter.ask(QStringLiteral("Ошибка"), QStringLiteral("Не удалось создать папку \"") + folder + QStringLiteral("\"."),
                 Prompter::Icon::None, Prompter::Ok);
    return false;
}
