#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sim/constant_text.h"
#include "sim/kept_text.h"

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
    template <size_t N>
    bool put_line_of_one_text(const char (&middle)[N], std::string_view text);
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
    // How a line of m_start_frame starts: '{"frame":N,"event":"'. It is
    // copied whole (start_room bytes, whatever its length) so the copy is
    // a few fixed moves; only its first m_start_length bytes stay.
    static constexpr size_t start_room = 48;
    char m_start[start_room] = {};
    size_t m_start_length = 0;
    int64_t m_start_frame = 0;
    std::string m_scratch;  // a text formatted by json_number

    // GaugeSound stops the same sounds by the same identifier texts every
    // frame: for the text last written at an address (up to
    // KeptText::longest characters, nothing to escape), the rest of its stop
    // line after the frame's start, written whole while the text there is
    // still the kept one: not compared while the generation a text kept
    // from a loaded module's constant bytes was found in lasts (`constant`,
    // 0 for none; constant_text).
    static constexpr size_t stop_tail_room = 32;  // "stop\",\"id\":\"" + 15 + "\"}\n" fit
    struct KeptStop {
        const char* id = nullptr;
        uint64_t constant = 0;
        KeptText text;
        size_t tail_length = 0;
        char tail[stop_tail_room] = {};
    };
    static constexpr unsigned kept_stop_bits = 5;
    KeptStop& kept_stop(const char* id) { return m_kept_stops[address_slot(id, kept_stop_bits)]; }
    static bool holds(const KeptStop& kept, const char* id)
    {
        return kept.id == id && (kept.constant == constant_text::generation() || kept.text.holds(id));
    }
    void keep_stop(KeptStop& kept, const char* id, std::string_view text);
    void put_kept_stop(const KeptStop& kept);
    [[gnu::noinline]] void stop_otherwise(const char* id);
    [[gnu::noinline]] void tell_stop(const char* id);
    std::array<KeptStop, size_t{1} << kept_stop_bits> m_kept_stops{};
};

}  // namespace tovrix::host
