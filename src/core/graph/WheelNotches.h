#pragma once

// Turns wheel angle deltas into whole notches. A mouse wheel sends one notch (120 eighths of a
// degree) per event; a touchpad sends many small deltas, which only together make a notch.
class WheelNotches {
public:
    static constexpr int NotchDelta = 120;

    // Adds an angle delta; answers how many whole notches are now complete (negative for the
    // other direction) and keeps the rest for the next deltas.
    int add(int angleDelta);

private:
    int m_pending = 0;
};
