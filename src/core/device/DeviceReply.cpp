/*
 * Matches an accepted reply to the request it should answer, and formats the reply's header for
 * the log.
 */
#include "DeviceReply.h"

#include "Registers.h"

bool AnswersRequest(const DeviceReply &reply, const LastCommandInfo &request) {
    const bool functionFits = request.command == CMD_WRITE
                                  ? reply.function == CMD_WRITE
                                  : reply.function == CMD_READ || reply.function == REPLY_NOT_READY;
    // The offset is compared with byte 5 of the reply buffer, not with ReplyOffset.
    if (!functionFits || reply.ReplyRegAddr != request.reg || reply.bytes[5] != request.offset)
        return false;
    // Other registers carry no record number, so a match on function, register and offset is
    // enough.
    if (!IsRecordRegister(request.reg))
        return true;
    const bool currentData = request.reg == CURRDATA_SYS_REG_ADR || request.reg == CURRDATA_DAT_REG_ADR;
    return reply.recordNumber == (currentData ? 0u : request.recordNumber);
}

QString DescribeReply(const DeviceReply &reply) {
    const auto hex = [](uint v, int digits) {
        // Upper-case hex padded with zeros: function 3 prints as "03", register 0x1A as "001A".
        return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("функция %1, регистр %2, смещение %3, запись %4")
        .arg(hex(reply.function, 2), hex(reply.ReplyRegAddr, 4))
        .arg(reply.bytes[5])
        .arg(reply.recordNumber);
}
