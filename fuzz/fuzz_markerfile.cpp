#include "FuzzSupport.h"
#include "app/ScriptedPrompter.h"
#include "operations/MarkerText.h"
#include "util/Cp1251Codec.h"

// The marker file reader on arbitrary bytes, and the packet decoder on arbitrary packets. The
// list keeps its 20 slots, only the first 18 come from a file, what is saved reads back the same;
// a packet fills exactly its five slots with ten characters each.
namespace {

const QStringList &startingList() {
    static const QStringList texts = [] {
        QStringList list;
        for (int i = 0; i < Markers::SlotCount; ++i)
            list.append(QStringLiteral("SLOT %1").arg(i));
        return list;
    }();
    return texts;
}

void checkFile(const QByteArray &bytes) {
    const QString path = Fuzz::scratchFile(QStringLiteral("markers.txt"));
    Fuzz::writeFile(path, bytes);
    ScriptedPrompter prompter;
    QStringList texts = startingList();
    FUZZ_CHECK(Markers::LoadFile(path, texts, prompter));
    FUZZ_CHECK(texts.size() == Markers::SlotCount);
    // The lines as the reader sees them: none in an empty file, no empty one after the last end.
    QList<QByteArray> lines = bytes.isEmpty() ? QList<QByteArray>() : bytes.split('\n');
    if (bytes.endsWith('\n'))
        lines.removeLast();
    for (int row = 0; row < Markers::SlotCount; ++row) {
        if (row < Markers::VisibleRows && row < lines.size()) {
            QByteArray line = lines[row];
            if (line.endsWith('\r'))
                line.chop(1);
            FUZZ_CHECK(texts[row] == Cp1251::decode(line));
        } else {
            FUZZ_CHECK(texts[row] == startingList()[row]);
        }
    }

    // Saved and read again: the same bytes in every row.
    const QString saved = Fuzz::scratchFile(QStringLiteral("markers-saved.txt"));
    FUZZ_CHECK(Markers::SaveFile(saved, texts, prompter));
    QStringList back = startingList();
    FUZZ_CHECK(Markers::LoadFile(saved, back, prompter));
    for (int row = 0; row < Markers::VisibleRows; ++row)
        FUZZ_CHECK(Cp1251::encode(back[row]) == Cp1251::encode(texts[row]));
}

void checkPacket(const QByteArray &bytes) {
    const int p = bytes.isEmpty() ? 0 : quint8(bytes[0]) % Markers::PacketCount;
    const QByteArray packet = bytes.mid(1, Markers::PacketBytes);
    QStringList texts = startingList();
    Markers::ReadPacket(texts, p, packet);
    FUZZ_CHECK(texts.size() == Markers::SlotCount);
    for (int slot = 0; slot < Markers::SlotCount; ++slot) {
        if (slot / Markers::SlotsPerPacket == p)
            FUZZ_CHECK(texts[slot].size() == Markers::SlotLength);
        else
            FUZZ_CHECK(texts[slot] == startingList()[slot]);
    }
    // Written back, the packet is stable from the first write on. (Characters the controller
    // shows but the program cannot send, such as ©, ^ or v, go back as spaces.)
    const QByteArray rebuilt = Markers::BuildPacket(texts, p);
    FUZZ_CHECK(rebuilt.size() == Markers::PacketBytes);
    QStringList again = startingList();
    Markers::ReadPacket(again, p, rebuilt);
    FUZZ_CHECK(Markers::BuildPacket(again, p) == rebuilt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Fuzz::app();
    const QByteArray bytes = Fuzz::input(data, size);
    checkFile(bytes);
    checkPacket(bytes);
    return 0;
}
