/*
 * Converts between the controller's 8-bit codes and Unicode, going through Windows-1251 bytes.
 * DecodeTable gives the byte of each code 0x00..0x68, and EncodeTable gives the code of each of
 * the 256 bytes. Both tables are built at compile time. The text functions apply the
 * single-character ones code by code, so the output is always as long as the input.
 */
#include "DeviceCharset.h"

#include "util/Cp1251Codec.h"

#include <array>

namespace {

// Both the code written for every character without a code of its own and the value the encode
// table starts from.
constexpr quint8 SpaceCode = 0x40;
// Codes from this value up have no table entry and read as a space.
constexpr int DecodedCodes = 0x69;

// Windows-1251 byte of each controller code 0x00..0x68.
constexpr std::array<quint8, DecodedCodes> buildDecodeTable() {
    // Every index 0x00..0x68 is assigned by exactly one of the steps below.
    std::array<quint8, DecodedCodes> t{};
    for (int c = 0x00; c <= 0x08; ++c)
        t[c] = quint8(0xC0 + c); // А..И
    // The offset starts at 0xCA, so code 0x09 follows code 0x08 although their bytes are two
    // apart.
    for (int c = 0x09; c <= 0x1E; ++c)
        t[c] = quint8(0xCA + c - 0x09); // К..Я, no Й
    for (int c = 0x1F; c <= 0x38; ++c)
        t[c] = quint8(0x41 + c - 0x1F); // A..Z
    t[0x39] = 0xA9;                     // ©
    t[0x3A] = 0xAE;                     // ®
    t[0x3B] = 0xA7;                     // §
    t[0x3C] = 0x5E;                     // ^
    t[0x3D] = 0x76;                     // v
    t[0x3E] = 0x9B;                     // ›
    t[0x3F] = 0x8B;                     // ‹
    for (int c = 0x40; c <= 0x4F; ++c)
        t[c] = quint8(0x20 + c - 0x40); // space .. /
    t[0x50] = 0x5C;                     // backslash
    t[0x51] = 0x3A;                     // :
    for (int c = 0x52; c <= 0x56; ++c)
        t[c] = quint8(0x3C + c - 0x52); // < = > ? @
    t[0x57] = 0x7E;                     // ~
    t[0x58] = 0xAA;                     // Є
    t[0x59] = 0x95;                     // •
    t[0x5A] = 0xB9;                     // №
    t[0x5B] = 0xA5;                     // Ґ
    t[0x5C] = 0x78;                     // x
    t[0x5D] = 0xA4;                     // ¤
    for (int c = 0x5E; c <= 0x67; ++c)
        t[c] = quint8(0x30 + c - 0x5E); // 0..9
    t[0x68] = 0x3A;                     // a second code for the colon
    return t;
}

// Controller code of each Windows-1251 byte; a space for every byte without its own code.
constexpr std::array<quint8, 256> buildEncodeTable() {
    std::array<quint8, 256> t{};
    // Filled first, so only the bytes set below have a code of their own; the rest are written as
    // a space.
    for (auto &code : t)
        code = SpaceCode;
    // Each range mirrors a decode range. A few bytes the decoder produces, such as 0x5E and 0x76,
    // are not set here, so they can be read but not written.
    for (int b = 0x20; b <= 0x2F; ++b)
        t[b] = quint8(0x40 + b - 0x20);
    for (int b = 0x30; b <= 0x39; ++b)
        t[b] = quint8(0x5E + b - 0x30);
    // Only 0x51 is given to the colon, so code 0x68 decodes to it but is never written.
    t[0x3A] = 0x51;
    for (int b = 0x3C; b <= 0x40; ++b)
        t[b] = quint8(0x52 + b - 0x3C);
    for (int b = 0x41; b <= 0x5A; ++b)
        t[b] = quint8(0x1F + b - 0x41);
    t[0x5C] = 0x50;
    t[0x78] = 0x5C;
    t[0x7E] = 0x57;
    t[0x95] = 0x59;
    t[0xA4] = 0x5D;
    t[0xA5] = 0x5B;
    t[0xA7] = 0x3B;
    t[0xAA] = 0x58;
    t[0xB9] = 0x5A;
    for (int b = 0xC0; b <= 0xC8; ++b)
        t[b] = quint8(b - 0xC0);
    // Byte 0xC9 is skipped, matching the gap in the decode table, so it stays a space.
    for (int b = 0xCA; b <= 0xDF; ++b)
        t[b] = quint8(0x09 + b - 0xCA);
    return t;
}

constexpr auto DecodeTable = buildDecodeTable();
constexpr auto EncodeTable = buildEncodeTable();

} // namespace

QChar DeviceCharToAnsi(quint8 code) {
    // Guards the table index: codes from 0x69 to 0xFF read as a space.
    if (code >= DecodedCodes)
        return QChar(u' ');
    return Cp1251::toUnicode(DecodeTable[code]);
}

quint8 AnsiCharToDevice(QChar ch) {
    // The codec answers '?' for characters outside the code page; only a real '?' has a code.
    if (ch == u'?')
        return EncodeTable[quint8('?')];
    // A character outside the code page comes back as '?', which is why a real '?' is handled
    // before this call.
    const char byte = Cp1251::fromUnicode(ch);
    if (byte == '?')
        return SpaceCode;
    return EncodeTable[quint8(byte)];
}

QString DeviceTextToAnsi(QByteArrayView codes) {
    QString text;
    // Exactly one character per code.
    text.reserve(codes.size());
    for (char c : codes)
        text += DeviceCharToAnsi(quint8(c));
    return text;
}

QByteArray AnsiTextToDevice(const QString &text) {
    QByteArray codes;
    codes.reserve(text.size());
    for (QChar ch : text)
        codes.append(char(AnsiCharToDevice(ch)));
    return codes;
}
