#pragma once

#include <QtGlobal>

// The controller's command codes and register map. A request names a command, a 16-bit register
// address, an offset byte (group or packet number) and, for the record-holding registers, a
// 32-bit record number.

inline constexpr quint8 CMD_READ = 0x03;
inline constexpr quint8 CMD_WRITE = 0x16;
// Function codes only replies carry.
inline constexpr quint8 REPLY_NOT_READY = 0xE3;
inline constexpr quint8 REPLY_ERROR = 0x0E;

inline constexpr quint16 DEVICE_TYPE_REG = 0x0000;
inline constexpr quint16 SERIAL_NUM_REG = 0x0002;
inline constexpr quint16 HW_VERSION_REG = 0x0004;
inline constexpr quint16 SW_VERSION_REG = 0x0005;
inline constexpr quint16 START_MEAS = 0x0013;
inline constexpr quint16 MARKERS_LIST = 0x0016;
inline constexpr quint16 ERASE_M95 = 0x0017;
inline constexpr quint16 REC_COUNT_REG = 0x0020;
inline constexpr quint16 M95KOS_SYS_REG_ADR = 0x0104;
inline constexpr quint16 M95KOS_DAT_REG_ADR = 0x0108;
inline constexpr quint16 CURRDATA_SYS_REG_ADR = 0x010C;
inline constexpr quint16 CURRDATA_DAT_REG_ADR = 0x0110;
inline constexpr quint16 DEVICE_MODE_REG = 0x0114;
inline constexpr quint16 DEVICE_TIME_DATE_REG = 0x0115;

// The device type register's answer for an ORVEX2.
inline constexpr quint16 Orvex2DeviceType = 0x0105;

// "No record number" in a request.
inline constexpr quint32 NoRecordNumber = 0xFFFFFFFFu;

// Number of data bytes of a register; 0 for an address the map does not know.
int RegSize(quint16 reg);

// Registers whose replies carry the record number in front of the data.
bool IsRecordRegister(quint16 reg);
