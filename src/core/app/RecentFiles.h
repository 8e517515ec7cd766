#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The data files last opened, saved or kept from a download, newest first: each file once, at most
// Capacity of them. Kept in the settings file, section "RecentFiles", keys File1 … File10.
class RecentFiles {
public:
    static constexpr int Capacity = 10;
    static inline const QString Section = QStringLiteral("RecentFiles");

    RecentFiles() = default;

    static RecentFiles read(const IniFile &ini);
    // Writes the list and removes the keys of files no longer on it.
    void write(IniFile &ini) const;

    // Puts the file first; an entry naming the same file further down goes, and the oldest goes
    // when the list is full.
    void add(const QString &file);
    // Forgets the files no longer on disk; true when any went.
    bool dropMissing();

    const QStringList &files() const { return m_files; }

private:
    QStringList m_files;
};
