#include "TextCrc16.h"

#include <array>

namespace {

// The two tables of the standard's routine, computed from the polynomial: for each index the
// high and the low byte the register takes when that index is shifted through it.
struct CrcTables {
    std::array<quint8, 256> hi{};
    std::array<quint8, 256> lo{};
    constexpr CrcTables() {
        for (int i = 0; i < 256; ++i) {
            quint16 crc = quint16(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
            hi[i] = quint8(crc & 0xFF);
            lo[i] = quint8(crc >> 8);
        }
    }
};

constexpr CrcTables Tables;

} // namespace

quint16 TextCrc16(QByteArrayView bytes) {
    quint8 crcHi = 0xFF;
    quint8 crcLo = 0xFF;
    for (char c : bytes) {
        const quint8 index = crcHi ^ quint8(c);
        crcHi = crcLo ^ Tables.hi[index];
        crcLo = Tables.lo[index];
    }
    return quint16((crcHi << 8) | crcLo);
}

QString Crc16Text(quint16 crc) {
    return QStringLiteral("%1").arg(crc, 4, 16, QChar(u'0')).toUpper();
}
