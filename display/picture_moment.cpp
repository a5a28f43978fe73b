/*
 * Works out at which frame each mark of a scenario is pictured. picture_moments and tokens_set
 * read the steps before the run; a PictureClock made from them is then shown the run's checkpoints
 * in order and answers with the marks due. It carries state from one checkpoint to the next, so
 * one clock serves one run and no checkpoint may be left out. find_mark and mark_hint look up a
 * label and word the refusal when no mark has it.
 */
#include "display/picture_moment.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string_view>
#include <variant>

#include "display/display_list.h"
#include "formats/input_file.h"
#include "formats/suggestion.h"
#include "sim/overloaded.h"

namespace tovrix::host {

// A rate of 18 gives 9 frames; at 0.5 the product 0.25 rounds to 0 and is raised to 1.
int64_t settled_frames(double rate_hz) { return std::max<int64_t>(1, std::llround(settled_seconds * rate_hz)); }

std::vector<PictureMoment> picture_moments(const Scenario& scenario)
{
    std::vector<PictureMoment> moments;
    int64_t frames = 0;
    for (const Step& step : scenario.steps)
        std::visit(Overloaded{
                       [&](const FramesStep& s) { frames += s.frames; },
                       [&](const RampStep& s) { frames += s.frames; },
                       [&](const MarkStep& s) {
                           std::optional<int64_t> stated;
                           if (s.picture_after_seconds)
                               stated = frames + picture_frames(*s.picture_after_seconds, scenario.rate_hz);
                           moments.push_back({s.label, frames, 0, stated});
                       },
                       [](const auto&) {},
                   },
                   step);
    // A phase's end is known only once the next mark is. Mark A, 100 frames, mark B, 50 frames
    // gives A the phase 0 to 100 and B 100 to 150.
    for (size_t i = 0; i < moments.size(); ++i)
        moments[i].phase_end = i + 1 < moments.size() ? moments[i + 1].mark_frame : frames;
    return moments;
}

std::vector<int32_t> tokens_set(const Scenario& scenario)
{
    std::set<int32_t> tokens;
    auto add = [&](const Inputs& inputs) {
        for (const auto& [id, value] : inputs.tokens) tokens.insert(id);
    };
    add(scenario.initial);
    for (const Step& step : scenario.steps) {
        if (const auto* s = std::get_if<SetStep>(&step)) add(s->inputs);
        if (const auto* s = std::get_if<RampStep>(&step)) add(s->targets);
    }
    return {tokens.begin(), tokens.end()};
}

PictureClock::PictureClock(std::vector<PictureMoment> moments, int64_t settle, std::vector<int32_t> inputs)
    : m_moments(std::move(moments)), m_settle(std::max<int64_t>(1, settle)), m_inputs(std::move(inputs))
{
}

PictureClock::PictureClock(const Scenario& scenario)
    : PictureClock(picture_moments(scenario), settled_frames(scenario.rate_hz), tokens_set(scenario))
{
}

void PictureClock::look(const Checkpoint& at, std::string& out) const
{
    out.clear();
    append_look(at.panel, out);
    for (int32_t id : m_inputs) {
        // The value's raw bytes go in, so the smallest change of a token counts as movement, even
        // one no gauge shows.
        const double value = at.sim.token(id);
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
}

std::vector<size_t> PictureClock::due(const Checkpoint& at)
{
    std::vector<size_t> due;
    if (at.mark) {
        // Marks are matched to moments by counting, so their checkpoints must come in scenario
        // order.
        const size_t mark = m_marks++;
        if (mark >= m_moments.size()) return due;
        const PictureMoment& m = m_moments[mark];
        m_watched.reset();
        if (m.stated ? *m.stated == m.mark_frame : m.phase_end == m.mark_frame) {
            due.push_back(mark);
        } else if (m.stated) {
            m_stated.push_back(mark);
        } else {
            m_watched = mark;
            m_still = 0;
            // What shows at the mark is the baseline, so the phase's first frame can already count
            // as still.
            look(at, m_look);
        }
        return due;
    }
    // A stated moment can outlast several phases, so these marks wait apart from the watched one,
    // and more than one can fall due at a frame.
    for (auto it = m_stated.begin(); it != m_stated.end();)
        if (*m_moments[*it].stated == at.frame) {
            due.push_back(*it);
            it = m_stated.erase(it);
        } else {
            ++it;
        }
    if (m_watched) {
        look(at, m_next);
        // With m_settle 9 and the last change at frame 20, the count goes from 0 there to 9 at
        // frame 29, and the picture falls due. The phase's last frame ends the watch even if
        // something still moves.
        m_still = m_next == m_look ? m_still + 1 : 0;
        std::swap(m_look, m_next);
        if (m_still >= m_settle || at.frame >= m_moments[*m_watched].phase_end) {
            due.push_back(*m_watched);
            m_watched.reset();
        }
    }
    std::sort(due.begin(), due.end());
    return due;
}

std::optional<size_t> find_mark(const std::vector<PictureMoment>& moments, const std::string& label)
{
    for (size_t i = 0; i < moments.size(); ++i)
        if (moments[i].label == label) return i;
    return std::nullopt;
}

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The most marks the line lists.
constexpr size_t listed_marks = 100;

}  // namespace

std::string mark_hint(const std::vector<PictureMoment>& moments, const std::string& label)
{
    if (moments.empty()) return ": the scenario has no marks";
    std::vector<std::string_view> labels;
    for (const PictureMoment& m : moments)
        if (std::find(labels.begin(), labels.end(), m.label) == labels.end()) labels.push_back(m.label);
    std::string hint = did_you_mean(label, labels);
    // An empty label is kept out because every label contains it.
    if (hint.empty() && !label.empty()) {
        // A part of a label, in any case, stands for the one label that holds it.
        std::string_view found;
        size_t holding = 0;
        for (std::string_view each : labels)
            if (lower(each).find(lower(label)) != std::string::npos) {
                found = each;
                ++holding;
            }
        // Of "flaps 5" and "flaps 15", the part "flaps" is held by both and gives no hint, while
        // "15" points to the second.
        if (holding == 1) hint = "; did you mean " + echoed(found) + "?";
    }
    std::string list;
    for (size_t i = 0; i < labels.size() && i < listed_marks; ++i) list += (i ? ", " : "") + echoed(labels[i]);
    if (labels.size() > listed_marks) list += " and " + std::to_string(labels.size() - listed_marks) + " more";
    return hint + " (the marks: " + list + ")";
}

}  // namespace tovrix::host
