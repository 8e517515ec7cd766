#pragma once

#include <QObject>
#include <QString>

struct ExportSource;
class Session;
class TFormMain;

// "Экспорт в Excel": checks there is something to write, asks for the workbook's name and writes
// the page in front. The dialog offers the name last written during the run.
class ExcelExportCommand : public QObject {
    Q_OBJECT
public:
    ExcelExportCommand(TFormMain &window, Session &session);

    void ExportToExcel();
    // The export once the save dialog was accepted with the given name.
    void ExportToExcelAccept(const QString &chosenName);

    // The export dialog's help topic.
    static constexpr int HelpContext = 10;

private:
    ExportSource source() const;

    TFormMain &m_window;
    Session &m_session;
    QString m_lastName; // kept for the run only
};
