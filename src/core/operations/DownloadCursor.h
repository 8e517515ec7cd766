#pragma once

#include "data/Orvex2DataRec.h"
#include "data/RecordDecoder.h"

#include <QtGlobal>

// Where a record fetch stands: the record (or polling cycle) asked for, the data group in flight
// and the record being assembled. Shared by the memory download and chain polling.
struct DownloadCursor {
    qint32 firstRecord = 1;
    qint32 lastRecord = 0;
    qint32 currentRecord = 1; // 1-based record number (polling: cycle number) of the request in flight
    qint32 currentGroup = 1;  // 1-based data group in flight
    qint32 groupCount = 0;
    bool partialLastGroup = false;
    TOrvex2DataRec record;

    // Readings in the current group: n mod 8 in a partial last group, else 8.
    int entriesInCurrentGroup() const {
        const int n = int(record.DataSize / 6);
        return partialLastGroup && currentGroup == groupCount ? n % 8 : 8;
    }
};
