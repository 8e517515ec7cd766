#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The CRC-16 of the Modbus standard (reflected polynomial 0xA001, initial value 0xFFFF, no final
// exclusive-or), returned as the standard's table routine returns it: the register's low byte in
// the high half. "123456789" gives 0x374B.
quint16 TextCrc16(QByteArrayView bytes);

// The same register fed piece by piece: TextCrc16(a + b) is the value after add(a) and add(b).
class Crc16Register {
public:
    void add(QByteArrayView bytes);
    quint16 value() const { return quint16((m_hi << 8) | m_lo); }

private:
    quint8 m_hi = 0xFF;
    quint8 m_lo = 0xFF;
};

// Four upper-case hexadecimal digits.
QString Crc16Text(quint16 crc);
