/*
 * Saves records as a signed data file. SaveDataFileAccepted refuses records whose origin may not
 * be signed, adds the extension and asks before replacing a file, then calls SaveDataFile.
 * SaveDataFile writes into a QSaveFile through a SignedLineWriter: writeAll sends the header
 * lines, each record's lines, a blank line and the running signature. The file on disk is replaced
 * only by the final commit, and any failure is shown through the prompter.
 */
#include "DataFileWriter.h"

#include "SignedLines.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString CaptionAttention = QString::fromUtf16(QuestionCaption);

void tell(Prompter &prompter, const QString &text) {
    prompter.ask(CaptionAttention, text, Prompter::Icon::Warning, Prompter::Ok);
}

// Stops at the first line the writer refuses, so a failed write is never followed by more lines.
bool writeLines(SignedLineWriter &out, const QStringList &lines) {
    for (const QString &line : lines)
        if (!out.WriteSignedLine(line))
            return false;
    return true;
}

bool writeAll(SignedLineWriter &out, const QList<TOrvex2DataRec> &records, const DataFileIdentity &identity,
              const FormatSettings &fs, const QDateTime &savedAt) {
    if (!writeLines(out, DataFileFormat::HeaderLines(identity, savedAt)))
        return false;
    // One unit text per file is handed to every record's RecordLines call, so whatever it holds
    // carries from one record to the next.
    QString unit;
    for (const TOrvex2DataRec &r : records)
        if (!writeLines(out, DataFileFormat::RecordLines(r, unit, fs)))
            return false;
    if (!out.WriteSignedLine(DataFileFormat::Blank))
        return false;
    // Taken after the blank line, so the signature covers every line before it.
    const QString signature = out.RunningSignature();
    return out.WriteSignedLine(signature);
}

} // namespace

bool SaveDataFile(const QString &name, const QList<TOrvex2DataRec> &records, const DataFileIdentity &identity,
                  const FormatSettings &fs, Prompter &prompter, const QDateTime &savedAt) {
    const QFileInfo info(name);
    QDir().mkdir(info.absolutePath()); // one level; a failure shows when the file is created
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        tell(prompter, QStringLiteral("Не удалось создать файл ") + name +
                           QStringLiteral("\r\nВозможно установлена защита от записи"));
        return false;
    }
    SignedLineWriter out(file);
    // Short-circuit: commit is tried only when every line was written, and cancelWriting leaves
    // any existing file as it was.
    if (!writeAll(out, records, identity, fs, savedAt) || !file.commit()) {
        file.cancelWriting();
        tell(prompter, QStringLiteral("Критическая ошибка при сохранении файла ") + name);
        return false;
    }
    return true;
}

QString SaveDataFileAccepted(const QString &dialogName, const QList<TOrvex2DataRec> &records,
                             const RecordsOrigin &origin, const FormatSettings &fs, Prompter &prompter) {
    // Checked first, so unsignable records never reach the name or the replace question.
    if (!origin.signable) {
        tell(prompter, QStringLiteral("Данные не имеют юридической силы.\nСохранение запрещено"));
        return QString();
    }
    const QString name = DataFileFormat::WithDataFileExtension(dialogName);
    // Any answer but Yes, closing the box included, cancels the save.
    if (QFileInfo::exists(name) &&
        prompter.ask(
            QString(), QStringLiteral("Файл ") + name + QStringLiteral(" уже существует.\r\nЗаменить?"),
            Prompter::Icon::Question, Prompter::Buttons(Prompter::Yes) | Prompter::No) != Prompter::Yes)
        return QString();
    return SaveDataFile(name, records, origin.identity, fs, prompter) ? name : QString();
}
