/*
 * Turns frames and sound calls into server-sent event text for each open stream. frame() and
 * event() store what is new under one mutex and wake the waiting streams; next() drains a stream's
 * queued events, then adds a frame, whole or as a patch against the one that stream last got.
 * SoundRelay has no lock of its own: it gathers calls until flush() passes them to event(), so its
 * calls must not overlap.
 */
#include "bench/streams.h"

#include <chrono>

#include "report/aural_catalog.h"

namespace tovrix::app {

namespace host = tovrix::host;
using nlohmann::json;

namespace {

constexpr auto keepalive = std::chrono::seconds(1);

}  // namespace

std::shared_ptr<Broadcast::Client> Broadcast::join(std::set<size_t> windows)
{
    std::lock_guard lock(m_mutex);
    auto& client = m_clients.emplace_back(std::make_shared<Client>());
    client->stream = ++m_streams;
    client->windows = std::move(windows);
    return client;
}

void Broadcast::leave(const std::shared_ptr<Client>& client)
{
    std::lock_guard lock(m_mutex);
    m_clients.remove(client);
}

bool Broadcast::watch(uint64_t stream, std::set<size_t> windows)
{
    std::lock_guard lock(m_mutex);
    for (auto& c : m_clients)
        if (c->stream == stream) {
            c->windows = std::move(windows);
            return true;
        }
    return false;
}

std::set<size_t> Broadcast::watched()
{
    std::lock_guard lock(m_mutex);
    std::set<size_t> windows;
    for (const auto& c : m_clients) windows.insert(c->windows.begin(), c->windows.end());
    return windows;
}

void Broadcast::event(const std::string& name, const json& data)
{
    // dump() escapes line breaks inside strings, so the data stays on one line; a raw one would
    // cut the message short.
    std::string message = "event: " + name + "\ndata: " + data.dump() + "\n\n";
    std::lock_guard lock(m_mutex);
    for (auto& c : m_clients) c->events.push_back(message);
    m_ready.notify_all();
}

void Broadcast::frame(json data)
{
    auto latest = std::make_shared<const json>(std::move(data));
    // Frames are freed here, once the lock is let go, by the thread that
    // made them: freeing another thread's allocations costs a stream
    // several times as much.
    std::vector<std::shared_ptr<const json>> retired;
    // Declared after `retired`: locals are destroyed in reverse order, so the lock opens before
    // the frames are freed.
    std::lock_guard lock(m_mutex);
    // Most streams are one frame behind: the step is worked out once, for
    // all of them.
    m_step = m_latest ? json::diff(*m_latest, *latest).dump() : std::string();
    retired.swap(m_retired);
    retired.push_back(std::move(m_latest));
    m_latest = std::move(latest);
    ++m_number;
    m_ready.notify_all();
}

bool Broadcast::resync(uint64_t stream)
{
    std::lock_guard lock(m_mutex);
    for (auto& c : m_clients) {
        if (c->stream != stream) continue;
        c->resync = true;
        m_ready.notify_all();
        return true;
    }
    return false;
}

std::shared_ptr<const std::string> Broadcast::latest_text()
{
    std::unique_lock lock(m_mutex);
    if (!m_latest) return nullptr;
    return text_of(lock, m_latest, m_number);
}

// Entered and left with the lock held, but it may let go in between, so callers copy the frame and
// its number first. Two threads may work out the same text at once.
std::shared_ptr<const std::string> Broadcast::text_of(std::unique_lock<std::mutex>& lock,
                                                      std::shared_ptr<const json> frame,
                                                      uint64_t number)
{
    if (m_text_number == number) return m_text;
    lock.unlock();
    auto text = std::make_shared<const std::string>(frame->dump());
    lock.lock();
    // A slower thread must not put an older text back: if 8 was stored while this one dumped 7, it
    // returns 7 and leaves 8 kept.
    if (number > m_text_number) {
        m_text = text;
        m_text_number = number;
    }
    return text;
}

void Broadcast::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_ready.notify_all();
}

bool Broadcast::due(const Client& client) const
{
    return !client.told || !client.events.empty() || (m_latest && (client.resync || client.got_number != m_number));
}

