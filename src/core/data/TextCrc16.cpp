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

void Crc16Register::add(QByteArrayView bytes) {
    quint8 crcHi = m_hi;
    quint8 crcLo = m_lo;
    for (char c : bytes) {
        const quint8 index = crcHi ^ quint8(c);
        crcHi = crcLo ^ Tables.hi[index];
        crcLo = Tables.lo[index];
    }
    m_hi = crcHi;
    m_lo = crcLo;
}

quint16 TextCrc16(QByteArrayView bytes) {
    Crc16Register crc;
    crc.add(bytes);
    return crc.value();
}

QString Crc16Text(quint16 crc) {
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    const QChar digits[4] = {Hex[crc >> 12], Hex[(crc >> 8) & 0xF], Hex[(crc >> 4) & 0xF], Hex[crc & 0xF]};
    return QString(digits, 4);
}
