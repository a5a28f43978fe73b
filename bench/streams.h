// The stream of frames and sounds to every open page: each page's queue of
// messages (Broadcast), and the session's sound calls and marks told to
// them once a frame or click is done (SoundRelay).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/event_log.h"

namespace tovrix::app {

// Every open page's stream of messages: sound calls and marks in order, and
// frames, latest wins (a slow page skips frames, never a sound). A stream
// is first told its number, then gets a full frame, and after that only
// what changed since the frame it last got, as a JSON Patch of the frame's
// JSON (whatever it holds): a skipped frame's changes come with the next.
// Each frame message is numbered on its stream; a page that finds it has
// missed one asks for a full frame again (resync). Each stream says which
// panel windows its pages show; frames draw those only.
class Broadcast {
public:
    struct Client {
        uint64_t stream = 0;
        std::set<size_t> windows;  // of the panel file, counted from 0
        std::deque<std::string> events;
        bool told = false;                          // its number sent
        std::shared_ptr<const nlohmann::json> got;  // the frame it last got; none: a full frame is due
        uint64_t got_number = 0;                    // which of the broadcast's frames that was
        uint64_t sent = 0;                          // frame messages sent on this stream
        bool resync = false;                        // a full frame asked for
    };

    // A new stream showing `windows`; its first message is a `stream` event
    // with its number, for watch() and resync().
    std::shared_ptr<Client> join(std::set<size_t> windows);
    void leave(const std::shared_ptr<Client>& client);
    // The windows the stream's pages show from now on; false for no such
    // stream.
    bool watch(uint64_t stream, std::set<size_t> windows);
    // The windows some stream's pages show.
    std::set<size_t> watched();
    void event(const std::string& name, const nlohmann::json& data);
    void frame(nlohmann::json data);
    // The stream is sent the latest frame in full next; false when there is
    // no such stream.
    bool resync(uint64_t stream);
    // The latest frame's text (worked out once a frame); none before the
    // first.
    std::shared_ptr<const std::string> latest_text();
    void close();

    // What the client is to be sent next, waiting up to a second for it: a
    // comment line when nothing came; nullopt once the server stops.
    std::optional<std::string> next(Client& client);

private:
    bool due(const Client& client) const;
    // The frame's text, kept for the latest; worked out without the lock.
    std::shared_ptr<const std::string> text_of(std::unique_lock<std::mutex>& lock,
                                               std::shared_ptr<const nlohmann::json> frame,
                                               uint64_t number);

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::list<std::shared_ptr<Client>> m_clients;
    uint64_t m_streams = 0;
    std::shared_ptr<const nlohmann::json> m_latest;
    uint64_t m_number = 0;                                         // the latest frame's
    std::string m_step;                                            // the patch from the frame before the latest to it
    std::vector<std::shared_ptr<const nlohmann::json>> m_retired;  // frames the streams have done with
    std::shared_ptr<const std::string> m_text;                     // the latest frame's, once asked for
    uint64_t m_text_number = 0;
    bool m_closed = false;
};

// Keeps every sound call and mark as the event log records it, and tells
// the pages of them once the frame or click is done: the step itself only
// copies a few strings.
class SoundRelay : public host::EventListener {
public:
    explicit SoundRelay(Broadcast& broadcast) : m_broadcast(broadcast) {}
    void sound(const host::SoundCall& call) override;
    void mark(int64_t frame, const std::string& label) override;
    // `skipped`: flown by a seek, for the log and the loops, not to be
    // played as one-shots; its idle calls (the repeated play of a playing
    // loop, the stop of a silent identifier: most calls) are not sent.
    void flush(bool skipped = false);
    // A new session: nothing plays.
    void discard();

private:
    struct Pending {
        host::SoundCall::Kind kind;
        int64_t frame;
        std::string file, id;
        int32_t loop;
        std::optional<std::string> refused;
        std::optional<std::string> mark;  // a mark, not a sound call
    };
    // Whether the call changes nothing the page hears (and counts the
    // loops sounding).
    bool idle(const Pending& p);

    Broadcast& m_broadcast;
    std::vector<Pending> m_pending;
    std::set<std::string> m_loops;  // the identifiers of the loops sounding
};

}  // namespace tovrix::app
