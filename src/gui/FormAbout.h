#pragma once

#include <QDialog>

class QLabel;
class ProgramLogo;

// "О программе...": the program's name, version and build, and the maker's contacts.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // version: the four-part version text, empty when the program has none.
    explicit TFormAbout(const QString &version, QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *LabelVersion, *LabelBuildVersion, *Label4, *LabelURL, *LabelEmail;
    ProgramLogo *Image2;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *linkLabel(const QString &text, const QString &hint);
    static void setHover(QLabel *label, bool hover);
};
