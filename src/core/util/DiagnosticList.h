#pragma once

#include <QStringList>

// The session's diagnostic list: the device link and the operations append lines to it whether or
// not the event log is on. Nothing shows it; it is kept for a debugger or a crash dump. The oldest
// lines go once it holds MaxLines, so a long run cannot grow it without bound.
class DiagnosticList {
public:
    static constexpr int MaxLines = 50000;

    void append(const QString &line);
    const QStringList &lines() const { return m_lines; }
    QString last() const { return m_lines.isEmpty() ? QString() : m_lines.last(); }

private:
    QStringList m_lines;
};
