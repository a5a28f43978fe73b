/*
 * Draws a one-line progress bar on standard error that redraws itself in place. Frames come in
 * through update, which calls draw only when the permille has changed; done wipes the line and
 * ends all further output.
 */
#include "report/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "report/aural_table.h"

namespace tovrix::app {

namespace {

constexpr int bar_width = 32;

}  // namespace

// A total below 1 becomes 1, so update never divides by zero.
ProgressBar::ProgressBar(std::string what, int64_t total_frames, double rate_hz, bool wanted)
    : m_what(std::move(what)),
      m_total(std::max<int64_t>(total_frames, 1)),
      m_rate(rate_hz),
      m_shown(wanted && isatty(STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar() { done(); }

void ProgressBar::update(int64_t frame)
{
    if (!m_shown) return;
    int permille = static_cast<int>(std::clamp<int64_t>(frame * 1000 / m_total, 0, 1000));
    // Redraw at most a thousand times a run.
    if (permille == m_last_permille) return;
    m_last_permille = permille;
    draw(frame);
}

void ProgressBar::draw(int64_t frame)
{
    // Rounds down: frame 450 of 1800 is 250 permille, which fills 250 * 32 / 1000 = 8 cells.
    int filled = m_last_permille * bar_width / 1000;
    char bar[bar_width + 1];
    for (int i = 0; i < bar_width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[bar_width] = '\0';
    std::fprintf(stderr,
                 "\r%s [%s] %3d%%  %s of %s ",
                 m_what.c_str(),
                 bar,
                 m_last_permille / 10,
                 clock_time(static_cast<double>(frame) / m_rate).c_str(),
                 clock_time(static_cast<double>(m_total) / m_rate).c_str());
    std::fflush(stderr);
}

void ProgressBar::done()
{
    if (!m_shown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    // The destructor calls done again, which now returns at once; later updates draw nothing.
    m_shown = false;
}

}  // namespace tovrix::app
