#include "WheelNotches.h"

int WheelNotches::add(int angleDelta) {
    m_pending += angleDelta;
    const int notches = m_pending / NotchDelta; // truncates toward zero, so either sign keeps its rest
    m_pending -= notches * NotchDelta;
    return notches;
}
