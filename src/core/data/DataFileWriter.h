#pragma once

#include "DataFileFormat.h"
#include "Orvex2DataRec.h"
#include "app/Prompter.h"
#include "util/FormatSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the program knows of data files during the run. Whether records may be saved is not
// decided here but by the records' own origin (RecordsOrigin), whichever file was read last.
struct DataFileState {
    bool FileOpened = false;     // records of a data file were taken in; never cleared
    bool SignatureValid = false; // the last file read had a matching signature
    bool FileReadInProgress = false;
};

// Writes the records as a signed data file. The file is replaced only when every line has been
// written: a failure half-way leaves the file that was there as it was. Failures are shown through
// the prompter ("Внимание!" boxes) and answered false.
bool SaveDataFile(const QString &name, const QList<TOrvex2DataRec> &records, const DataFileIdentity &identity,
                  const FormatSettings &fs, Prompter &prompter,
                  const QDateTime &savedAt = QDateTime::currentDateTime());

// The save command once its dialog is accepted: refuses records that may not be signed
// ("Сохранение запрещено"), gives the name the ".ox2" extension, asks before replacing a file and
// saves the records with the identity of their origin. Answers the name saved, or an empty text
// when nothing was saved.
QString SaveDataFileAccepted(const QString &dialogName, const QList<TOrvex2DataRec> &records,
                             const RecordsOrigin &origin, const FormatSettings &fs, Prompter &prompter);
