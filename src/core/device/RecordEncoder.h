#pragma once

#include "VirtualScenario.h"

#include <QByteArray>

// Builds the bytes the controller sends for a stored record: the metadata data area and the data
// groups of eight readings.
namespace RecordEncoder {

inline constexpr int MetadataSize = 30;
inline constexpr int ReadingSize = 6;
inline constexpr int ReadingsPerGroup = 8;

// The 30 metadata bytes.
QByteArray Metadata(const VirtualRecord &record);
// The stated record length: the scenario's override or the metadata plus 6 bytes per reading.
quint32 RecordLength(const VirtualRecord &record);
// Number of groups of the record's readings.
int GroupCount(const VirtualRecord &record);
// Group g (1-based): 6 bytes per reading, up to eight readings. Empty for a group out of range.
QByteArray Group(const VirtualRecord &record, int group);
// The controller's character code of one character; unknown characters become a blank (0x40).
quint8 DeviceCode(QChar ch);
// Ten controller codes of a label, filled with blanks, longer text cut.
QByteArray Label(const QString &text);

} // namespace RecordEncoder
