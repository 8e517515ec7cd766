#pragma once

#include "app/ProgramSettings.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Prompter;

// The program settings dialog: the data folder and the grouping of the chains.
class TFormPrgSettings : public QDialog {
    Q_OBJECT
public:
    TFormPrgSettings(Prompter &prompter, QWidget *parent = nullptr);

    // Loads the controls from the values; after an accepted exec() values() holds the choice.
    void load(const ProgramSettings &values);
    ProgramSettings values() const;

    QGroupBox *GroupBoxPaths;
    QLabel *Label1;
    QLineEdit *JvDirectoryEditDataDir;
    QPushButton *ButtonBrowse;
    QGroupBox *RadioGroupGroupDataBy;
    QRadioButton *RadioByNumber, *RadioByLabel;
    QCheckBox *JvCheckBoxExcelInstalled;
    QPushButton *ButtonCancel, *ButtonApply;

private:
    void ButtonApplyClick();
    void browse();

    Prompter &m_prompter;
};
