#pragma once

#include "app/Prompter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The controller's list of object markers: 20 texts of up to 10 characters, exchanged in four
// packets of five slots. The markers window shows the first 18; the last two travel with the
// packets but are never edited or filed.
namespace Markers {

inline constexpr int SlotCount = 20;
inline constexpr int VisibleRows = 18;
inline constexpr int SlotLength = 10;
inline constexpr int PacketCount = 4;
inline constexpr int SlotsPerPacket = 5;
inline constexpr int PacketBytes = SlotsPerPacket * SlotLength;

// Packet p (0..3) of the list: each slot's first ten characters in the controller's codes,
// filled up with the code of a space.
QByteArray BuildPacket(const QStringList &texts, int p);
// Puts the five slots of packet p into the list as ten characters each, trailing spaces included.
void ReadPacket(QStringList &texts, int p, const QByteArray &packet);

// What a marker cell keeps of typed text: capitals, only the characters the controller shows in
// markers, at most ten.
QString EditFilter(const QString &typed);

// The marker file: the first 18 texts, one per line ended by CR LF, in Windows-1251. The file is
// replaced only when all of it has been written. A folder that is missing is created (one level).
// Failures are shown in a "Внимание!" box and answered false.
bool SaveFile(const QString &fileName, const QStringList &texts, Prompter &prompter);
// Reads up to 18 lines into the first rows of the list, unchanged; rows past the last line keep
// their text.
bool LoadFile(const QString &fileName, QStringList &texts, Prompter &prompter);

} // namespace Markers
