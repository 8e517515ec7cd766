#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The 64 data bytes a caller passes with a command; for a write its first RegSize bytes are the
// register's new content.
using CommandData = std::array<quint8, 64>;

// One output report: the report ID and 64 bytes.
inline constexpr int CommandFrameSize = 65;
using CommandFrame = std::array<quint8, CommandFrameSize>;

// The last command written completely, kept so it can be sent again.
struct LastCommandInfo {
    quint8 command = 0;
    quint16 reg = 0;
    quint8 offset = 0;
    CommandData data{};
    quint32 recordNumber = 0;
};

// Report ID 1, 0, command, register high and low, offset, the record number most significant
// byte first (unless it is "none"), and for a write the register's RegSize data bytes from byte 6.
CommandFrame BuildCommandFrame(quint8 command, quint16 reg, quint8 offset, const CommandData &data,
                               quint32 recordNumber);

// Bytes as two uppercase hexadecimal digits, each followed by a blank.
QString HexBytes(const quint8 *bytes, int count);
