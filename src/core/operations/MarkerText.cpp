/*
 * Converts the marker list to and from the controller's packet bytes, filters typed cell text, and
 * saves and loads the 18 visible rows as a text file. In a packet, slot i of packet p is row p*5+i
 * and takes bytes 10*i to 10*i+9. AnsiCharToDevice and DeviceCharToAnsi convert each character.
 */
#include "MarkerText.h"

#include "data/DeviceCharset.h"
#include "util/Cp1251Codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Markers {

QByteArray BuildPacket(const QStringList &texts, int p) {
    // Example: for p = 2 the packet covers rows 10..14, and row 12's text lands at bytes 20..29.
    // Characters past the tenth are dropped, and rows beyond the list stay blank.
    QByteArray packet(PacketBytes, char(AnsiCharToDevice(u' ')));
    for (int i = 0; i < SlotsPerPacket; ++i) {
        const int row = SlotsPerPacket * p + i;
        const QString text = row < texts.size() ? texts[row] : QString();
        for (int j = 0; j < SlotLength && j < text.size(); ++j)
            packet[SlotLength * i + j] = char(AnsiCharToDevice(text[j]));
    }
    return packet;
}

void ReadPacket(QStringList &texts, int p, const QByteArray &packet) {
    // The list grows to 20 first so that every row index p*5+i, up to 19, exists.
    while (texts.size() < SlotCount)
        texts.append(QString());
    for (int i = 0; i < SlotsPerPacket; ++i) {
        QString text;
        for (int j = 0; j < SlotLength; ++j) {
            const int k = SlotLength * i + j;
            // A packet shorter than 50 bytes is read as if padded with the device's space code.
            text += DeviceCharToAnsi(k < packet.size() ? quint8(packet[k]) : AnsiCharToDevice(u' '));
        }
        texts[SlotsPerPacket * p + i] = text;
    }
}

namespace {

// Windows-1251 code of a character, or -1 when the code page has none.
int codeOf(QChar ch) {
    const char byte = Cp1251::fromUnicode(ch);
    // fromUnicode answers '?' for a character without a code, so a '?' that was not typed as '?'
    // means the code page has none.
    if (byte == '?' && ch != u'?')
        return -1;
    return quint8(byte);
}

int capitalOf(int code) {
    // In Windows-1251 the lower-case Latin letters and the Cyrillic ones from 0xE0 lie 0x20 above
    // their capitals; for example 'a' (0x61) becomes 'A' (0x41).
    if ((code >= 'a' && code <= 'z') || code >= 0xE0)
        return code - 0x20;
    return code;
}

// Blank to colon, "<" to "Z", backslash, tilde, "№", А to И and К to Я.
bool allowedInMarker(int code) {
    return (code >= 0x20 && code <= 0x3A) || (code >= 0x3C && code <= 0x5A) || code == 0x5C || code == 0x7E ||
           code == 0xB9 || (code >= 0xC0 && code <= 0xC8) || (code >= 0xCA && code <= 0xDF);
}

} // namespace

QString EditFilter(const QString &typed) {
    QString kept;
    for (QChar ch : typed) {
        const int code = codeOf(ch);
        if (code < 0)
            continue;
        const int capital = capitalOf(code);
        if (allowedInMarker(capital))
            kept += Cp1251::toUnicode(quint8(capital));
        // Rejected characters don't count toward the ten, and the loop stops once ten are kept.
        if (kept.size() == SlotLength)
            break;
    }
    return kept;
}

namespace {

void warn(Prompter &prompter, const QString &text) {
    prompter.ask(QString::fromUtf16(QuestionCaption), text, Prompter::Icon::Warning, Prompter::Ok);
}

} // namespace

bool SaveFile(const QString &fileName, const QStringList &texts, Prompter &prompter) {
    const QString failure = QStringLiteral("Не удалось создать файл ") + fileName +
                            QStringLiteral("\r\nВозможно установлена защита от записи");
    const QFileInfo info(fileName);
    const QDir folder = info.absoluteDir();
    // QDir::mkdir makes only the last folder, so a missing parent makes the save fail with the
    // warning.
    if (!folder.exists() && !QDir().mkdir(folder.absolutePath())) {
        warn(prompter, failure);
        return false;
    }
    QByteArray bytes;
    for (int row = 0; row < VisibleRows; ++row)
        bytes += Cp1251::encode(row < texts.size() ? texts[row] : QString()) + "\r\n";
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        warn(prompter, failure);
        return false;
    }
    return true;
}

bool LoadFile(const QString &fileName, QStringList &texts, Prompter &prompter) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(prompter, QStringLiteral("Ошибка при доступе к файлу ") + fileName +
                           QStringLiteral("\r\nВозможно файл не существует"));
        return false;
    }
    while (texts.size() < SlotCount)
        texts.append(QString());
    for (int row = 0; row < VisibleRows && !file.atEnd(); ++row) {
        QByteArray line = file.readLine();
        // LF is stripped and then CR, so lines ended by CR LF or by LF alone load the same; rows
        // 18 and 19 are never touched.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        texts[row] = Cp1251::decode(line);
    }
    return true;
}

} // namespace Markers
