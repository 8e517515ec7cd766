#pragma once

#include "Orvex2DataRec.h"
#include "util/FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The controller identity a data file carries in its second line.
struct DataFileIdentity {
    quint8 DevHwVersion = 0;
    quint16 DevSwVersion = 0; // major in the high byte, minor in the low byte
    quint16 DevSerialNum = 0;

    int major() const { return DevSwVersion >> 8; }
    int minor() const { return DevSwVersion & 0xFF; }
    bool operator==(const DataFileIdentity &) const = default;
};

// Where a list of records came from, as a data file saved from them must tell it: the identity of
// the controller they were measured by (the header of the file they were read from, or the
// controller they were downloaded from), and whether they may be saved as a signed file at all.
// Records of a file whose reading did not end with a valid signature (damaged, cancelled, refused
// or unsigned) may not: a new signature would give them a legal force they do not have.
struct RecordsOrigin {
    DataFileIdentity identity;
    bool signable = true;

    bool operator==(const RecordsOrigin &) const = default;
};

// The texts of a signed data file (*.ox2), Windows-1251 on disk, lines ended by CR LF, fields
// separated by tabs. Each record takes three lines: positions, values and a separator.
namespace DataFileFormat {

inline const QString Title =
    QStringLiteral("Файл данных портативного контроллера цифровых датчиков ОРВЕКС-2");
inline const QString HwPrefix = QStringLiteral("Аппаратная версия: ");
inline const QString SwMarker = QStringLiteral("; версия ПО: ");
inline const QString SerialMarker = QStringLiteral("; серийный №: ");
inline const QString SavedPrefix = QStringLiteral("Сохранен ");
inline const QString Warning =
    QStringLiteral("Предупреждение: Внесение изменений приведет к нарушению электронной подписи");
inline const QString Blank = QStringLiteral(" ");
inline const QString Tab = QStringLiteral("\t");
inline const QString SensorUnit = QStringLiteral("N дат.");
inline const QString DistanceUnit = QStringLiteral("L, м");
inline const QString ValueUnit = QStringLiteral("T, °C");
inline const QString LoggerPrefix = QStringLiteral("логгер: \"");
inline const QString ChainPrefix = QStringLiteral("коса:\"");
inline const QString LoggerNumberMarker = QStringLiteral("\"; коса №");
inline const QString ChainNumberMarker = QStringLiteral("\"; №");
inline const QString FileExtension = QStringLiteral("ox2");

// Lines 1 to 6. Dates and times in a data file are written "dd.mm.yyyy" and "hh:nn:ss" with a
// colon on every computer; only numbers take the computer's decimal separator.
QStringList HeaderLines(const DataFileIdentity &identity, const QDateTime &savedAt);

// The name the save dialog offers: the controller's serial number and the day,
// "ORVEX2_00042_2026-12-12.ox2".
QString SuggestedFileName(quint16 serialNumber, const QDate &day);

// The three lines of a record. unit carries the unit of the record written before: a record whose
// TkType has no unit of its own repeats it ("N дат." when there is none yet).
QStringList RecordLines(const TOrvex2DataRec &record, QString &unit, const FormatSettings &fs);

// The name with its extension replaced by ".ox2".
QString WithDataFileExtension(const QString &name);

} // namespace DataFileFormat
