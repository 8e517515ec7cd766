/*
 * Keeps the identity panel's label texts and signals changed after every edit, so each view
 * redraws from texts(). The static helpers build the text a label gets from a controller value,
 * each starting with the same caption that reset() puts on that label.
 */
#include "IdentityPanel.h"

#include "device/Registers.h"

IdentityPanel::IdentityPanel(QObject *parent) : QObject(parent) {
    reset();
}

void IdentityPanel::reset() {
    // Assigning a default Texts first empties the four labels not set below and turns dateTimeRed
    // off.
    m_texts = Texts{};
    m_texts.LabelDevType = QStringLiteral("Устройство: ");
    m_texts.LabelDevSerialNum = QStringLiteral("Серийный №: ");
    m_texts.LabelDevHwVersion = QStringLiteral("Аппаратная версия: ");
    m_texts.LabelDevSwVersion = QStringLiteral("Версия ПО: ");
    m_texts.LabelDevMeasCount = QStringLiteral("Записей в памяти: ");
    emit changed();
}

void IdentityPanel::set(QString Texts::*label, const QString &text) {
    // label is a pointer to a member of Texts, so one setter serves every label, as in
    // set(&Texts::LabelDevSerialNum, SerialNumberText(42)).
    m_texts.*label = text;
    emit changed();
}

void IdentityPanel::setDateTimeRed(bool red) {
    m_texts.dateTimeRed = red;
    emit changed();
}

QString IdentityPanel::DeviceTypeText(quint16 type) {
    return QStringLiteral("Устройство: ") +
           (type == Orvex2DeviceType ? QStringLiteral("ОРВЕКС2") : QString());
}

QString IdentityPanel::SerialNumberText(quint16 serial) {
    return QStringLiteral("Серийный №: %1").arg(serial, 5, 10, QLatin1Char('0'));
}

QString IdentityPanel::HwVersionText(quint8 version) {
    return QStringLiteral("Аппаратная версия: %1").arg(version);
}

QString IdentityPanel::SwVersionText(quint16 version) {
    // The high byte is the major number and the low byte gives two digits: 0x0105 gives 1.05,
    // 0x020A gives 2.10.
    return QStringLiteral("Версия ПО: %1.%2").arg(version >> 8).arg(version & 0xFF, 2, 10, QLatin1Char('0'));
}

QString IdentityPanel::MeasCountText(quint32 count) {
    return QStringLiteral("Записей в памяти: %1").arg(count);
}

QString IdentityPanel::MeasCountUnknownText() {
    return QStringLiteral("Записей в памяти: ?");
}
