#pragma once

#include "BiffWriter.h"
#include "RecordGridModel.h"
#include "app/Prompter.h"
#include "util/DiagnosticList.h"
#include "util/FormatSettings.h"

#include <QString>
#include <QStringList>

// The workbook of the page "Память прибора": the four identity texts in A1..A4, the memory grid
// as shown from row 6, columns C onwards 8 characters wide and column B 20. Every text is
// transliterated. A sheet holds 65535 rows and 256 columns: cells beyond are left out and
// counted rather than written over other cells.
struct MemoryGridWorkbook {
    int cellsLeftOut = 0;

    // identity: the captions of LabelDevType, LabelDevSerialNum, LabelDevHwVersion, LabelDevSwVersion.
    static MemoryGridWorkbook build(TBiffWriter &writer, const QStringList &identity,
                                    const RecordGridModel &grid);
};

// Builds the workbook and saves it under the name, as the export command does once its dialog is
// accepted: the result goes to Memo2 and failures to a box ("ОРВЕКС2", error icon). Answers
// whether the file was saved.
bool ExportMemoryGridToExcel(const QString &fileName, const QStringList &identity,
                             const RecordGridModel &grid, Prompter &prompter, DiagnosticList &memo2,
                             const FormatSettings &fs);