std::optional<std::string> Broadcast::next(Client& client)
{
    std::unique_lock lock(m_mutex);
    m_ready.wait_for(lock, keepalive, [&] { return m_closed || due(client); });
    if (m_closed) return std::nullopt;
    std::string out;
    if (!client.told) out += "event: stream\ndata: " + json{{"stream", client.stream}}.dump() + "\n\n";
    client.told = true;
    for (const std::string& e : client.events) out += e;
    client.events.clear();
    if (m_latest && (client.resync || client.got_number != m_number)) {
        // Moving `got` out leaves it null, which makes `kind` a full frame below.
        if (client.resync && client.got) m_retired.push_back(std::move(client.got));
        // Cleared before the lock can open below, so a resync that arrives meanwhile stays set for
        // the next call.
        client.resync = false;
        auto to = m_latest;
        uint64_t number = m_number;
        const char* kind = client.got ? "delta" : "frame";
        std::string data;
        // m_step leads only from the frame before the latest: a stream holding frame 7 takes it to
        // 8, one holding frame 5 needs its own diff.
        if (client.got && client.got_number + 1 == number) {
            data = m_step;
        } else if (client.got) {
            // A stream that skipped frames: worked out for it alone, without
            // holding up the others.
            auto from = client.got;
            lock.unlock();
            data = json::diff(*from, *to).dump();
            lock.lock();
        } else {
            data = *text_of(lock, to, number);
        }
        if (client.got) m_retired.push_back(std::move(client.got));
        client.got = std::move(to);
        // The number copied earlier, not m_number: if a newer frame came while the lock was open,
        // due() is true at once.
        client.got_number = number;
        // The id counts messages, not frames: frames 1, 5 and 9 go out as 1, 2 and 3, so a skipped
        // frame leaves no gap.
        out += std::string("event: ") + kind + "\nid: " + std::to_string(++client.sent) + "\ndata: " + data + "\n\n";
    }
    return out.empty() ? ": idle\n\n" : out;
}

void SoundRelay::sound(const host::SoundCall& call)
{
    m_pending.push_back({call.kind,
                         call.frame,
                         call.file,
                         call.id,
                         call.loop,
                         call.refused ? std::optional<std::string>(call.refused) : std::nullopt,
                         {}});
}

void SoundRelay::mark(int64_t frame, const std::string& label)
{
    m_pending.push_back({host::SoundCall::Kind::play, frame, {}, {}, 0, {}, label});
}

bool SoundRelay::idle(const Pending& p)
{
    // A loop's first play enters m_loops and is news; played again it is idle, until a stop or
    // terminate takes it out.
    if (!p.mark && p.kind == host::SoundCall::Kind::play && p.loop && !p.refused) return !m_loops.insert(p.id).second;
    if (!p.mark && p.kind == host::SoundCall::Kind::stop) return m_loops.erase(p.id) == 0;
    if (!p.mark && p.kind == host::SoundCall::Kind::terminate) m_loops.clear();
    return false;
}

void SoundRelay::flush(bool skipped)
{
    static constexpr const char* kinds[] = {"play", "stop", "terminate"};
    for (const Pending& p : m_pending) {
        // idle() comes first because it also updates m_loops: tested after `skipped`, it would not
        // run in an ordinary flush, and a later seek would misjudge its calls.
        if (idle(p) && skipped) continue;
        if (p.mark) {
            json j = {{"frame", p.frame}, {"label", *p.mark}};
            if (skipped) j["skipped"] = true;
            m_broadcast.event("mark", j);
            continue;
        }
        json j = {{"kind", kinds[static_cast<int>(p.kind)]}, {"frame", p.frame}};
        if (p.kind == host::SoundCall::Kind::play) {
            AuralSound sound = aural_sound(p.file);
            j["file"] = p.file;
            j["loop"] = p.loop;
            j["name"] = sound.name;
            j["heard"] = sound.heard;
            j["cause"] = sound.cause;
            if (p.refused) j["refused"] = *p.refused;
        }
        if (p.kind != host::SoundCall::Kind::terminate) j["id"] = p.id;
        if (skipped) j["skipped"] = true;
        m_broadcast.event("sound", j);
    }
    m_pending.clear();
}

void SoundRelay::discard()
{
    m_pending.clear();
    // Otherwise the new session's first play of a loop the old one left sounding would count as
    // idle, and a skipped flush would drop it.
    m_loops.clear();
}

}  // namespace tovrix::app
