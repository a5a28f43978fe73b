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
    auto client = std::make_shared<Client>();
    client->id = m_next_id++;
    client->windows = std::move(windows);
    client->events.push_back("event: stream\ndata: " + json{{"id", client->id}}.dump() + "\n\n");
    return m_clients.emplace_back(std::move(client));
}

void Broadcast::leave(const std::shared_ptr<Client>& client)
{
    std::lock_guard lock(m_mutex);
    m_clients.remove(client);
}

bool Broadcast::watch(uint64_t id, std::set<size_t> windows)
{
    std::lock_guard lock(m_mutex);
    for (auto& c : m_clients)
        if (c->id == id) {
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
    std::string message = "event: " + name + "\ndata: " + data.dump() + "\n\n";
    std::lock_guard lock(m_mutex);
    for (auto& c : m_clients) c->events.push_back(message);
    m_ready.notify_all();
}

void Broadcast::frame(const json& data)
{
    std::string message = "event: frame\ndata: " + data.dump() + "\n\n";
    std::lock_guard lock(m_mutex);
    for (auto& c : m_clients) c->frame = message;
    m_ready.notify_all();
}

void Broadcast::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_ready.notify_all();
}

std::optional<std::string> Broadcast::next(Client& client)
{
    std::unique_lock lock(m_mutex);
    m_ready.wait_for(lock, keepalive, [&] { return m_closed || !client.events.empty() || !client.frame.empty(); });
    if (m_closed) return std::nullopt;
    std::string out;
    for (const std::string& e : client.events) out += e;
    out += client.frame;
    client.events.clear();
    client.frame.clear();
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
    if (!p.mark && p.kind == host::SoundCall::Kind::play && p.loop && !p.refused) return !m_loops.insert(p.id).second;
    if (!p.mark && p.kind == host::SoundCall::Kind::stop) return m_loops.erase(p.id) == 0;
    if (!p.mark && p.kind == host::SoundCall::Kind::terminate) m_loops.clear();
    return false;
}

void SoundRelay::flush(bool skipped)
{
    static constexpr const char* kinds[] = {"play", "stop", "terminate"};
    for (const Pending& p : m_pending) {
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
    m_loops.clear();
}

}  // namespace tovrix::app
