#include "FuzzSupport.h"
#include "util/IniFile.h"

#include <QSet>

// The settings-file reader on arbitrary bytes. Every key the file holds reads the same after a
// value is written and the file saved and read again, and the written value reads back.
namespace {

struct Key {
    QString section, key;
};

// The section and key names of the file's lines, as the reader finds them.
QList<Key> keysOf(const QByteArray &bytes) {
    QList<Key> keys;
    QString section;
    for (QString line : QString::fromUtf8(bytes).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2)
            section = line.mid(1, line.size() - 2);
        else if (line.contains(u'=') && !section.isNull())
            keys.append({section, line.left(line.indexOf(u'=')).trimmed()});
        if (keys.size() >= 64)
            break;
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Fuzz::app();
    const QByteArray bytes = Fuzz::input(data, size);
    const QString path = Fuzz::scratchFile(QStringLiteral("fuzz.ini"));
    Fuzz::writeFile(path, bytes);
    const FormatSettings fs = FormatSettings::with(u',', u'.');

    IniFile ini(path, fs);
    const QList<Key> keys = keysOf(bytes);
    QList<QString> before;
    for (const Key &k : keys) {
        before.append(ini.ReadString(k.section, k.key, QStringLiteral("<none>")));
        ini.ReadInteger(k.section, k.key, 0);
        ini.ReadBool(k.section, k.key, false);
        ini.ReadFloat(k.section, k.key, 0.0);
    }

    // A key of our own, in a section of our own.
    const QString section = QStringLiteral("FuzzSection"), key = QStringLiteral("FuzzKey");
    ini.WriteString(section, key, QStringLiteral("value 1"));
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Top"), -42);
    const bool hadTop = ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Top"));
    FUZZ_CHECK(hadTop);
    ini.save();
    const IniFile reread(path, fs);
    FUZZ_CHECK(reread.ReadString(section, key, QString()) == QStringLiteral("value 1"));
    FUZZ_CHECK(reread.ReadInteger(QStringLiteral("Main"), QStringLiteral("Top"), 0) == -42);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Key &k = keys[i];
        const bool ours = (k.section.compare(section, Qt::CaseInsensitive) == 0 &&
                           k.key.compare(key, Qt::CaseInsensitive) == 0) ||
                          (k.section.compare(QStringLiteral("Main"), Qt::CaseInsensitive) == 0 &&
                           k.key.compare(QStringLiteral("Top"), Qt::CaseInsensitive) == 0);
        if (!ours)
            FUZZ_CHECK(reread.ReadString(k.section, k.key, QStringLiteral("<none>")) == before[i]);
    }
    return 0;
}
