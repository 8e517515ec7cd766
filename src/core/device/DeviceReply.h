#pragma once

#include "HidDataModule.h"

// An accepted reply as the operations see it: the receive buffer of that reply and what the
// intake found in its header.
struct DeviceReply {
    ReceiveBufferBytes bytes{};
    quint8 function = 0;
    quint16 ReplyRegAddr = 0;
    quint8 ReplyOffset = 0;
    bool ReplyNotReady = false;
    bool writeNotDone = false; // a write acknowledgement whose byte 6 is not 1
    int dataCount = 0;         // N, header byte 2
    int dataOffset = 6;        // 10 for the record-holding registers
    quint32 recordNumber = 0;

    const quint8 *data() const { return bytes.data() + dataOffset; }
    quint8 dataByte(int i) const { return bytes[size_t(dataOffset + i)]; }
    // Big-endian value of the data bytes from i on.
    quint32 dataBe(int i, int count) const {
        quint32 v = 0;
        for (int k = 0; k < count; ++k)
            v = v << 8 | dataByte(i + k);
        return v;
    }
};

// Whether the reply answers the request: a read by its data or "not ready", a write by its
// acknowledgement; the register and offset asked for; for the memory registers the record asked
// for, for the current-data registers record 0, which their replies always carry.
bool AnswersRequest(const DeviceReply &reply, const LastCommandInfo &request);

// Function, register, offset and record number of a reply, for the event log.
QString DescribeReply(const DeviceReply &reply);
