// What a run sounded like and how it flew, kept for its reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/cockpit_track.h"
#include "sim/event_log.h"
#include "sim/sim.h"

namespace tovrix::app {

// A sound call that changed what the cockpit sounds like.
struct AuralEvent {
    int64_t frame;
    audio::Heard heard;    // never Heard::nothing
    std::string file;      // as the gauge named it; empty for a terminate
    std::string id;        // a loop's identifier
    size_t silenced = 0;   // terminate: how many sounds it ended
    std::string problem;   // why the path was refused, or why the file could not be read
    std::string phase;     // the last mark before it
};

// The aircraft after one frame, in the units the crew reads.
struct FlightSample {
    float radio_altitude_ft;
    float vertical_speed_fpm;
    float airspeed_kt;
    float n1_engine1_percent;
    float n1_engine2_percent;
};

struct PhaseMark {
    int64_t frame;
    std::string label;
};

// Listens to a run: mixes its sound calls into the cockpit track and keeps
// the aural events, the marks and one sample of the aircraft per frame.
class FlightRecord : public host::EventListener {
public:
    // `frames`: how many the run has (the samples are reserved up front).
    FlightRecord(audio::CockpitTrack& track, double rate_hz, int64_t frames);

    void sound(const host::SoundCall& call) override;
    void mark(int64_t frame, const std::string& label) override;
    void frame(int64_t frame, const host::Sim& sim);

    double rate_hz() const { return m_rate_hz; }
    double seconds(int64_t frame) const { return static_cast<double>(frame) / m_rate_hz; }
    const std::vector<AuralEvent>& events() const { return m_events; }
    const std::vector<PhaseMark>& marks() const { return m_marks; }
    // Index F-1 is frame F.
    const std::vector<FlightSample>& samples() const { return m_samples; }
    // The aircraft at a frame (frame 0: as at the first frame).
    FlightSample sample_at(int64_t frame) const;

private:
    audio::CockpitTrack& m_track;
    double m_rate_hz;
    std::vector<AuralEvent> m_events;
    std::vector<PhaseMark> m_marks;
    std::vector<FlightSample> m_samples;
};

}  // namespace tovrix::app
