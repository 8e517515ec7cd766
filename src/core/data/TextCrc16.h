#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The CRC-16 of the Modbus standard (reflected polynomial 0xA001, initial value 0xFFFF, no final
// exclusive-or), returned as the standard's table routine returns it: the register's low byte in
// the high half. "123456789" gives 0x374B.
quint16 TextCrc16(QByteArrayView bytes);

// Four upper-case hexadecimal digits.
QString Crc16Text(quint16 crc);
