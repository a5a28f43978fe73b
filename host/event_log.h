#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tovrix::host {

// One element of a gauge as the trace shows it at draw time.
struct TracedElement {
    int index;
    int32_t kind;
    uint32_t flags;
    bool has_value;
    double value;
    bool has_text;
    std::string text;
};

// The run's event log: one JSON object a line, each with the frame it
// happened in (0 before the first frame; after frame N, N).
class EventLog {
public:
    explicit EventLog(std::ostream* out) : m_out(out) {}

    void set_frame(int64_t frame) { m_frame = frame; }
    int64_t frame() const { return m_frame; }

    void play(const char* file, const char* id, int32_t loop);
    void stop(const char* id);
    void terminate();
    void key(uint32_t id, uint32_t value);
    void library(bool loaded);
    void mark(const std::string& label);
    void named(const std::vector<std::pair<std::string, double>>& values);
    void gauge(const std::string& name, const std::vector<TracedElement>& elements);

private:
    void begin(const char* event);
    void end();

    std::ostream* m_out;
    int64_t m_frame = 0;
    std::string m_line;
};

}  // namespace tovrix::host
