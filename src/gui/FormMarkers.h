#pragma once

#include <QWidget>
#include <functional>

class QAction;
class QPushButton;
class QTableWidget;
class MarkerExchange;
class Prompter;

// The markers window: the controller's object markers, one per row, edited in place (capitals and
// the characters the controller shows, ten at most), read from and written to the controller by
// the main window's commands, saved to and loaded from a marker file. Not modal; it lives as long
// as the main window.
class TFormMarkers : public QWidget {
    Q_OBJECT
public:
    TFormMarkers(MarkerExchange &markers, Prompter &prompter, QAction *readMarkers, QAction *writeMarkers,
                 QWidget *parent = nullptr);

    QTableWidget *StringGridMarkers;
    QPushButton *ButtonReadMarkers, *ButtonWriteMarkers, *ButtonSaveMarkersToFile, *ButtonLoadMarkersFromFile;

    // The file dialogs; tests answer them. An empty name means the dialog was cancelled.
    std::function<QString()> askSaveFileName;
    std::function<QString()> askOpenFileName;

    void ButtonSaveMarkersToFileClick();
    void ButtonLoadMarkersFromFileClick();

private:
    void showTexts();
    void StringGridMarkersSetEditText(int row, const QString &text);

    MarkerExchange &m_markers;
    Prompter &m_prompter;
};
