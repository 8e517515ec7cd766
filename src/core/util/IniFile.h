#pragma once

#include "FormatSettings.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

// Raised when the settings file cannot be written; what() is "Unable to write to " + path.
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const QString &path);
    QString text() const { return QString::fromUtf8(what()); }
};

// An INI settings file read or written in one batch: construct, read or write the keys, save,
// let it go. Section and key names keep their exact spelling (a section "Graphic " keeps its
// trailing blank) and match without regard to letter case. Integers are decimal or "0x" hex,
// booleans integers (non-zero true, written 1/0), reals in the given number notation. A missing
// key or a value that does not read as its type gives the default.
class IniFile {
public:
    explicit IniFile(QString path, FormatSettings fs = FormatSettings::fromSystem());

    const QString &path() const { return m_path; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    double ReadFloat(const QString &section, const QString &key, double def) const;
    bool ValueExists(const QString &section, const QString &key) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteFloat(const QString &section, const QString &key, double value);
    void DeleteKey(const QString &section, const QString &key);

    // Writes the batch to disk in one go; the old file stays as it was when this fails.
    // Throws SettingsWriteError.
    void save() const;

private:
    // Index of the section's header line, or -1.
    int findSection(const QString &section) const;
    // Index of the key's line inside the section starting at header, or -1.
    int findKey(int header, const QString &key) const;
    // One past the last line belonging to the section starting at header.
    int sectionEnd(int header) const;
    static QString valueOf(const QString &line);

    QString m_path;
    FormatSettings m_fs;
    QStringList m_lines;
};
