#pragma once

#include "BiffWriter.h"
#include "RecordGridModel.h"
#include "StringGridModel.h"
#include "app/Prompter.h"
#include "util/DiagnosticList.h"
#include "util/FormatSettings.h"

#include <QString>
#include <QStringList>

// What "Экспорт в Excel" writes: the identity texts and the grids of the data page in front.
struct ExportSource {
    enum class Page { RawData, StructuredData, CurrentData };
    Page page = Page::RawData;
    bool memoryRecordsEmpty = true;
    const RecordGridModel *memoryGrid = nullptr;
    const StringGridModel *chainsGrid = nullptr;
    const StringGridModel *measGrid = nullptr;
    int selectedChain = -1;
    // The captions of LabelDevType, LabelDevSerialNum, LabelDevHwVersion, LabelDevSwVersion.
    QStringList identity;
};

// The check before the save dialog: go on, stop silently (no chain selected), or stop with
// "Нет данных для сохранения!".
enum class ExportCheck { Go, Stop, NoData };
ExportCheck CheckExport(const ExportSource &source);

// The chosen name with its extension (a lone final dot included) replaced by ".xls".
QString ExcelFileName(const QString &chosen);

// Writes the page's workbook into the writer and ends the sheet; answers how many grid cells did
// not fit on a sheet (65535 rows, 256 columns).
int BuildWorkbook(TBiffWriter &writer, const ExportSource &source);

// The export once the file name is known: asks before replacing a file, builds and saves the
// workbook, notes the result in Memo2 and shows failures. Answers whether the file was saved.
bool ExportToExcel(const QString &fileName, const ExportSource &source, Prompter &prompter, DiagnosticList &memo2,
                   const FormatSettings &fs);
