/*
 * Builds the program settings dialog: the data-folder line with a browse button, the pair of
 * grouping radio buttons and a hidden Excel check box, with Apply and Cancel. The caller fills the
 * controls with load(), runs the dialog and, once it is accepted, reads the choice back with
 * values(). Apply accepts only when AcceptDataFolder agrees to the typed folder, so a refused
 * folder keeps the dialog open.
 */
#include "FormPrgSettings.h"

#include "ContextHelp.h"
#include "DesignScale.h"
#include "app/Prompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormPrgSettings::TFormPrgSettings(Prompter &prompter, QWidget *parent) : QDialog(parent), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Настройки программы"));
    InstallContextHelp(this, 9);
    auto *layout = new QVBoxLayout(this);

    GroupBoxPaths = new QGroupBox(QStringLiteral(" Расположение файлов "), this);
    auto *paths = new QGridLayout(GroupBoxPaths);
    Label1 = new QLabel(QStringLiteral("Файлы данных:"));
    JvDirectoryEditDataDir = new QLineEdit;
    ButtonBrowse = new QPushButton(QStringLiteral("…"));
    ButtonBrowse->setToolTip(QStringLiteral("Выбрать папку"));
    ButtonBrowse->setFixedWidth(32);
    paths->addWidget(Label1, 0, 0, 1, 2);
    paths->addWidget(JvDirectoryEditDataDir, 1, 0);
    paths->addWidget(ButtonBrowse, 1, 1);

    // Both radio buttons sit in this one box, so Qt keeps them mutually exclusive.
    RadioGroupGroupDataBy = new QGroupBox(QStringLiteral(" Группировать данные "), GroupBoxPaths);
    auto *group = new QHBoxLayout(RadioGroupGroupDataBy);
    RadioByNumber = new QRadioButton(QStringLiteral("по № термокосы"));
    RadioByLabel = new QRadioButton(QStringLiteral("по метке термокосы"));
    group->addWidget(RadioByNumber);
    group->addWidget(RadioByLabel);
    paths->addWidget(RadioGroupGroupDataBy, 2, 0, 1, 2);
    layout->addWidget(GroupBoxPaths);

    JvCheckBoxExcelInstalled = new QCheckBox(QStringLiteral("На компьютере установлен Microsoft Excel"), this);
    // Hidden but still loaded and read back, so its value passes through values() unchanged.
    JvCheckBoxExcelInstalled->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonApply = new QPushButton(QStringLiteral("Применить"));
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"));
    // Enter presses Apply, and so also goes through the folder check.
    ButtonApply->setDefault(true);
    buttons->addWidget(ButtonApply);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ButtonApply, &QPushButton::clicked, this, &TFormPrgSettings::ButtonApplyClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TFormPrgSettings::browse);
    // The designed client area, scaled with the type like the main window's panels; never so
    // small that the controls overlap.
    layout->setContentsMargins(6, 6, 6, 6);
    const QSize designed(ScaledWidth(this, 369), ScaledWidth(this, 152));
    // expandedTo takes the larger value in each dimension: a designed 369 × 152 against a size
    // hint of 400 × 140 gives 400 × 152.
    setFixedSize(designed.expandedTo(minimumSizeHint()));
}

// cleanPath drops a trailing separator and toNativeSeparators uses the platform's own, so on
// Windows "C:/data/" is shown as "C:\data"; checking one radio button makes Qt uncheck the other.
void TFormPrgSettings::load(const ProgramSettings &values) {
    // The folder as the operator would type it: no separator at its end.
    JvDirectoryEditDataDir->setText(QDir::toNativeSeparators(QDir::cleanPath(values.DataFilesDir)));
    (values.GroupDataByTkLabel ? RadioByLabel : RadioByNumber)->setChecked(true);
    JvCheckBoxExcelInstalled->setChecked(values.ExcelInstalled);
}

ProgramSettings TFormPrgSettings::values() const {
    ProgramSettings v;
    // The text is taken as typed; only load() cleans it.
    v.DataFilesDir = JvDirectoryEditDataDir->text();
    v.GroupDataByTkLabel = RadioByLabel->isChecked();
    v.ExcelInstalled = JvCheckBoxExcelInstalled->isChecked();
    return v;
}

void TFormPrgSettings::ButtonApplyClick() {
    if (AcceptDataFolder(JvDirectoryEditDataDir->text(), m_prompter))
        accept();
}

void TFormPrgSettings::browse() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Файлы данных"), JvDirectoryEditDataDir->text());
    // An empty result means the folder dialog was cancelled, which keeps the folder already in the
    // line.
    if (!folder.isEmpty())
        JvDirectoryEditDataDir->setText(folder);
}
