/*
 * Keeps an INI file as its list of lines, reads and edits values in that list, and writes the
 * whole list back. Every lookup finds the first section header that matches and then the first key
 * inside that section, both ignoring case, so comments, blank lines and the order of the other
 * lines survive an edit. Nothing reaches the disk until save, which replaces the file through
 * QSaveFile and throws SettingsWriteError when that fails.
 */
#include "IniFile.h"

#include "StringFunc.h"

#include <QFile>
#include <QSaveFile>

SettingsWriteError::SettingsWriteError(const QString &path)
    : std::runtime_error(("Unable to write to " + path).toStdString()) {}

namespace {

bool isHeader(const QString &line) {
    const QString t = line.trimmed();
    return t.startsWith(u'[') && t.endsWith(u']');
}

QString headerName(const QString &line) {
    const QString t = line.trimmed();
    return t.mid(1, t.size() - 2);
}

QString keyOf(const QString &line) {
    const qsizetype eq = line.indexOf(u'=');
    // A line without '=' has an empty key.
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

} // namespace

IniFile::IniFile(QString path, FormatSettings fs) : m_path(std::move(path)), m_fs(std::move(fs)) {
    QFile file(m_path);
    // A file that is missing or cannot be read leaves the list empty; a later save creates the
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    m_lines = text.split(u'\n');
    for (QString &line : m_lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Trailing empty lines are dropped, so a save ends with a single line end.
    while (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::findSection(const QString &section) const {
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i]) && headerName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const {
    // A section runs up to the next header or to the end of the file.
    int i = header + 1;
    while (i < m_lines.size() && !isHeader(m_lines[i]))
        ++i;
    return i;
}

int IniFile::findKey(int header, const QString &key) const {
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (keyOf(m_lines[i]).compare(key, Qt::CaseInsensitive) == 0 && m_lines[i].contains(u'='))
            return i;
    return -1;
}

QString IniFile::valueOf(const QString &line) {
    QString v = line.mid(line.indexOf(u'=') + 1).trimmed();
    // One pair of matching quotes is removed: "a b" in double quotes gives a b, while a value
    // opened with " and closed with ' keeps both quotes.
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\''))
        v = v.mid(1, v.size() - 2);
    return v;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const {
    const int header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const {
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    return line < 0 ? def : valueOf(m_lines[line]);
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const {
    const QString text = ReadString(section, key, QString());
    bool ok = false;
    int value = 0;
    // "0x1F" gives 31; hex text is read as unsigned, so "0xFFFFFFFF" gives -1.
    if (text.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive))
        value = int(text.mid(2).toUInt(&ok, 16));
    else
        value = text.toInt(&ok, 10);
    // A missing key, an empty value or text that does not parse gives def.
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const {
    // Any nonzero number is true, so "2" gives true, while "yes" gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString &section, const QString &key, double def) const {
    bool ok = false;
    // The value is parsed with the settings passed at construction, so the decimal separator must
    // match theirs.
    const double value = StrToFloat(ReadString(section, key, QString()), m_fs, &ok);
    return ok ? value : def;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value) {
    const QString line = key + u'=' + value;
    int header = findSection(section);
    if (header < 0) {
        // A new section is appended at the end of the file, together with its key.
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
        return;
    }
    const int existing = findKey(header, key);
    if (existing >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling.
        m_lines[existing] = line;
        return;
    }
    // After the section's last non-empty line, so a blank separator line stays last.
    int at = sectionEnd(header);
    // With the lines [A], x=1, an empty line and [B], sectionEnd is 3, at moves back to 2, and the
    // blank line stays just before [B].
    while (at > header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString &section, const QString &key, double value) {
    WriteString(section, key, FloatToStr(value, m_fs));
}

void IniFile::DeleteKey(const QString &section, const QString &key) {
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    // Only the first matching line goes.
    if (line >= 0)
        m_lines.removeAt(line);
}

void IniFile::save() const {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw SettingsWriteError(m_path);
    // Lines are joined with CRLF, a final CRLF is added, and the text is written as UTF-8.
    const QByteArray bytes = (m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw SettingsWriteError(m_path);
}
