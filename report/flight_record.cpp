/*
 * Turns a run's callbacks into aural events, phase marks and a bounded series of aircraft samples.
 * Sound calls go through the cockpit track first, and those that change nothing are dropped; the
 * end of each frame then fills in the aircraft for the events waiting on it. The sound and frame
 * handlers share the last aircraft state and the frame count, so a frame's sounds are expected
 * before its end is reported.
 */
#include "report/flight_record.h"

#include <algorithm>
#include <cmath>

namespace tovrix::app {

namespace {

constexpr int radio_altitude_token = 614;       // metres
constexpr int vertical_speed_token = 65;        // metres per second times 256
constexpr int gpws_vertical_speed_token = 556;  // feet per second
constexpr int airspeed_token = 61;              // knots
constexpr int n1_engine1_token = 624;           // percent
constexpr int n1_engine2_token = 643;           // percent
constexpr double feet_per_metre = 3.28084;
// 60 * 3.28084 / 256 is about 0.7689, so a token value of -1300 reads as roughly -1000 ft/min.
constexpr double fpm_per_vs_unit = 0.76894;

}  // namespace

VerticalSpeedSource vertical_speed_source(const host::Scenario& scenario)
{
    bool sets_65 = false, sets_556 = false;
    auto look = [&](const host::Inputs& inputs) {
        sets_65 = sets_65 || inputs.tokens.contains(vertical_speed_token);
        sets_556 = sets_556 || inputs.tokens.contains(gpws_vertical_speed_token);
    };
    look(scenario.initial);
    for (const host::Step& step : scenario.steps) {
        if (const auto* s = std::get_if<host::SetStep>(&step)) look(s->inputs);
        if (const auto* s = std::get_if<host::RampStep>(&step)) look(s->targets);
    }
    // Token 65 wins when the scenario sets both tokens or neither.
    return sets_556 && !sets_65 ? VerticalSpeedSource::token_556 : VerticalSpeedSource::token_65;
}

FlightRecord::FlightRecord(audio::CockpitTrack& track, double rate_hz, VerticalSpeedSource vertical)
    : m_track(track), m_rate_hz(rate_hz), m_vertical(vertical)
{
}

void FlightRecord::sound(const host::SoundCall& call)
{
    audio::Heard heard = m_track.apply(call);
    if (heard == audio::Heard::nothing) return;
    AuralEvent event{
        call.frame, heard, call.file, call.id, 0, {}, m_marks.empty() ? std::string() : m_marks.back().label};
    if (heard == audio::Heard::refused) event.problem = call.refused ? call.refused : "refused";
    if (heard == audio::Heard::once || heard == audio::Heard::loop_start)
        event.problem = m_track.clip(call.path).problem;
    if (heard == audio::Heard::silenced) event.silenced = m_track.last_silenced();
    if (call.kind == host::SoundCall::Kind::terminate) event.file.clear();
    // A stop names only the identifier; the loop it ends names the file.
    if (heard == audio::Heard::loop_stop)
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
            if (it->heard == audio::Heard::loop_start && it->id == event.id) {
                // The backward search takes the latest start with this identifier, so a reused
                // identifier gets its newer file; without a match the event keeps the name it came
                // with.
                event.file = it->file;
                break;
            }
    // An event after the last frame has ended (as the gauges are removed)
    // sees the aircraft as that frame left it.
    const bool ended = m_frames > 0 && event.frame <= m_frames;
    if (ended) event.aircraft = m_last;
    m_events.push_back(std::move(event));
    // Without this the next frame would overwrite the aircraft just stored.
    if (ended) m_waiting = m_events.size();
}

void FlightRecord::mark(int64_t frame, const std::string& label) { m_marks.push_back({frame, label}); }

void FlightRecord::frame(int64_t, const host::Sim& sim)
{
    m_last = {static_cast<float>(sim.token(radio_altitude_token) * feet_per_metre),
              static_cast<float>(m_vertical == VerticalSpeedSource::token_65
                                     ? sim.token(vertical_speed_token) * fpm_per_vs_unit
                                     : sim.token(gpws_vertical_speed_token) * 60.0),
              static_cast<float>(sim.token(airspeed_token)),
              static_cast<float>(sim.token(n1_engine1_token)),
              static_cast<float>(sim.token(n1_engine2_token))};
    // An infinity would otherwise stay the maximum for the rest of the run.
    if (std::isfinite(m_last.radio_altitude_ft)) m_highest_radio = std::max(m_highest_radio, m_last.radio_altitude_ft);
    if (std::isfinite(m_last.vertical_speed_fpm))
        m_fastest_vertical = std::max(m_fastest_vertical, std::fabs(m_last.vertical_speed_fpm));
    for (; m_waiting < m_events.size(); ++m_waiting) m_events[m_waiting].aircraft = m_last;

    // When 131072 samples are full at step 1, the next frame halves them to 65536, doubles the
    // step to 2 and lands at index 65536, so index times step is still the frame's zero-based
    // position.
    if (m_frames % m_step == 0) {
        if (m_samples.size() == kept_samples) {
            // Full: keep every other sample, and from now on every other frame.
            for (size_t i = 0; i < kept_samples / 2; ++i) m_samples[i] = m_samples[2 * i];
            m_samples.resize(kept_samples / 2);
            m_step *= 2;
        }
        if (m_frames % m_step == 0) m_samples.push_back(m_last);
    }
    ++m_frames;
}

FlightSample FlightRecord::sample_at(int64_t frame) const
{
    if (m_samples.empty()) return {0, 0, 0, 0, 0};
    // Frames count from 1 and samples from 0: at step 4, frame 10 gives 9 / 4 = 2, the sample of
    // frame 9. Clamping sends frame 0 to the first sample and frames past the end to the last.
    const int64_t index = std::clamp<int64_t>(frame - 1, 0, m_frames - 1) / m_step;
    return m_samples[static_cast<size_t>(std::min<int64_t>(index, static_cast<int64_t>(m_samples.size()) - 1))];
}

}  // namespace tovrix::app
