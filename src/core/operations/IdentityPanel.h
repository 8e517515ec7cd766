#pragma once

#include <QObject>
#include <QString>

// The texts of the identity panel at the top of the main window, kept in the core so the window,
// the command line and the tests show the same.
class IdentityPanel : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString LabelDevType, LabelDevSerialNum, LabelDevHwVersion, LabelDevSwVersion, LabelDevMeasCount,
            LabelDevDateTime, LabelDevStatus, LabelDevErrors, LabelDevCharge;
        bool dateTimeRed = false; // LabelDevDateTime in red instead of the window-text colour
    };

    explicit IdentityPanel(QObject *parent = nullptr);

    const Texts &texts() const { return m_texts; }
    // Every label to its bare caption, the clock label empty and in the normal colour.
    void reset();
    void set(QString Texts::*label, const QString &text);
    void setDateTimeRed(bool red);

    static QString DeviceTypeText(quint16 type);
    static QString SerialNumberText(quint16 serial);
    static QString HwVersionText(quint8 version);
    static QString SwVersionText(quint16 version);
    static QString MeasCountText(quint32 count);
    // The count after a measurement or an erase whose new count could not be read.
    static QString MeasCountUnknownText();

signals:
    void changed();

private:
    Texts m_texts;
};
