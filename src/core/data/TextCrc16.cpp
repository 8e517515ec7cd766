#include "TextCrc16.h"

#include <array>

namespace {

// The standard's routine shifts each byte through the register with a table of 256 entries. As
// one 16-bit register R (its low byte the standard's "high" byte): R = (R >> 8) ^ T[(R ^ byte) & 0xFF].
// Four tables let four bytes go in at once: Tk[i] is T[i] followed by k zero bytes.
struct CrcTables {
    std::array<std::array<quint16, 256>, 4> t{};
    constexpr CrcTables() {
        for (int i = 0; i < 256; ++i) {
            quint16 crc = quint16(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
            t[0][i] = crc;
        }
        for (int k = 1; k < 4; ++k)
            for (int i = 0; i < 256; ++i)
                t[k][i] = quint16((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    }
};

constexpr CrcTables Tables;

} // namespace

void Crc16Register::add(QByteArrayView bytes) {
    const auto &t = Tables.t;
    quint16 r = quint16(m_hi | (m_lo << 8));
    const auto *p = reinterpret_cast<const quint8 *>(bytes.data());
    const quint8 *const end = p + bytes.size();
    for (; end - p >= 4; p += 4) {
        const quint16 x = r ^ quint16(p[0] | (p[1] << 8));
        r = t[3][x & 0xFF] ^ t[2][x >> 8] ^ t[1][p[2]] ^ t[0][p[3]];
    }
    for (; p < end; ++p)
        r = quint16((r >> 8) ^ t[0][(r ^ *p) & 0xFF]);
    m_hi = quint8(r & 0xFF);
    m_lo = quint8(r >> 8);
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
