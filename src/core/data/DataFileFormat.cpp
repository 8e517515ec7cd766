/*
 * Turns a controller identity and measurement records into the text lines of an .ox2 data file,
 * and forms its file names. HeaderLines gives the six opening lines. RecordLines gives three lines
 * per record and carries the unit from one record to the next through the caller's string. Records
 * must therefore be passed in file order, with one string kept across them. Dates and times go
 * through fileDate and fileTime, and numbers through the caller's FormatSettings.
 */
#include "DataFileFormat.h"

#include "RecordGridModel.h"
#include "util/DateTimeText.h"
#include "util/StringFunc.h"

#include <QFileInfo>

namespace DataFileFormat {

namespace {

// Dates and times in a data file: "dd.mm.yyyy" and "hh:nn:ss" with a colon whatever the time
// separator of the computer that saves it, since every reader of these files requires the colon.
QString fileDate(const QDateTime &value) {
    static const FormatSettings fileSettings = FormatSettings::with(u',', u'.', u':');
    return FormatDateTimePattern(QStringLiteral("dd.mm.yyyy"), value, fileSettings);
}
QString fileTime(const QDateTime &value) {
    static const FormatSettings fileSettings = FormatSettings::with(u',', u'.', u':');
    return FormatDateTimePattern(QStringLiteral("hh:nn:ss"), value, fileSettings);
}

} // namespace

QStringList HeaderLines(const DataFileIdentity &id, const QDateTime &savedAt) {
    // Software version 0x0105 gives major 1 and minor 5. The minor number and the serial number
    // are padded with '0' to 2 and 5 characters.
    const QString versions = HwPrefix + QString::number(id.DevHwVersion) + SwMarker +
                             QString::number(id.major()) + u'.' +
                             PadStr(QString::number(id.minor()), u'0', 2, true) + SerialMarker +
                             PadStr(QString::number(id.DevSerialNum), u'0', 5, true);
    const QString saved = SavedPrefix + fileDate(savedAt) + QStringLiteral(" г. в ") + fileTime(savedAt);
    return {Title, versions, saved, Blank, Warning, Blank};
}

namespace {

QString positionLine(const TOrvex2DataRec &r, QString &unit) {
    if (RecordText::IsSensorNumberType(r.TkType))
        unit = SensorUnit;
    else if (RecordText::IsDistanceType(r.TkType))
        unit = DistanceUnit;
    else if (unit.isEmpty())
        unit = SensorUnit; // an empty unit field could not be read back
    // The number of spaces after the measurement number is the TkType: MeasNum 7 of type 2 gives
    // "N7" followed by two spaces.
    QString line = u'N' + QString::number(r.MeasNum) + QString(r.TkType, u' ') + Tab;
    line += fileDate(r.MeasTime) + Tab;
    // Two tabs part a logger's identification from the unit, three a chain's.
    line += RecordText::Identification(r) + Tab + Tab;
    if (!r.isLogger())
        line += Tab;
    line += unit + Tab;
    // Every distance is followed by a tab, so the line ends with one.
    for (const TSensorReading &s : r.SensorData)
        line += QString::number(s.SensorDistance) + Tab;
    return line;
}

QString valueLine(const TOrvex2DataRec &r, const FormatSettings &fs) {
    QString line = Tab + fileTime(r.MeasTime) + Tab;
    if (r.RecordType == LoggerRecordType)
        line += RecordText::LoggerParameters(r, fs);
    else
        line += QStringLiteral("датчиков:") + QString::number(r.SensorCount) + Tab + Tab + Tab + Tab;
    line += Tab + ValueUnit + Tab;
    for (const TSensorReading &s : r.SensorData)
        line += FormatFixed(s.SensorVal, 2, fs) + Tab;
    return line;
}

} // namespace

QStringList RecordLines(const TOrvex2DataRec &record, QString &unit, const FormatSettings &fs) {
    // The third line, a lone tab, separates one record from the next.
    return {positionLine(record, unit), valueLine(record, fs), Tab};
}

QString WithDataFileExtension(const QString &name) {
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    // QFileInfo takes only the last suffix, so "a.tar.gz" becomes "a.tar.ox2" and "data" becomes
    // "data.ox2".
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return base + u'.' + FileExtension;
}

QString SuggestedFileName(quint16 serialNumber, const QDate &day) {
    // Serial number 65535 fills all five places; smaller numbers get leading zeros.
    return QStringLiteral("ORVEX2_%1_%2.ox2")
        .arg(serialNumber, 5, 10, QChar(u'0'))
        .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace DataFileFormat
