#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>

enum TBIFFVersion { bvBIFF2, bvBIFF3, bvBIFF4, bvBIFF5 };
enum TMoveAfterEnter { maNone, maUp, maDown, maLeft, maRight };
enum TExcelBorder { ebTop = 0x1, ebBottom = 0x2, ebLeft = 0x4, ebRight = 0x8 };
Q_DECLARE_FLAGS(TExcelBorderSet, TExcelBorder)
Q_DECLARE_OPERATORS_FOR_FLAGS(TExcelBorderSet)
enum TExcelAlignment { eaGeneral, eaLeft, eaRight, eaCenter, eaFill, eaMultiPlan };

// A one-sheet Excel workbook of text cells in the BIFF record format, built in memory and then
// saved in one go. Texts are written as Windows-1251 bytes, cut to 255 bytes.
class TBiffWriter {
public:
    static constexpr int LastRow = 65535;
    static constexpr int LastColumn = 256;

    TBiffWriter() { BeginSheet(); }

    TBIFFVersion BIFF() const { return m_biff; }
    // Changing the version starts the sheet again.
    void setBIFF(TBIFFVersion version);

    const QString &FileName() const { return m_fileName; }
    // The name the workbook is written under: the given one when it ends in .xls (any case),
    // else with its extension (a lone final dot included) replaced by (or, without one, followed
    // by) ".XLS".
    static QString WorkbookFileName(const QString &name);
    // Takes WorkbookFileName(name).
    void setFileName(const QString &name);

    // 1-based position of the next cell. A value of 0 or beyond the last row or column is ignored.
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    void setRow(int row);
    void setColumn(int column);

    // Only font 0 exists, so only 0 is taken.
    int ActiveFont() const { return m_activeFont; }
    void setActiveFont(int font);

    TMoveAfterEnter MoveAfterEnter = maRight;
    bool Shading = false;
    TExcelBorderSet Borders;
    TExcelAlignment Alignment = eaGeneral;
    bool Hidden = false;
    bool Locked = true;

    // Empties the sheet and writes its BOF and DIMENSIONS records.
    void BeginSheet();
    // A LABEL at the current position with the current attributes, then the position moves.
    void WriteLabel(const QString &text);
    void WriteLabelAt(int row, int column, const QString &text);
    // Columns are 1-based, the width in characters.
    void SetColumnWidth(int firstColumn, int lastColumn, int width);
    // Writes EOF; anything written after it starts a new sheet.
    void EndSheet();
    // Writes the sheet to FileName, replacing the file only once all of it is written.
    bool SaveSheet() const;

    const QByteArray &buffer() const { return m_buffer; }

private:
    void writeRecord(quint16 number, const QByteArray &data);
    void moveAfterCell();
    QByteArray attributes() const;

    TBIFFVersion m_biff = bvBIFF5;
    QString m_fileName;
    int m_row = 1;
    int m_column = 1;
    int m_activeFont = 0;
    int m_fontCount = 0;
    bool m_open = false;
    QByteArray m_buffer;
};
