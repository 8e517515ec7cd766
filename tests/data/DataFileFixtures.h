#pragma once

#include "RecordFixtures.h"
#include "app/ScriptedPrompter.h"
#include "data/DataFileReader.h"
#include "data/SignedLines.h"
#include "util/Cp1251Codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Data files made by the program's own writing code, and a reader with everything it needs.
namespace Fixtures {

#ifdef ORVEX2_DATA_FIXTURES
// Whole data files whose bytes and signatures were worked out apart from the program, by
// fixtures/make_fixtures.py (tests given their folder with orvex2_reads_data_fixtures).
inline QString independentFixture(const QString &name) {
    return QStringLiteral(ORVEX2_DATA_FIXTURES) + u'/' + name;
}
#endif
inline QByteArray fileBytes(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline const DataFileIdentity Identity{3, 0x0105, 42};
inline const QDateTime SavedAt = QDateTime(QDate(2024, 12, 9), QTime(14, 3, 7));

// The lines of a file with these records: header and blocks, then (when signed) the blank line
// and the signature.
inline QStringList fileLines(const QList<TOrvex2DataRec> &records, const FormatSettings &fs,
                             bool signedFile = true) {
    QStringList lines = DataFileFormat::HeaderLines(Identity, SavedAt);
    QString unit;
    for (const TOrvex2DataRec &r : records)
        lines += DataFileFormat::RecordLines(r, unit, fs);
    if (signedFile) {
        lines.append(DataFileFormat::Blank);
        QString signature;
        for (const QString &line : lines)
            signature = NextSignature(Cp1251::encode(line), signature);
        lines.append(signature);
    }
    return lines;
}

inline void writeLines(const QString &path, const QStringList &lines) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (const QString &line : lines)
        f.write(Cp1251::encode(line) + "\r\n");
}

inline QStringList readLines(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QStringList lines = Cp1251::decode(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Runs the reader with a scripted prompter; logging is on so "FReadErrors.txt" is written in
// the current folder, which the harness points at its own temporary folder.
struct ReadHarness {
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    EventLog log{dir.filePath(QStringLiteral("test.log")), true, FormatSettings::with(u',', u'.')};
    DiagnosticList memo;
    ScriptedPrompter prompter;
    DataFileState state;
    bool cancel = false;
    quint64 count = 0;
    QList<TOrvex2DataRec> records;
    RecordsOrigin origin; // as the program keeps it with its memory records
    int resets = 0;
    DataFileReadContext context;

    explicit ReadHarness(const FormatSettings &fs = FormatSettings::with(u',', u'.'))
        : context{prompter, RecordLog{log, memo, fs},
                  state,    cancel,
                  count,    [this](const TOrvex2DataRec &r) { records.append(r); }} {
        QDir::setCurrent(dir.path());
        context.resetDataPanels = [this] {
            ++resets;
            records.clear();
            origin = RecordsOrigin{};
        };
        context.recordsOrigin = [this](const RecordsOrigin &o) { origin = o; };
    }
    ~ReadHarness() { QDir::setCurrent(oldCwd); }

    QString path(const QString &name = QStringLiteral("data.ox2")) const { return dir.filePath(name); }
    DataFileReadResult read(const QString &name = QStringLiteral("data.ox2")) {
        return ReadDataFile(path(name), context);
    }
    QStringList readErrors() const {
        QFile f(dir.filePath(ReadErrorsFileName)); // private dump files are UTF-8
        f.open(QIODevice::ReadOnly);
        QStringList lines;
        for (const QString &l :
             QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines.append(l.section(QStringLiteral(": "), 1)); // without the time stamp
        return lines;
    }
};

} // namespace Fixtures
