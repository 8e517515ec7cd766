#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QtGlobal>

// The controller's own 8-bit character set, used for record labels and object markers.
// Decoding and encoding are not inverse: some characters can be read but are written as a space,
// and the colon has two codes of which only 0x51 is written.

// The character of a controller code. Codes 0x69..0xFF have no character and read as a space.
QChar DeviceCharToAnsi(quint8 code);
// The controller code of a character; every character without a code gives 0x40 (a space).
quint8 AnsiCharToDevice(QChar ch);

// A whole text, code by code.
QString DeviceTextToAnsi(QByteArrayView codes);
QByteArray AnsiTextToDevice(const QString &text);
