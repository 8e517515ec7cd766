/*
 * Answers two questions about the register map from fixed case tables: how many data bytes a
 * register holds, and which registers put a record number before their data.
 */
#include "Registers.h"

int RegSize(quint16 reg) {
    switch (reg) {
    case DEVICE_TYPE_REG:
    case SERIAL_NUM_REG:
    case SW_VERSION_REG:
    case 0x0015:
    case 0x0018:
        return 2;
    case HW_VERSION_REG:
    case DEVICE_MODE_REG:
        return 1;
    case 0x0032:
        return 3;
    case MARKERS_LIST:
        return 50;
    case REC_COUNT_REG:
    case M95KOS_SYS_REG_ADR:
    case M95KOS_DAT_REG_ADR:
    case 0x0200:
        return 4;
    case DEVICE_TIME_DATE_REG:
        return 6;
    default:
        return 0; // START_MEAS, ERASE_M95, CURRDATA_* and unknown addresses
    }
}

// For these four registers, reply acceptance expects an 11-byte header instead of a 7-byte one.
bool IsRecordRegister(quint16 reg) {
    return reg == M95KOS_SYS_REG_ADR || reg == M95KOS_DAT_REG_ADR || reg == CURRDATA_SYS_REG_ADR ||
           reg == CURRDATA_DAT_REG_ADR;
}
