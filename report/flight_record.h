// What a run sounded like and how it flew, kept for its reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/cockpit_track.h"
#include "sim/event_log.h"
#include "sim/scenario.h"
#include "sim/sim.h"

namespace tovrix::app {

// The aircraft after one frame, in the units the crew reads.
struct FlightSample {
    float radio_altitude_ft;
    float vertical_speed_fpm;
    float airspeed_kt;
    float n1_engine1_percent;
    float n1_engine2_percent;
};

// A sound call that changed what the cockpit sounds like.
struct AuralEvent {
    int64_t frame;
    audio::Heard heard;       // never Heard::nothing
    std::string file;         // as the gauge named it; empty for a terminate
    std::string id;           // a loop's identifier
    size_t silenced = 0;      // terminate: how many sounds it ended
    std::string problem;      // why the path was refused, or why the file could not be read
    std::string phase;        // the last mark before it
    FlightSample aircraft{};  // after its frame (frame 0: after the first)
};

struct PhaseMark {
    int64_t frame;
    std::string label;
};

// Where a record's vertical speed comes from: token 65 (metres per second
// times 256), what the VSI reads; or token 556 (feet per second), what the
// warning computer reads.
enum class VerticalSpeedSource { token_65, token_556 };

// A flight's: token 556 when it sets that token and never 65, else 65.
VerticalSpeedSource vertical_speed_source(const host::Scenario& scenario);

// Listens to a run: mixes its sound calls into the cockpit track and keeps
// the aural events, the marks and samples of the aircraft. Memory does not
// grow with the length of the run but with its events: the samples are every
// frame's up to kept_samples frames, and beyond that every second, fourth...
// frame's, as many as fit.
class FlightRecord : public host::EventListener {
public:
    static constexpr size_t kept_samples = size_t(1) << 17;  // a little over two hours at 18 Hz

    FlightRecord(audio::CockpitTrack& track,
                 double rate_hz,
                 VerticalSpeedSource vertical = VerticalSpeedSource::token_65);

    void sound(const host::SoundCall& call) override;
    void mark(int64_t frame, const std::string& label) override;
    void frame(int64_t frame, const host::Sim& sim);

    double rate_hz() const { return m_rate_hz; }
    VerticalSpeedSource vertical_speed_source() const { return m_vertical; }
    double seconds(int64_t frame) const { return static_cast<double>(frame) / m_rate_hz; }
    const std::vector<AuralEvent>& events() const { return m_events; }
    const std::vector<PhaseMark>& marks() const { return m_marks; }
    // Index i is frame i * sample_step() + 1.
    const std::vector<FlightSample>& samples() const { return m_samples; }
    int64_t sample_step() const { return m_step; }
    // Frames seen.
    int64_t frames() const { return m_frames; }
    // The aircraft at a frame (frame 0: as at the first frame), or at the
    // kept frame before it.
    FlightSample sample_at(int64_t frame) const;
    // The highest finite radio altitude and vertical speed of every frame.
    float highest_radio_altitude_ft() const { return m_highest_radio; }
    float fastest_vertical_speed_fpm() const { return m_fastest_vertical; }

private:
    audio::CockpitTrack& m_track;
    double m_rate_hz;
    VerticalSpeedSource m_vertical;
    std::vector<AuralEvent> m_events;
    std::vector<PhaseMark> m_marks;
    std::vector<FlightSample> m_samples;
    int64_t m_step = 1;
    int64_t m_frames = 0;
    size_t m_waiting = 0;  // the first event whose frame has not ended
    FlightSample m_last{};
    float m_highest_radio = 0, m_fastest_vertical = 0;
};

}  // namespace tovrix::app
