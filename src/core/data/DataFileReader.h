#pragma once

#include "DataFileFormat.h"
#include "DataFileWriter.h"
#include "Orvex2DataRec.h"
#include "RecordLog.h"
#include "app/Prompter.h"

#include <QString>
#include <functional>

// How far a reading is: blocks processed so far, and bytes read of the file's size.
struct DataFileReadProgress {
    int processedBlocks = 0;
    qint64 bytesRead = 0;
    qint64 totalBytes = 0;
};

// What the reader needs from the program around it. Only prompter, log, the flags and addRecord
// are required; the other hooks default to doing nothing.
struct DataFileReadContext {
    Prompter &prompter;
    RecordLog log;
    DataFileState &state;
    bool &CancelRequested;       // raised elsewhere (closing the window); the reader clears it
    quint64 &countAddDataRecord; // records handed on since the start, downloads included
    // Each rebuilt record, in file order; the program passes AddMemoryRecord. May throw: the
    // reading then ends as a damaged file.
    std::function<void(const TOrvex2DataRec &)> addRecord;
    // Whether a controller is attached, and the "Отключить" command.
    std::function<bool()> controllerAttached = [] { return false; };
    std::function<void()> disconnect = [] {};
    // ResetDataPanels: before the first block, and again when the operator refuses an unsigned
    // file.
    std::function<void()> resetDataPanels = [] {};
    // The origin of the records the reading takes in: called once the data panels are reset, with
    // the file's identity and not signable, and again, signable, when the reading ends opened with
    // a valid signature. The program keeps it with its memory records; saving follows it.
    std::function<void(const RecordsOrigin &)> recordsOrigin = [](const RecordsOrigin &) {};
    // When the blocks have been read, however the reading ended: makes the records taken in
    // permanent (the store's one transaction for the file). Answers the error text when that
    // fails; the reading then counts as failed, never as opened.
    std::function<QString()> commitRecords = [] { return QString(); };
    // While blocks are read, at most every 50 ms (and once before the first): let the window
    // handle pending events (and so a cancel request). CancelRequested itself is looked at before
    // every block.
    std::function<void()> processEvents = [] {};
    // After each processed block, with their count ("Обработано записей: " + count).
    std::function<void(int processedBlocks)> blockProcessed = [](int) {};
    // How far the reading is, just before processEvents runs and once more when the blocks end.
    std::function<void(const DataFileReadProgress &)> progress = [](const DataFileReadProgress &) {};
};

enum class SignatureState { Valid, Invalid, Missing };

struct DataFileReadResult {
    enum class Outcome {
        Opened,      // records taken in; the window shows the identity and lists the chains
        NotDataFile, // wrong name or header: nothing changed
        NoAccess,    // the file cannot be opened: nothing changed
        Declined,    // the operator kept the controller connected: nothing changed
        Cancelled,   // stopped by CancelRequested: the records read so far stay
        Damaged,     // a block could not be read or stored: the records read so far stay
        NoData,      // no block in the file
        Refused,     // the operator refused the unsigned file: the data panels were reset
        StoreFailed, // the records could not be committed to the store: those read stay listed
    };
    Outcome outcome = Outcome::NotDataFile;
    bool headerGood = false;
    DataFileIdentity identity; // valid when headerGood
    int processedBlocks = 0;
    int recordsAdded = 0;
    int droppedBlocks = 0; // blocks left out because a check of theirs failed
    SignatureState signature = SignatureState::Missing;
    QString message; // the text of the box shown, if any
};

// Checks a data file's signature with one pass over its lines, without rebuilding its records:
// the name and the header as ReadDataFile checks them, then the chained signature up to the
// signature line. Outcome is Opened (with the signature's state), NotDataFile, NoAccess or Damaged
// (an empty line where a block begins); message holds the reader's text for the last three.
// Nothing is asked and nothing is stored.
DataFileReadResult VerifyDataFileSignature(const QString &name);

inline const QString ReadErrorsFileName = QStringLiteral("FReadErrors.txt");

// Reads a data file: checks its header, asks to disconnect an attached controller, hands every
// record to addRecord and checks the signature, asking whether to go on without one. Every
// message goes through the context's prompter with the caption "Внимание!".
DataFileReadResult ReadDataFile(const QString &name, DataFileReadContext &context);

// The identity panel's texts for a file's identity: "Устройство: ОРВЕКС2", "Серийный №: 00042",
// "Аппаратная версия: 3", "Версия ПО: 1.05".
struct IdentityLabels {
    QString LabelDevType, LabelDevSerialNum, LabelDevHwVersion, LabelDevSwVersion;
    static IdentityLabels fromFile(const DataFileIdentity &identity);
};
