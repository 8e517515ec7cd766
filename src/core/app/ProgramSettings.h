#pragma once

#include <QString>

class IniFile;
class Prompter;

// The values the settings dialog edits, live for the whole run.
struct ProgramSettings {
    QString DataFilesDir;
    bool GroupDataByTkLabel = true;
    bool ExcelInstalled = false; // the hidden check box; false at every start, only ever written

    // Writes "GroupDataByTkLabel", "DataFiles" and "MSExcel" of "PrgSettings", in this order.
    void write(IniFile &ini) const;
};

// The dialog's check of the chosen data folder: an existing folder is accepted; a missing one is
// offered for creation (its last level only). Answers true when the dialog may close.
bool AcceptDataFolder(const QString &folder, Prompter &prompter);
