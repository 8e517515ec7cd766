#include "RecentFiles.h"

#include "util/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString keyFor(int index) {
    return QStringLiteral("File") + QString::number(index + 1);
}

// One spelling per file, whatever way it was reached ("a/../b.ox2", a relative name).
QString normalised(const QString &file) {
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

} // namespace

RecentFiles RecentFiles::read(const IniFile &ini) {
    RecentFiles recent;
    // Read oldest first so that add() leaves the newest in front and drops repeats.
    for (int i = Capacity - 1; i >= 0; --i) {
        const QString file = ini.ReadString(Section, keyFor(i), QString()).trimmed();
        if (!file.isEmpty())
            recent.add(file);
    }
    return recent;
}

void RecentFiles::write(IniFile &ini) const {
    for (int i = 0; i < Capacity; ++i) {
        if (i < m_files.size())
            ini.WriteString(Section, keyFor(i), m_files[i]);
        else
            ini.DeleteKey(Section, keyFor(i));
    }
}

void RecentFiles::add(const QString &file) {
    const QString name = normalised(file);
    m_files.removeAll(name);
    m_files.prepend(name);
    while (m_files.size() > Capacity)
        m_files.removeLast();
}

bool RecentFiles::dropMissing() {
    const qsizetype before = m_files.size();
    m_files.removeIf([](const QString &file) { return !QFileInfo(file).isFile(); });
    return m_files.size() != before;
}
