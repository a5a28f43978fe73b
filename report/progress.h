// A progress bar on standard error, drawn only when that is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace tovrix::app {

class ProgressBar {
public:
    // Shows nothing unless wanted and standard error is a terminal.
    ProgressBar(std::string what, int64_t total_frames, double rate_hz, bool wanted = true);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int64_t frame);
    // Clears the bar's line.
    void done();

private:
    void draw(int64_t frame);

    std::string m_what;
    int64_t m_total;
    double m_rate;
    bool m_shown;
    int m_last_permille = -1;
};

}  // namespace tovrix::app
