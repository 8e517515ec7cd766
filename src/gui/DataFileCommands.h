#pragma once

#include "app/Actions.h"

#include <QObject>
#include <array>
#include <QString>

class Session;
struct DataFileReadProgress;
struct DataFileReadResult;
class TFormMain;

// "Открыть файл данных" and "Сохранить данные из памяти ОРВЕКС2": the file dialogs, and what a
// reading shows in the main window (the progress bar over the file's size and the count of blocks,
// the identity panel, the pink memory grid of an unsigned file, the status panel). A reading can
// be stopped like a download, with "Прервать" or Esc; what was read so far stays.
class DataFileCommands : public QObject {
    Q_OBJECT
public:
    DataFileCommands(TFormMain &window, Session &session);

    void ActionDataFileOpenExecute();
    void ActionSaveDataToFileExecute();
    // The commands once their dialogs were accepted with the given file name.
    void ActionDataFileOpenAccept(const QString &name);
    void ActionSaveDataToFileAccept(const QString &name);

    // The dialogs' filter: data files, shown with either case of the extension.
    static QString FileFilter();
    // The help topic of the open and save dialogs.
    static constexpr int HelpContext = 11;
    // The file the save dialog offers: in the folder last saved into during this run (else the
    // data-files folder), named after the controller and the day.
    QString SaveDialogProposal() const;

signals:
    // A data file was opened (wholly or up to a stop) or saved.
    void dataFileUsed(const QString &name);

private:
    // Which commands were enabled before a reading took all but its stop away.
    using CommandsEnabled = std::array<bool, ActionCount>;
    bool refusedWithoutRecords() const;
    void beginReadProgress();
    void showReadProgress(const DataFileReadProgress &progress);
    void endReadProgress(const CommandsEnabled &enabledBefore);
    void showFileIdentity(const QString &name, const DataFileReadResult &result);

    TFormMain &m_window;
    Session &m_session;
    QString m_lastSaveFolder; // kept for the run only
};
