#pragma once

#include <QElapsedTimer>

// Paces the progress of long work: answers true on its first question and then at most once per
// interval, so the work shows its progress and lets events run often enough for the window to stay
// responsive, without paying for a repaint or an event round per item.
class ProgressPacer {
public:
    static constexpr int DefaultIntervalMs = 50;

    explicit ProgressPacer(int intervalMs = DefaultIntervalMs) : m_intervalMs(intervalMs) {}

    bool due() {
        if (m_timer.isValid() && m_timer.elapsed() < m_intervalMs)
            return false;
        m_timer.start();
        return true;
    }
    // The next question answers true again.
    void restart() { m_timer.invalidate(); }

private:
    int m_intervalMs;
    QElapsedTimer m_timer;
};
