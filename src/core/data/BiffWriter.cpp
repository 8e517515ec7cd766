/*
 * Builds a one-sheet BIFF workbook as bytes in m_buffer and writes them to disk in one save.
 * BeginSheet starts the buffer with BOF and DIMENSIONS records. Each WriteLabel appends a LABEL
 * record at the current 1-based position, then steps the position by MoveAfterEnter, and EndSheet
 * appends EOF. Every record goes through writeRecord, which reopens a closed sheet, so a write
 * after EndSheet drops all that came before. SaveSheet writes the buffer as it stands, so EndSheet
 * must come first for the file to end with EOF.
 */
#include "BiffWriter.h"

#include "util/Cp1251Codec.h"
#include "util/FileNames.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr quint16 LabelRecord = 0x0004;
constexpr quint16 ColWidthRecord = 0x0024;
constexpr quint16 EofRecord = 0x000A;
constexpr int MaxLabelBytes = 255;

// Appends the low 16 bits low byte first, so 0x0209 becomes the bytes 09 02. Higher bits are
// dropped.
void put16(QByteArray &out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

} // namespace

// Returning early keeps the cells already written. A different version clears the buffer, because
// the BOF and DIMENSIONS layouts depend on it.
void TBiffWriter::setBIFF(TBIFFVersion version) {
    if (version == m_biff)
        return;
    m_biff = version;
    BeginSheet();
}

QString TBiffWriter::WorkbookFileName(const QString &name) {
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.compare(QLatin1StringView("XLS"), Qt::CaseInsensitive) == 0)
        return name;
    return WithoutExtension(name) + QStringLiteral(".XLS");
}

void TBiffWriter::setFileName(const QString &name) {
    m_fileName = WorkbookFileName(name);
}

void TBiffWriter::setRow(int row) {
    if (row != m_row && row != 0 && row <= LastRow)
        m_row = row;
}

void TBiffWriter::setColumn(int column) {
    if (column != m_column && column != 0 && column <= LastColumn)
        m_column = column;
}

void TBiffWriter::setActiveFont(int font) {
    if (font >= 0 && font <= m_fontCount)
        m_activeFont = font;
}

void TBiffWriter::BeginSheet() {
    m_open = true;
    m_fontCount = 0;
    m_buffer.clear();
    QByteArray bof;
    put16(bof, 0x0200);
    put16(bof, 0x0010);
    // The BIFF2 BOF has two 16-bit fields; the later versions have a third.
    if (m_biff != bvBIFF2)
        put16(bof, 0x0000);
    // Indexed by the enum value, so the order must follow TBIFFVersion.
    static constexpr quint16 BofNumbers[] = {0x0009, 0x0209, 0x0409, 0x0809};
    writeRecord(BofNumbers[m_biff], bof);
    // The range is always the whole sheet, whatever cells are written later.
    QByteArray dimensions;
    put16(dimensions, 0);
    put16(dimensions, LastRow);
    put16(dimensions, 0);
    put16(dimensions, LastColumn);
    if (m_biff != bvBIFF2)
        put16(dimensions, 0);
    writeRecord(m_biff == bvBIFF2 ? 0x0000 : 0x0200, dimensions);
}

void TBiffWriter::writeRecord(quint16 number, const QByteArray &data) {
    // Lets the first write after EndSheet start a new sheet. BeginSheet writes through here with
    // m_open already set, so it does not recurse.
    if (!m_open)
        BeginSheet();
    put16(m_buffer, number);
    // Each record is its number, then its data length, then the data.
    put16(m_buffer, int(data.size()));
    m_buffer.append(data);
}

QByteArray TBiffWriter::attributes() const {
    static constexpr char AlignmentCodes[] = {0, 1, 3, 2, 4, 7};
    char third = AlignmentCodes[Alignment];
    if (Borders.testFlag(ebLeft))
        third |= 0x08;
    if (Borders.testFlag(ebRight))
        third |= 0x10;
    if (Borders.testFlag(ebTop))
        third |= 0x20;
    if (Borders.testFlag(ebBottom))
        third |= 0x40;
    if (Shading)
        third = char(third | 0x80);
    const char first = char((Locked ? 0x40 : 0) | (Hidden ? 0x80 : 0));
    return QByteArray{} + first + char(m_activeFont * 0x40) + third;
}

void TBiffWriter::WriteLabel(const QString &text) {
    // Cut to 255 bytes so that the length fits in the single byte written below.
    const QByteArray bytes = Cp1251::encode(text).left(MaxLabelBytes);
    QByteArray data;
    // The record holds 0-based positions, so row 1, column 1 are stored as 0, 0.
    put16(data, m_row - 1);
    put16(data, m_column - 1);
    data.append(attributes());
    data.append(char(bytes.size()));
    data.append(bytes);
    writeRecord(LabelRecord, data);
    moveAfterCell();
}

void TBiffWriter::WriteLabelAt(int row, int column, const QString &text) {
    setRow(row);
    setColumn(column);
    WriteLabel(text);
}

// At the edge of the sheet the position wraps: maRight at column 256 of row 5 goes to column 1 of
// row 6. At the last cell in the direction of travel the position stays put.
void TBiffWriter::moveAfterCell() {
    switch (MoveAfterEnter) {
    case maNone:
        break;
    case maUp:
        if (m_row > 1)
            --m_row;
        else if (m_column > 1)
            m_row = LastRow, --m_column;
        break;
    case maDown:
        if (m_row < LastRow)
            ++m_row;
        else if (m_column < LastColumn)
            m_row = 1, ++m_column;
        break;
    case maLeft:
        if (m_column > 1)
            --m_column;
        else if (m_row > 1)
            m_column = LastColumn, --m_row;
        break;
    case maRight:
        if (m_column < LastColumn)
            ++m_column;
        else if (m_row < LastRow)
            m_column = 1, ++m_row;
        break;
    }
}

void TBiffWriter::SetColumnWidth(int firstColumn, int lastColumn, int width) {
    QByteArray data;
    data.append(char(firstColumn - 1));
    data.append(char(lastColumn - 1));
    // The width is stored in 1/256 of a character, and put16 keeps its low 16 bits, so 12
    // characters give 3072.
    put16(data, width * 256);
    writeRecord(ColWidthRecord, data);
}

void TBiffWriter::EndSheet() {
    writeRecord(EofRecord, QByteArray());
    m_open = false;
}

bool TBiffWriter::SaveSheet() const {
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // On a short write the temporary file is discarded and the existing file stays as it was. Only
    // commit replaces it.
    if (file.write(m_buffer) != m_buffer.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
