// A live session: both modules loaded and their gauges placed, flown one
// frame at a time by whoever drives it (the bench server), with inputs and
// clicks between frames. Everything it is told is kept as scenario steps,
// so that `tovrix run` can fly the same session again to the same event log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "sim/event_log.h"
#include "sim/host.h"
#include "sim/module.h"
#include "sim/panel.h"
#include "sim/scenario.h"

namespace tovrix::host {

struct LiveOptions {
    std::filesystem::path module_dir;
    std::filesystem::path sound_root{};  // empty: default_sound_root()
    std::vector<std::string> placement;  // gauge names in placement order
    Inputs initial;                      // set before the gauges are placed
    bool sound_library = true;
    double rate_hz = 18.0;
    std::ostream* events = nullptr;     // event log; null: none
    EventListener* listener = nullptr;  // told of sound calls and marks
};

class LiveSession {
public:
    // Loads fresh copies of both modules and places the gauges, as a run
    // does before its first step. ScenarioError for an unknown gauge name,
    // ModuleError when a module cannot be loaded.
    explicit LiveSession(const LiveOptions& options);
    // Removes the gauges and unloads the modules, as a run does after its
    // last step.
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    void set(const Inputs& inputs);
    // False when no gauge of that name is placed (nothing is kept then).
    bool click(const std::string& gauge, int32_t x, int32_t y, MouseButton button);
    void mark(const std::string& label);
    void run_frame();

    // The steps a run applies between frames, applied and kept so: inputs
    // set, a click with its repeats (false when no gauge of that name is
    // placed; nothing is kept then), a mark.
    void apply(const SetStep& step);
    bool apply(const ClickStep& step);
    void apply(const MarkStep& step);

    const Panel& panel() const { return m_panel; }
    const Sim& sim() { return m_host.sim(); }
    int64_t frame() const { return m_log.frame(); }
    // The module that declares the gauge ("" for none).
    std::string module_of(const std::string& gauge) const;

    // The session so far as a scenario: its placement, initial inputs and
    // every step in order (runs of frames joined).
    const Scenario& recording() const { return m_recording; }
    // Keeps no more steps, and drops those kept (the session flies on).
    void stop_recording();
    bool recording_stopped() const { return m_recording_stopped; }
    // About what the kept steps take in memory.
    size_t recorded_bytes() const { return m_recorded_bytes; }

private:
    void keep(Step step);

    EventLog m_log;
    Host m_host;
    std::vector<std::unique_ptr<Module>> m_modules;
    std::vector<std::string> m_module_names;
    Panel m_panel;
    Scenario m_recording;
    bool m_recording_stopped = false;
    size_t m_recorded_bytes = 0;
};

}  // namespace tovrix::host
