/*
 * Reads a data file through a line reader that keeps a running signature: HeaderParser checks the
 * header lines and takes the device identity, then FileReader reads three-line blocks until a
 * blank line, whose next line is compared with that running signature. Each block whose first line
 * starts with N is rebuilt by BlockParser into a copy of a buffer record, so fields the block does
 * not set keep the previous block's values. A failed check throws Dropped, which logs the lines
 * and skips the block, or DamagedFile, which stops the reading. Rebuilt records go to the
 * context's addRecord, and commitRecords runs however the reading ended. VerifyDataFileSignature
 * repeats the name, header and signature checks over raw bytes without rebuilding records, and
 * IdentityLabels turns an identity into display texts.
 */
#include "DataFileReader.h"

#include "SignedLines.h"
#include "util/ProgressPacer.h"
#include "util/StringFunc.h"

#include <QFile>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

using namespace DataFileFormat;

namespace {

// Caption of every warning box that FileReader::fail shows.
const QString CaptionAttention = QString::fromUtf16(QuestionCaption);

// A whole number: an optional sign and digits, nothing else.
std::optional<qint64> toInteger(QStringView s) {
    const bool negative = s.startsWith(u'-');
    // A leading '+' is accepted and skipped like '-'.
    qsizetype i = (negative || s.startsWith(u'+')) ? 1 : 0;
    // Rejects empty text, a bare sign and more than 18 digits: "-" gives i == size == 1.
    if (i == s.size() || s.size() - i > 18)
        return std::nullopt;
    qint64 value = 0; // 18 digits never overflow
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return std::nullopt;
        // Only ASCII digits are accepted, so "-042" gives 42 and then -42.
        value = value * 10 + (s[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

// Both bounds are inclusive: "23" passes 0..23, "24" fails.
std::optional<qint64> toIntegerIn(QStringView s, qint64 low, qint64 high) {
    const auto v = toInteger(s);
    return (v && *v >= low && *v <= high) ? v : std::nullopt;
}

// Where the field that starts at `from` ends: the next tab, or -1. The fields of the reading lines
// are a few characters long, where a plain loop is quicker than a vectorised search.
qsizetype tabFrom(const QString &line, qsizetype from) {
    const QChar *const text = line.constData();
    for (qsizetype i = from; i < line.size(); ++i)
        if (text[i] == u'\t')
            return i;
    return -1;
}

// The text after position p with the blanks and control characters at its start removed.
QString afterTrimmed(const QString &s, qsizetype p) {
    qsizetype i = p;
    // Every character up to U+0020 counts as blank, tabs included.
    while (i < s.size() && s[i] <= u' ')
        ++i;
    return s.mid(i);
}

// A check of a block failed: the block is dropped, the lines go to "FReadErrors.txt".
struct Dropped {
    // Every line is dumped to the errors file in this order.
    QStringList lines;
};
// The file cannot be read on: it is reported as damaged.
struct DamagedFile {};

// Reads the header's six lines in a fixed order; the fourth is not checked, and the sixth is read
// only so that the reader stands at the first block on success.
class HeaderParser {
public:
    explicit HeaderParser(SignedLineReader &in) : m_in(in) {}

    std::optional<DataFileIdentity> parse() {
        if (!m_in.ReadSignedLine().startsWith(Title))
            return std::nullopt;
        const auto identity = parseVersions(m_in.ReadSignedLine());
        // The saved line is read only when the versions line parsed.
        if (!identity || !m_in.ReadSignedLine().startsWith(SavedPrefix))
            return std::nullopt;
        m_in.ReadSignedLine();
        const QString warning = m_in.ReadSignedLine();
        m_in.ReadSignedLine();
        // The sixth line is consumed before the warning is judged, so a good header always uses
        // exactly six lines.
        return warning.startsWith(Warning) ? identity : std::nullopt;
    }

private:
    // Expects HwPrefix, hw, SwMarker, major.minor, SerialMarker, serial; e.g. hw "3", sw "1.05",
    // serial "42" give DevSwVersion (1 << 8) | 5 = 0x0105, and the narrowing casts keep only the
    // low bits.
    static std::optional<DataFileIdentity> parseVersions(const QString &line) {
        if (!line.startsWith(HwPrefix))
            return std::nullopt;
        const qsizetype p = line.indexOf(SwMarker);
        const qsizetype q = line.indexOf(SerialMarker);
        if (p < 0 || q < 0)
            return std::nullopt;
        const auto hw = toInteger(QStringView(line).mid(HwPrefix.size(), p - HwPrefix.size()));
        const QStringView sw = QStringView(line).mid(p + SwMarker.size(), q - p - SwMarker.size());
        const qsizetype dot = sw.indexOf(u'.');
        const auto serial = toInteger(QStringView(line).mid(q + SerialMarker.size()));
        // q < p rejects a serial marker that comes before the software marker.
        if (!hw || dot < 0 || !serial || q < p)
            return std::nullopt;
        const auto major = toInteger(sw.left(dot));
        const auto minor = toInteger(sw.mid(dot + 1));
        if (!major || !minor)
            return std::nullopt;
        DataFileIdentity id;
        id.DevHwVersion = quint8(*hw);
        id.DevSwVersion = quint16(((*major & 0xFF) << 8) | (*minor & 0xFF));
        id.DevSerialNum = quint16(*serial);
        return id;
    }

    SignedLineReader &m_in;
};

// Rebuilds one record from its position line and value line into the buffer, whose fields keep
// the values of the block before unless the lines set them. Throws Dropped or DamagedFile.
class BlockParser {
public:
    // Works on its own copies of both lines and cuts each field off their fronts as it is read.
    BlockParser(QString pos, QString val, TOrvex2DataRec &rec, const FormatSettings &fs)
        : m_pos(std::move(pos)), m_val(std::move(val)), m_rec(rec), m_fs(fs) {}

    // The order is required: parseTime strips the value line's leading tab and time, TkType from
    // parseNumberAndType decides whether takeIdentification reads a number, and RecordType from
    // parseIdentification picks the parameters parser.
    void parse() {
        const QTime time = parseTime();
        parseNumberAndType();
        parseDate(time);
        parseIdentification();
        parseParameters();
        parseUnits();
        parseReadings();
    }

private:
    // Throws a Dropped carrying just this line.
    [[noreturn]] static void drop(const QString &line) { throw Dropped{{line}}; }

    QTime parseTime() {
        if (!m_val.startsWith(u'\t'))
            drop(QStringLiteral("s1<>\"N\""));
        m_val.remove(0, 1);
        // After the leading tab the time must fill exactly "hh:mm:ss"; a tab at index 8 also
        // guarantees indices 2 and 5 exist.
        if (m_val.indexOf(u'\t') != 8)
            drop(QStringLiteral("s2 Tab symbol not found"));
        if (m_val[2] != u':' || m_val[5] != u':')
            drop(QStringLiteral("s2 wrong time format"));
        // A time that is no time of day (25:00:00, 23:60:00) drops the block like one that is
        // no number.
        const auto hour = toIntegerIn(QStringView(m_val).mid(0, 2), 0, 23);
        if (!hour)
            drop(QStringLiteral("s2 wrong anHour val"));
        const auto minute = toIntegerIn(QStringView(m_val).mid(3, 2), 0, 59);
        if (!minute)
            drop(QStringLiteral("s2 wrong aMinute val"));
        const auto second = toIntegerIn(QStringView(m_val).mid(6, 2), 0, 59);
        if (!second)
            drop(QStringLiteral("s2 wrong aSecond val"));
        // Skips the eight time characters and the tab after them.
        m_val = m_val.mid(9);
        return QTime(int(*hour), int(*minute), int(*second));
    }

    // The position line holds one leading character, the number, blanks and a tab; "N12   \t"
    // gives MeasNum 12 and TkType 3, since every space before the tab is counted.
    void parseNumberAndType() {
        const qsizetype t = m_pos.indexOf(u'\t');
        const auto measNum =
            t < 0 ? std::nullopt : toIntegerIn(QStringView(m_pos).mid(1, t - 1).trimmed(), 0, 0xFFFFFFFFLL);
        // The blanks after the number give TkType, 0 to 255.
        const qsizetype blanks = t < 0 ? 0 : QStringView(m_pos).left(t).count(u' ');
        // A missing tab, a bad number and more than 255 blanks all drop with the same line.
        if (!measNum || blanks > 255)
            drop(QStringLiteral("s1 Tab symbol not found"));
        m_rec.MeasNum = quint32(*measNum);
        m_rec.TkType = quint8(blanks);
        m_pos = m_pos.mid(t + 1);
    }

    void parseDate(const QTime &time) {
        // The date must be "dd.mm.yyyy" followed by a tab at index 10, which also guarantees
        // indices 2 and 5 exist.
        if (m_pos.indexOf(u'\t') != 10 || m_pos[2] != u'.' || m_pos[5] != u'.')
            drop(QStringLiteral("s1 wrong дата замера"));
        const auto day = toInteger(QStringView(m_pos).mid(0, 2));
        if (!day)
            drop(QStringLiteral("s1 wrong aSecond val"));
        const auto month = toInteger(QStringView(m_pos).mid(3, 2));
        if (!month)
            drop(QStringLiteral("s1 wrong aMonth val"));
        const auto year = toInteger(QStringView(m_pos).mid(6, 4));
        if (!year)
            drop(QStringLiteral("s1 wrong aYear val"));
        // Dates run from the year 1 to 9999, as the program's date-times count them; any other
        // (30.02.2024, the year 0 or -1) is an impossible date and the file is damaged.
        const QDate date{int(*year), int(*month), int(*day)};
        if (!date.isValid() || *year < 1 || *year > 9999)
            throw DamagedFile{};
        m_rec.MeasTime = MeasDateTime(date, time);
        // Skips the ten date characters and the tab.
        m_pos = m_pos.mid(11);
    }

    // When the field starts with neither prefix, RecordType, LTkLabel and TkNum keep the buffer's
    // values from the block before.
    void parseIdentification() {
        const qsizetype t = m_pos.indexOf(u'\t');
        if (t < 0)
            drop(QStringLiteral("s1 (Copy(s1, 1, 9) <> \"метка:   \""));
        const QStringView field = QStringView(m_pos).left(t);
        const bool logger = field.startsWith(LoggerPrefix);
        if (logger || field.startsWith(ChainPrefix))
            takeIdentification(field, logger);
        // Blanks after the tab are skipped as well.
        m_pos = afterTrimmed(m_pos, t + 1);
    }

    // The label runs from the prefix to the number marker: ten characters when the marker follows
    // them (the controller's labels, which may hold the marker's characters themselves), otherwise
    // up to the field's last marker.
    void takeIdentification(QStringView field, bool logger) {
        const QString &prefix = logger ? LoggerPrefix : ChainPrefix;
        const QString &marker = logger ? LoggerNumberMarker : ChainNumberMarker;
        const QString error = logger ? QStringLiteral("Invalid chain number for logger: ")
                                     : QStringLiteral("Invalid chain number for chain: ");
        // First guess: the marker right after a ten-character label; e.g. a label "ABCDEFGHIJ"
        // puts the marker at prefix size + 10.
        qsizetype q = prefix.size() + 10;
        if (!field.mid(q).startsWith(marker))
            q = field.lastIndexOf(marker);
        // Also catches a marker that is absent (q = -1) or found inside the prefix.
        if (q < prefix.size())
            drop(error + field.mid(prefix.size(), 10).toString());
        const QString label = field.mid(prefix.size(), q - prefix.size()).toString();
        // With TkType 0, meaning no blanks after the measure number, no number is read and TkNum
        // becomes 0.
        const auto number = m_rec.TkType == 0 ? std::optional<qint64>(0)
                                              : toIntegerIn(field.mid(q + marker.size()), 0, 0xFFFF);
        if (!number)
            drop(error + label);
        m_rec.RecordType = logger ? LoggerRecordType : ChainRecordType;
        m_rec.LTkLabel = label;
        m_rec.TkNum = quint16(*number);
    }

    // t may be -1; both parameter parsers drop then, since their length checks reject it.
    void parseParameters() {
        const qsizetype t = m_val.indexOf(u'\t');
        if (m_rec.RecordType == LoggerRecordType)
            parseLoggerParameters(t);
        else
            parseChainParameters(t);
        m_val = afterTrimmed(m_val, t + 1);
    }

    // The integer between two markers of the parameters text, or drop with the given line.
    qint64 between(QStringView text, const QString &from, const QString &to, qint64 high,
                   const QString &error) const {
        const qsizetype a = text.indexOf(from);
        const qsizetype start = a < 0 ? -1 : a + from.size();
        const qsizetype end = to.isEmpty() ? text.size() : (start < 0 ? -1 : text.indexOf(to, start));
        const auto v =
            (start < 0 || end < 0) ? std::nullopt : toIntegerIn(text.mid(start, end - start), 0, high);
        if (!v)
            drop(error);
        return *v;
    }

    void parseLoggerParameters(qsizetype t) {
        // Also rejects t = -1 when the value line has no tab.
        if (t < 29)
            drop(QStringLiteral("s2 длина строки параметров логгера < 30"));
        const QStringView p = QStringView(m_val).left(t);
        if (!p.startsWith(QStringLiteral("датч.:")))
            drop(QStringLiteral("s2 \"количество датчиков\""));
        const QString errMarker = QStringLiteral("; ош.:"), vccMarker = QStringLiteral("; U:"),
                      periodMarker = QStringLiteral("В; пер.:"), countMarker = QStringLiteral("ч; зам.:");
        m_rec.SensorCount = quint8(between(p, QStringLiteral("датч.:"), errMarker, 255,
                                           QStringLiteral("s2 \"количество датчиков\"")));
        m_rec.LErrCode =
            quint8(between(p, errMarker, vccMarker, 255, QStringLiteral("s2 \"LoggerErrCode\"")));
        m_rec.LVcc = parseVcc(p, vccMarker, periodMarker);
        m_rec.LMeasPeriod =
            quint8(between(p, periodMarker, countMarker, 255, QStringLiteral("s2 \"LoggerMeasPeriod\"")));
        m_rec.LMeasCount =
            quint16(between(p, countMarker, QString(), 0xFFFF, QStringLiteral("s2 \"LoggerMeasCount\"")));
    }

    // The voltage is read with a comma whichever separator it was written with.
    quint16 parseVcc(QStringView p, const QString &from, const QString &to) const {
        const qsizetype a = p.indexOf(from);
        const qsizetype end = a < 0 ? -1 : p.indexOf(to, a + from.size());
        QString text = end < 0 ? QString() : p.mid(a + from.size(), end - a - from.size()).toString();
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0)
            text[dot] = u',';
        bool ok = false;
        const FormatSettings fixed = FixedFormatSettings();
        const double volts = IsFloatStr(text, fixed) ? StrToFloat(RemoveSpaces(text), fixed, &ok) : 0.0;
        const double hundredths = std::nearbyint(volts * 100.0);
        // Stored hundredths range from 0 to 65535, that is 0 to 655.35 V.
        if (!ok || hundredths < 0 || hundredths > 0xFFFF)
            drop(QStringLiteral("s2 \"LoggerVcc\""));
        return quint16(hundredths);
    }

    // "датчиков:" is nine characters, so "датчиков:16" gives 16 from mid(9).
    void parseChainParameters(qsizetype t) {
        if (t < 9)
            drop(QStringLiteral("s2 длина строки параметров косы < 10"));
        const QStringView p = QStringView(m_val).left(t);
        const auto count =
            p.startsWith(QStringLiteral("датчиков:")) ? toIntegerIn(p.mid(9), 0, 255) : std::nullopt;
        if (!count)
            drop(QStringLiteral("s2 \"количество датчиков\""));
        m_rec.SensorCount = quint8(*count);
        // A chain record carries no logger fields; none of a logger read before stays in it.
        m_rec.LErrCode = 0;
        m_rec.LVcc = 0;
        m_rec.LMeasPeriod = 0;
        m_rec.LMeasCount = 0;
    }

    void parseUnits() {
        const qsizetype tp = m_pos.indexOf(u'\t');
        // The position line's next field must be one of the two units and the value line's must be
        // ValueUnit, each ended by a tab.
        const QStringView unit = QStringView(m_pos).left(tp);
        if (tp < 0 || (unit != SensorUnit && unit != DistanceUnit))
            drop(QStringLiteral("s2 \"N дат./L, м\""));
        const qsizetype tv = m_val.indexOf(u'\t');
        if (tv < 0 || QStringView(m_val).left(tv) != ValueUnit)
            drop(QStringLiteral("s2 \"T, °C\""));
        m_pos = m_pos.mid(tp + 1);
        m_val = m_val.mid(tv + 1);
    }

    // Readings pair fields of both lines while each remaining text has at least two characters;
    // "0\t5\t" with "1,25\t-0,50\t" gives (0, 1.25) and (5, -0.5). Their number follows the lines;
    // SensorCount only sizes the reservation.
    void parseReadings() {
        m_rec.SensorData.clear();
        m_rec.SensorData.reserve(m_rec.SensorCount);
        qsizetype ip = 0, iv = 0;
        while (m_pos.size() - ip >= 2 && m_val.size() - iv >= 2) {
            const auto readSoFar = [this] {
                return QStringLiteral("; Length(CurrDataRec.SensorData) = %1").arg(m_rec.SensorData.size());
            };
            const qsizetype tp = tabFrom(m_pos, ip);
            const auto distance =
                tp < 0 ? std::nullopt : toIntegerIn(QStringView(m_pos).mid(ip, tp - ip), -32768, 32767);
            // This drop carries two lines: the message and the rest of the position line from the
            // failing field.
            if (!distance)
                throw Dropped{
                    {QStringLiteral("s1 \"номера/расстояния датчиков - goto parceNextRecord\"") + readSoFar(),
                     m_pos.mid(ip)}};
            const qsizetype tv = tabFrom(m_val, iv);
            const auto error = [&] {
                return QStringLiteral("s2 \"значения температуры - goto parceNextRecord\"") + readSoFar();
            };
            if (tv < 0)
                drop(error());
            const std::optional<double> value = fileNumber(QStringView(m_val).mid(iv, tv - iv));
            // Values beyond float range are rejected before the narrowing to float.
            if (!value || std::fabs(*value) > FLT_MAX)
                throw Dropped{{error(), m_val.mid(iv)}};
            m_rec.SensorData.append(TSensorReading{qint16(*distance), float(*value)});
            ip = tp + 1;
            iv = tv + 1;
        }
    }

    // A temperature as any copy of the program writes it: "%.2f" with the decimal separator of
    // the computer that saved the file, ours, a comma or a point. That format has no thousands
    // separator, so each of them reads unambiguously: the settings differ only in the separator
    // and a text holds at most one, so no two of them read it as different numbers, and the one
    // whose separator the text holds is tried first.
    std::optional<double> fileNumber(QStringView text) const {
        static const FormatSettings comma = FormatSettings::with(u',', u'.');
        static const FormatSettings point = FormatSettings::with(u'.', u'.');
        const bool hasComma = std::find(text.begin(), text.end(), u',') != text.end();
        const FormatSettings &likely = hasComma ? comma : point;
        for (const FormatSettings *fs : {&likely, &m_fs, &comma, &point}) {
            bool ok = false;
            const double value = StrToFloat(text, *fs, &ok);
            if (ok)
                return value;
        }
        return std::nullopt;
    }

    // What is left of each line; each parse step removes the fields it read.
    QString m_pos, m_val;
    // Refers to readBlock's copy, so a dropped block never changes the buffer through it.
    TOrvex2DataRec &m_rec;
    const FormatSettings &m_fs;
};

QString notDataFileText(const QString &name) {
    return QStringLiteral("Файл ") + name + QStringLiteral("\r\nне является файлом данных или поврежден");
}

QString noAccessText(const QString &name) {
    return QStringLiteral("Ошибка при доступе к файлу ") + name +
           QStringLiteral("\r\nВозможно файл не существует");
}

// Compares the last three characters case-insensitively; names shorter than three are rejected.
bool hasDataFileExtension(const QString &name) {
    return name.size() >= 3 && name.right(3).toLower() == FileExtension;
}

class FileReader {
public:
    FileReader(const QString &name, DataFileReadContext &ctx) : m_name(name), m_ctx(ctx) {}

    // Steps run in this order: name, open, header, disconnect question, panel reset, origin,
    // blocks, commit, verdict; nothing is reset before the header is accepted.
    DataFileReadResult run() {
        if (!hasDataFileExtension(m_name))
            return fail(Outcome::NotDataFile, notDataFileText());
        QFile file(m_name);
        if (!file.open(QIODevice::ReadOnly))
            return fail(Outcome::NoAccess, noAccessText(m_name));
        // The flag is cleared so that a previous file's signature never carries over; every return
        // after this point clears FileReadInProgress.
        m_ctx.state.SignatureValid = false;
        m_ctx.state.FileReadInProgress = true;
        SignedLineReader in(file);
        const auto identity = HeaderParser(in).parse();
        if (!identity)
            return finish(fail(Outcome::NotDataFile, notDataFileText()));
        m_result.headerGood = true;
        m_result.identity = *identity;
        if (m_ctx.controllerAttached()) {
            if (!m_ctx.prompter.confirm(
                    QStringLiteral("Отключиться от устройства для открытия файла (текущие данные "
                                   "программы будут очищены)?")))
                return finish(fail(Outcome::Declined, QString()));
            m_ctx.disconnect();
        }
        m_ctx.resetDataPanels();
        m_ctx.recordsOrigin(RecordsOrigin{*identity, false});
        const std::optional<Outcome> stopped = readBlocks(in, file);
        m_ctx.state.FileReadInProgress = false;
        // Commit runs also after Cancelled or Damaged, so the records read before the stop become
        // permanent; a commit failure outranks every other outcome and is shown with showError.
        if (const QString storeError = m_ctx.commitRecords(); !storeError.isEmpty()) {
            m_result.outcome = Outcome::StoreFailed;
            m_result.message = storeError;
            m_ctx.prompter.showError(storeError);
            return m_result;
        }
        // Cancelled ends without a box; Damaged shows the not-a-data-file text.
        if (stopped)
            return *stopped == Outcome::Cancelled ? m_result : fail(*stopped, notDataFileText());
        return concludeComplete();
    }

private:
    using Outcome = DataFileReadResult::Outcome;

    QString notDataFileText() const { return ::notDataFileText(m_name); }

    DataFileReadResult fail(Outcome outcome, const QString &message) {
        m_result.outcome = outcome;
        m_result.message = message;
        // An empty message (Declined) shows no box.
        if (!message.isEmpty())
            m_ctx.prompter.ask(CaptionAttention, message, Prompter::Icon::Warning, Prompter::Ok);
        return m_result;
    }

    DataFileReadResult finish(DataFileReadResult result) {
        m_ctx.state.FileReadInProgress = false;
        return result;
    }

    // Reads blocks up to the signature or the end of the file. Answers an outcome when the
    // reading stops early (Cancelled or Damaged), nothing when the file is complete.
    std::optional<Outcome> readBlocks(SignedLineReader &in, const QFile &file) {
        ProgressPacer pacer;
        const auto report = [&] {
            m_ctx.progress(DataFileReadProgress{m_result.processedBlocks, file.pos(), file.size()});
        };
        // Progress is reported and events run only when the pacer says a report is due, and once
        // more after the last block.
        const std::optional<Outcome> stopped = readBlocksPaced(in, [&] {
            if (!pacer.due())
                return;
            report();
            m_ctx.processEvents();
        });
        report();
        return stopped;
    }

    std::optional<Outcome> readBlocksPaced(SignedLineReader &in, const std::function<void()> &letEventsRun) {
        TOrvex2DataRec buffer;
        for (;;) {
            // Events run before the cancel check, so a cancel raised while they run is seen before
            // the next block is read.
            letEventsRun();
            if (m_ctx.CancelRequested) {
                m_ctx.CancelRequested = false;
                m_result.outcome = Outcome::Cancelled;
                return Outcome::Cancelled;
            }
            if (in.atEnd())
                return std::nullopt; // no blank line: complete, but without a signature
            const QString pos = in.ReadSignedLine();
            if (pos == Blank) {
                readSignature(in);
                return std::nullopt;
            }
            const QString val = in.ReadSignedLine();
            // The third line of each block is read and discarded.
            in.ReadSignedLine();
            // An empty line where a block begins, or an empty second line, stops the reading as
            // damaged.
            if (pos.isEmpty() || val.isEmpty())
                return Outcome::Damaged;
            // Blocks whose first line does not start with N or n are not parsed but still count as
            // processed.
            if (pos[0].toUpper() == u'N') {
                const std::optional<bool> added = readBlock(pos, val, buffer);
                if (!added)
                    return Outcome::Damaged;
                if (!*added) {
                    ++m_result.droppedBlocks; // neither added nor counted as processed
                    continue;
                }
            }
            ++m_result.processedBlocks;
            m_ctx.blockProcessed(m_result.processedBlocks);
        }
    }

    void readSignature(SignedLineReader &in) {
        const bool present = !in.atEnd();
        // The signature line is read with ReadLine, not ReadSignedLine, and compared with the
        // running signature; a present, non-empty mismatch is Invalid, an absent or empty line
        // Missing.
        const QString line = in.ReadLine();
        m_ctx.state.SignatureValid = present && line == in.RunningSignature();
        m_result.signature = m_ctx.state.SignatureValid     ? SignatureState::Valid
                             : (present && !line.isEmpty()) ? SignatureState::Invalid
                                                            : SignatureState::Missing;
    }

    // True when the block's record was added, false when the block was dropped, nothing when the
    // file is damaged or the record could not be stored.
    std::optional<bool> readBlock(const QString &pos, const QString &val, TOrvex2DataRec &buffer) {
        // Parsing into a copy leaves the buffer's fields as they were when the block is dropped;
        // only its readings are cleared.
        TOrvex2DataRec rec = buffer;
        try {
            BlockParser(pos, val, rec, m_ctx.log.fs).parse();
        } catch (const Dropped &d) {
            for (const QString &line : d.lines)
                m_ctx.log.dump(line, ReadErrorsFileName);
            buffer.SensorData.clear();
            return false;
        } catch (const DamagedFile &) {
            return std::nullopt;
        }
        // The next block inherits every field of this record; this happens before addRecord, so a
        // throwing addRecord still updates the buffer.
        buffer = rec;
        try {
            m_ctx.addRecord(rec);
        } catch (const std::exception &) {
            return std::nullopt;
        }
        ++m_result.recordsAdded;
        // The counter lives in the context and keeps counting across files and downloads.
        const quint64 count = ++m_ctx.countAddDataRecord;
        m_ctx.log.line(QStringLiteral("countAddDataRecord = %1").arg(count));
        if (m_ctx.log.loggingEnabled()) // the line is built only when it is written
            m_ctx.log.dump(
                QStringLiteral("Record #%1; Length(CurrDataRec.SensorData) = %2; countAddDataRecord = %3")
                    .arg(rec.MeasNum)
                    .arg(rec.SensorData.size())
                    .arg(count),
                ReadErrorsFileName);
        return true;
    }

    DataFileReadResult concludeComplete() {
        // Non-N blocks count as processed, so NoData means the file held no block at all.
        if (m_result.processedBlocks == 0)
            return fail(Outcome::NoData,
                        QStringLiteral("Файл ") + m_name + QStringLiteral("\r\nне содержит данных"));
        if (!m_ctx.state.SignatureValid) {
            const QString question =
                QStringLiteral("Файл ") + m_name +
                QStringLiteral("\r\nне имеет электронной подписи!\r\nДанные не имеют юридической "
                               "силы.\r\nВсе равно продолжить?");
            m_result.message = question;
            // Refusal resets the panels, but commitRecords has already run for these records.
            if (!m_ctx.prompter.confirm(question)) {
                m_ctx.resetDataPanels();
                m_result.outcome = Outcome::Refused;
                return m_result;
            }
        }
        // A second origin call, now signable, only for a valid signature.
        if (m_ctx.state.SignatureValid)
            m_ctx.recordsOrigin(RecordsOrigin{m_result.identity, true});
        m_ctx.state.FileOpened = true;
        m_result.outcome = Outcome::Opened;
        return m_result;
    }

    // Held by reference, so the name must outlive the reader, as it does in ReadDataFile.
    const QString &m_name;
    DataFileReadContext &m_ctx;
    DataFileReadResult m_result;
};

} // namespace

DataFileReadResult ReadDataFile(const QString &name, DataFileReadContext &context) {
    return FileReader(name, context).run();
}

namespace {

// The blocks after the header, three lines each, up to the blank line and the signature. Answers
// Opened with the signature's state, or Damaged where the reader would stop on an empty line.
DataFileReadResult::Outcome scanSignature(RawSignedLineReader &in, SignatureState &signature) {
    for (;;) {
        if (in.atEnd())
            return DataFileReadResult::Outcome::Opened; // no blank line: without a signature
        const QByteArrayView pos = in.ReadSignedLine();
        if (pos == QByteArrayView(" ")) {
            const bool present = !in.atEnd();
            // The expected signature is taken before the signature line is read, and that line is
            // compared with it byte for byte.
            const QByteArray expected = in.RunningSignature().toByteArray();
            const QByteArrayView line = in.ReadLine();
            signature = present && line == expected    ? SignatureState::Valid
                        : (present && !line.isEmpty()) ? SignatureState::Invalid
                                                       : SignatureState::Missing;
            return DataFileReadResult::Outcome::Opened;
        }
        const bool posEmpty = pos.isEmpty();
        // The second line is always read, so a block's three lines are consumed even when its
        // first is empty.
        const bool valEmpty = in.ReadSignedLine().isEmpty();
        in.ReadSignedLine();
        if (posEmpty || valEmpty)
            return DataFileReadResult::Outcome::Damaged;
    }
}

} // namespace

DataFileReadResult VerifyDataFileSignature(const QString &name) {
    using Outcome = DataFileReadResult::Outcome;
    DataFileReadResult result;
    // Unlike FileReader::fail this shows no box; it only fills in the result.
    const auto fail = [&](Outcome outcome, const QString &message) {
        result.outcome = outcome;
        result.message = message;
        return result;
    };
    if (!hasDataFileExtension(name))
        return fail(Outcome::NotDataFile, notDataFileText(name));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Outcome::NoAccess, noAccessText(name));
    SignedLineReader header(file);
    const auto identity = HeaderParser(header).parse();
    if (!identity)
        return fail(Outcome::NotDataFile, notDataFileText(name));
    result.headerGood = true;
    result.identity = *identity;
    // The raw reader starts from the header reader's running signature, so the chain continues
    // over the blocks.
    RawSignedLineReader in(file, header.RunningSignature());
    result.outcome = scanSignature(in, result.signature);
    if (result.outcome == Outcome::Damaged)
        result.message = notDataFileText(name);
    return result;
}

// The serial is padded with zeros to five digits and the minor version to two: serial 42 and
// software 0x0105 give "00042" and "1.05".
IdentityLabels IdentityLabels::fromFile(const DataFileIdentity &id) {
    return {QStringLiteral("Устройство: ОРВЕКС2"),
            QStringLiteral("Серийный №: ") + PadStr(QString::number(id.DevSerialNum), u'0', 5, true),
            QStringLiteral("Аппаратная версия: ") + QString::number(id.DevHwVersion),
            QStringLiteral("Версия ПО: ") + QString::number(id.major()) + u'.' +
                PadStr(QString::number(id.minor()), u'0', 2, true)};
}
