#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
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

// A sound call as the log records it.
struct SoundCall {
    enum class Kind { play, stop, terminate };
    Kind kind;
    int64_t frame;
    const char* file = "";          // play: as the gauge named it
    const char* path = nullptr;     // play: the file under the sound root; null when refused
    const char* id = "";            // play and stop
    int32_t loop = 0;               // play
    const char* refused = nullptr;  // play: why GaugeSound refused the path, else null
};

// A stop line made ready for one identifier's text (EventLog::prepare_stop):
// the rest of the line after the frame's start, in `room` bytes so that it
// is copied in a few fixed moves; only its first `length` bytes stay.
struct StopLine {
    static constexpr size_t room = 32;  // "stop\",\"id\":\"" + 15 characters + "\"}\n" fit
    size_t length = 0;
    char tail[room] = {};
};

// Told of the run's sound calls and marks as the log records them, in order
// (whether or not the log is written anywhere). Both do nothing by default.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void sound(const SoundCall&) {}
    virtual void mark(int64_t /*frame*/, const std::string& /*label*/) {}
};

// The run's event log: one JSON object a line, each with the frame it
// happened in (0 before the first frame; after frame N, N). Lines gather in
// one buffer that goes to the stream in blocks of at least block_size bytes,
// and whatever is left when the log ends (the run done, or an error ending
// it), so the stream holds every line once the log is gone.
class EventLog {
public:
    static constexpr size_t block_size = 64 * 1024;

    explicit EventLog(std::ostream* out) : m_out(out), m_lines(2 * block_size, '\0') {}
    ~EventLog() { flush(); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Writes the lines gathered so far to the stream.
    void flush();

    void set_listener(EventListener* listener) { m_listener = listener; }

    void set_frame(int64_t frame) { m_frame = frame; }
    int64_t frame() const { return m_frame; }

    // `path` is where GaugeSound found the file under the sound root;
    // `refused` says why it refused the path (nothing plays), else null.
    void play(
        const char* file, const char* id, int32_t loop, const char* path = nullptr, const char* refused = nullptr);
    void stop(const char* id);
    // The rest of the line stop(id) writes, made ready for an identifier of
    // up to 15 characters with none to escape; false for any other.
    static bool prepare_stop(std::string_view id, StopLine& line);
    // stop(id), for the line prepare_stop made of that identifier's text.
    // Inline, for a frame whose lines have begun and a line that leaves the
    // lines gathered short of a block (eight a frame): no call on its way
    // but to a listener. The buffer holds at least a block, so the line has
    // room.
    void stop(const StopLine& line, const char* id)
    {
        if (m_frame != m_start_frame || m_start_length == 0 || m_used + start_room + StopLine::room > block_size)
            [[unlikely]]
            return put_stop(line, id);
        char* const at = m_lines.data() + m_used;
        std::memcpy(at, m_start, start_room);
        std::memcpy(at + m_start_length, line.tail, StopLine::room);
        m_used = m_out ? m_used + m_start_length + line.length : 0;
        if (m_listener) tell_stop(id);
    }
    void terminate();
    void key(uint32_t id, uint32_t value);
    void library(bool loaded);
    void mark(const std::string& label);
    void named(const std::vector<std::pair<std::string, double>>& values);
    void gauge(const std::string& name, const std::vector<TracedElement>& elements);

private:
    template <size_t N>
    void begin(const char (&event)[N]);
    void start_frame();
    void end();
    char* room(size_t bytes);
    void grow(size_t bytes);
    template <size_t N>
    void put(const char (&text)[N]);
    void put(std::string_view text);
    void put_quoted(std::string_view text);
    void put_integer(int64_t value);
    void put_number(double value);

    std::ostream* m_out;
    EventListener* m_listener = nullptr;
    int64_t m_frame = 0;
    std::string m_lines;  // its first m_used bytes: whole lines not yet written, then the line being written
    size_t m_used = 0;
    // The line-start cache: how a line of m_start_frame starts,
    // '{"frame":N,"event":"', made again (or counted up) for another frame.
    // It is copied whole (start_room bytes, whatever its length) so the
    // copy is a few fixed moves; only its first m_start_length bytes stay.
    static constexpr size_t start_room = 48;
    char m_start[start_room] = {};
    size_t m_start_length = 0;
    int64_t m_start_frame = 0;
    std::string m_scratch;  // a text formatted by json_number

    [[gnu::noinline]] void put_stop(const StopLine& line, const char* id);
    [[gnu::noinline]] void tell_stop(const char* id);
};

}  // namespace tovrix::host
