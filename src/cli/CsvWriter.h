#pragma once

#include "data/Orvex2DataRec.h"

#include <QByteArray>
#include <functional>

// The rows of `orvex2-cli csv`: one per reading shown, "record,time,type,label,chain,
// position_kind,position,temperature", numbers with a point. Rows are built as UTF-8 bytes and
// handed to the sink in blocks of about 64 KB, so a large file costs little more than its bytes.
class CsvWriter {
public:
    // Takes a block of whole rows; answers false when it could not write them.
    using Sink = std::function<bool(QByteArrayView block)>;

    explicit CsvWriter(Sink sink);

    void writeHeader();
    void writeRecord(const TOrvex2DataRec &r);
    // Hands on the rows not yet written; false when the sink refused any block.
    bool finish();

    static const QByteArray Header;

private:
    // Room for `bytes` more after what is held, handing the held rows on first when the block is full.
    char *reserve(qsizetype bytes);
    void flush();

    Sink m_sink;
    QByteArray m_block;
    qsizetype m_used = 0;
    bool m_ok = true;
};
