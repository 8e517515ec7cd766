/*
 * Appends lines and drops the oldest 5000 once MaxLines is reached.
 */
#include "DiagnosticList.h"

void DiagnosticList::append(const QString &line) {
    if (m_lines.size() >= MaxLines)
        m_lines.remove(0, MaxLines / 10);
    m_lines.append(line);
}
