/*
 * Holds the bar and the two texts of the progress box; each setter emits changed, so a window or a
 * test re-reads the values through the getters.
 */
#include "OperationProgress.h"

#include <algorithm>

void OperationProgress::showBar(int maximum, int step) {
    m_bar = Bar{0, maximum, step, 0, true};
    emit changed();
}

void OperationProgress::setPosition(int position) {
    // With maximum 10, step 3 and position 9, stepIt asks for 12 and the clamp stops it at 10.
    m_bar.position = std::clamp(position, m_bar.minimum, m_bar.maximum);
    emit changed();
}

void OperationProgress::stepIt() {
    setPosition(m_bar.position + m_bar.step);
}

void OperationProgress::hideBar() {
    // Range and step stay as they were until the next showBar resets all of them.
    m_bar.position = 0;
    m_bar.visible = false;
    emit changed();
}

void OperationProgress::setExecution(const QString &text) {
    m_execution = text;
    emit changed();
}

void OperationProgress::setStatus(const QString &text) {
    m_status = text;
    emit changed();
}
