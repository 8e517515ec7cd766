#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1251, the 8-bit Cyrillic code page of data files, marker files and workbook texts.
// The program works in QString; bytes are converted only where they meet those files.
namespace Cp1251 {

// Decoding byte 0x98, the one byte the code page leaves without a character.
inline constexpr char16_t Replacement = u'\uFFFD';

QChar toUnicode(unsigned char byte);
// The byte of a character, or '?' when the code page has no such character.
char fromUnicode(QChar ch);

QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);

} // namespace Cp1251
