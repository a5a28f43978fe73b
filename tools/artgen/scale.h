#pragma once

#include <vector>

#include "frame/gauge.h"

namespace tovrix::artgen {

struct Point {
    double x, y;
};

// Where a calibrated needle points, as the panel host places it: the needle
// turns about the centre of its position pixel and aims at the centre of a
// table point's pixel; between two neighbouring points the angle goes
// linearly with the value; beyond either end it stays at the end. A scale
// turns one way from its first point to its last: clockwise, unless turning
// anticlockwise at every step sweeps less in all (so a step of about half a
// turn goes the way the rest of the scale goes).
// Angles are in radians, clockwise on the screen from three o'clock, the
// needle bitmap's own x axis.
class Scale {
public:
    Scale(PIXPOINT position, const std::vector<NONLINEARITY>& table);

    Point centre() const { return m_centre; }
    double angle(double value) const;
    // The point at `radius` from the centre in the needle's direction for `value`.
    Point at(double value, double radius) const;
    double lowest() const;
    double highest() const;

private:
    Point m_centre;
    std::vector<double> m_values;
    std::vector<double> m_angles;  // unwrapped: neighbours differ by the turn between them
};

}  // namespace tovrix::artgen
