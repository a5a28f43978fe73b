/*
 * Turns a needle's calibration table into values and matching unwrapped angles, then answers
 * lookups by interpolating between neighbours. The constructor settles the direction of turn once,
 * so angle() needs no wrap-around handling and at() only projects its result to a radius. Screen y
 * grows downwards, which is why growing atan2 angles run clockwise.
 */
#include "tools/artgen/scale.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tovrix::artgen {

Scale::Scale(PIXPOINT position, const std::vector<NONLINEARITY>& table) : m_centre{position.x + 0.5, position.y + 0.5}
{
    if (table.size() < 2) throw std::invalid_argument("a scale needs at least two calibration points");
    std::vector<double> raw;
    for (const auto& p : table) {
        m_values.push_back(p.value);
        raw.push_back(std::atan2(p.pt.y + 0.5 - m_centre.y, p.pt.x + 0.5 - m_centre.x));
    }
    // A scale turns one way. Each step, taken clockwise, is 0 to 360
    // degrees; the table turns clockwise throughout unless turning
    // anticlockwise throughout sweeps less.
    std::vector<double> clockwise;
    double clockwise_sweep = 0, anticlockwise_sweep = 0;
    for (size_t i = 1; i < raw.size(); ++i) {
        // fmod keeps the sign of the difference, so a negative turn is lifted by a full circle:
        // from 170 to -170 degrees is -340, which becomes 20 clockwise.
        double turn = std::fmod(raw[i] - raw[i - 1], 2 * M_PI);
        if (turn < 0) turn += 2 * M_PI;
        clockwise.push_back(turn);
        clockwise_sweep += turn;
        anticlockwise_sweep += turn == 0 ? 0 : 2 * M_PI - turn;
    }
    const bool turns_clockwise = clockwise_sweep <= anticlockwise_sweep;
    m_angles.push_back(raw[0]);
    for (double turn : clockwise)
        m_angles.push_back(m_angles.back() + (turns_clockwise || turn == 0 ? turn : turn - 2 * M_PI));
}

double Scale::angle(double value) const
{
    // Values may also run downwards. For 10, 5, 0 the comparison flips, so 7 stops at i = 1 with t
    // = (7 - 10) / (5 - 10) = 0.6.
    const bool ascending = m_values.back() >= m_values.front();
    auto before = [&](double a, double b) { return ascending ? a <= b : a >= b; };
    if (before(value, m_values.front())) return m_angles.front();
    for (size_t i = 1; i < m_values.size(); ++i) {
        if (before(value, m_values[i])) {
            const double span = m_values[i] - m_values[i - 1];
            const double t = span == 0 ? 1.0 : (value - m_values[i - 1]) / span;
            return m_angles[i - 1] + t * (m_angles[i] - m_angles[i - 1]);
        }
    }
    return m_angles.back();
}

Point Scale::at(double value, double radius) const
{
    const double a = angle(value);
    return {m_centre.x + radius * std::cos(a), m_centre.y + radius * std::sin(a)};
}

double Scale::lowest() const { return std::min(m_values.front(), m_values.back()); }
double Scale::highest() const { return std::max(m_values.front(), m_values.back()); }

}  // namespace tovrix::artgen
