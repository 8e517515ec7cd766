/*
 * Lays out one output report for a command, and prints byte buffers for the log.
 */
#include "CommandFrame.h"

#include "Registers.h"

CommandFrame BuildCommandFrame(quint8 command, quint16 reg, quint8 offset, const CommandData &data,
                               quint32 recordNumber) {
    // The frame is value-initialised, so byte 1 and any unused tail stay zero.
    CommandFrame frame{};
    frame[0] = 1;
    frame[2] = command;
    // Register 0x1234 goes in as 0x12 then 0x34.
    frame[3] = quint8(reg >> 8);
    frame[4] = quint8(reg & 0xFF);
    frame[5] = offset;
    if (recordNumber != NoRecordNumber)
        for (int i = 0; i < 4; ++i)
            frame[6 + i] = quint8(recordNumber >> (8 * (3 - i)));
    if (command == CMD_WRITE)
        for (int i = 0; i < RegSize(reg); ++i)
            frame[6 + i] = data[i];
    return frame;
}

QString HexBytes(const quint8 *bytes, int count) {
    QString text;
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 ").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    return text;
}
