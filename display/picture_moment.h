// When a mark of a flight is pictured: at the moment the mark states, else
// once the instruments have settled within its phase (the main job's
// pictures and `tovrix render --mark` alike).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/runner.h"
#include "sim/scenario.h"

namespace tovrix::host {

// How long nothing the gauges show may change for the instruments to have
// settled: every needle at rest, every drum stopped, no lamp or text
// changing, and no token the flight sets still moving (what the host draws
// beside the gauges follows tokens).
inline constexpr double settled_seconds = 0.5;

// The frames of that at a rate: at least one.
int64_t settled_frames(double rate_hz);

// One mark and what its picture moment depends on. The phase of a mark runs
// from it to the next mark (or the end of the run).
struct PictureMoment {
    std::string label;
    int64_t mark_frame;  // frames flown when the mark is reached
    int64_t phase_end;   // the phase's last frame: the next mark's mark_frame, or the run's last
    // As the mark states it (picture_after_seconds): after this frame, or at
    // the mark itself when it is mark_frame; none: once settled.
    std::optional<int64_t> stated;
};

// Every mark of the scenario, in order.
std::vector<PictureMoment> picture_moments(const Scenario& scenario);

// Every token the scenario sets (initially, or by a set or ramp step), in
// increasing order.
std::vector<int32_t> tokens_set(const Scenario& scenario);

// Says which marks' pictures are due as a run passes its checkpoints, given
// at every one of them in the order the runner calls them. A mark without a
// stated moment is pictured at the first frame of its phase by which what
// the gauges show (append_look) and the tokens `inputs` have not changed
// for `settle` frames in a row, or at the phase's last frame, whichever
// comes first; at the mark itself when its phase has no frames. A stated
// moment may lie beyond the mark's phase, so pictures can fall due out of
// mark order.
class PictureClock {
public:
    PictureClock(std::vector<PictureMoment> moments, int64_t settle, std::vector<int32_t> inputs = {});
    // The scenario's marks, settling over settled_seconds at its rate, with
    // every token the scenario sets among the inputs.
    explicit PictureClock(const Scenario& scenario);

    // The marks whose pictures are due at this checkpoint, in mark order.
    std::vector<size_t> due(const Checkpoint& at);

    const std::vector<PictureMoment>& moments() const { return m_moments; }

private:
    void look(const Checkpoint& at, std::string& out) const;

    std::vector<PictureMoment> m_moments;
    int64_t m_settle;
    std::vector<int32_t> m_inputs;
    size_t m_marks = 0;               // reached so far
    std::optional<size_t> m_watched;  // the mark whose phase is watched for settling
    int64_t m_still = 0;              // frames in a row with nothing changed
    std::string m_look, m_next;       // what the gauges showed at the last checkpoint, and now
    std::vector<size_t> m_stated;     // reached marks whose stated moment lies ahead
};

// The first mark of that label, if any.
std::optional<size_t> find_mark(const std::vector<PictureMoment>& moments, const std::string& label);

// What the line refusing a label no mark has adds after "no mark LABEL":
// the mark most likely meant, then the marks there are, or that there are
// none ("; did you mean \"flaps 5\"? (the marks: \"gate\", \"flaps 5\")").
std::string mark_hint(const std::vector<PictureMoment>& moments, const std::string& label);

}  // namespace tovrix::host
