/*
 * Sits between the network receiver and the bench's clock. The feed's thread calls receive, which
 * polls the receiver and folds the changes of each frame into m_changed; take empties that map
 * into host inputs. Several frames between two takes therefore collapse into one set of latest
 * values. The mutex covers the receiver's counts and state, the map and the two optional marks
 * that status reports.
 */
#include "bench/feed.h"

namespace tovrix::app {

namespace {

feed::ReceiverOptions receiver_options(const FeedAddress& address)
{
    feed::ReceiverOptions o;
    o.listen = address.listen;
    o.allowed = address.senders;
    return o;
}

}  // namespace

Feed::Feed(const FeedAddress& address, Clock now) : m_now(std::move(now)), m_receiver(receiver_options(address)) {}

std::string Feed::address() const { return "udp:" + feed::to_string(m_receiver.local()); }

uint16_t Feed::port() const { return m_receiver.local().port; }

// The wait runs before the lock is taken, so take, rate_hz and status are not held up for the
// whole timeout. Notices may be added even when the result is false, as it is true only if a frame
// came.
bool Feed::receive(std::chrono::milliseconds timeout, std::vector<std::string>& notices)
{
    if (!m_receiver.wait(timeout)) return false;
    std::lock_guard lock(m_mutex);
    auto now = m_now();
    uint64_t before = m_receiver.counts().received;
    feed::Update update = m_receiver.poll(now);
    // Compared with the count before the poll, so a poll that received nothing leaves the time of
    // the last datagram alone.
    if (m_receiver.counts().received != before) m_heard_at = now;
    for (const feed::Frame& frame : update.frames)
        for (const feed::Change& c : frame.changes) m_changed[c.index] = c.value;
    for (std::string& notice : update.notices) notices.push_back(std::move(notice));
    return !update.frames.empty();
}

std::optional<host::Inputs> Feed::take()
{
    std::lock_guard lock(m_mutex);
    // Set before the empty check: a frame that changed no variable still moves the reported frame
    // on.
    if (m_receiver.counts().frames) m_taken_frame = m_receiver.state().frame;
    if (m_changed.empty()) return std::nullopt;
    host::Inputs inputs;
    for (const auto& [index, value] : m_changed) {
        // List indices run through the tokens first and then the named variables, so index
        // link_token_count is link_named[0].
        if (index < link_token_count)
            inputs.tokens[link_tokens[index]] = value;
        else
            inputs.named.emplace_back(link_named[index - link_token_count], value);
    }
    // Without this the next take would hand out the same changes again.
    m_changed.clear();
    return inputs;
}

std::optional<double> Feed::rate_hz() const
{
    std::lock_guard lock(m_mutex);
    double rate = m_receiver.state().rate_hz;
    if (rate > 0) return rate;
    return std::nullopt;
}

nlohmann::json Feed::status() const
{
    // One lock for the whole report, so its counts, state and times belong to the same moment.
    std::lock_guard lock(m_mutex);
    auto now = m_now();
    const feed::Counts c = m_receiver.counts();
    const feed::State& state = m_receiver.state();
    nlohmann::json j = {{"address", "udp:" + feed::to_string(m_receiver.local())},
                        {"state", feed::describe(m_receiver.status(now))},
                        {"datagrams", c.received},
                        {"frames", c.frames},
                        {"lost", c.lost},
                        {"gaps", c.gaps},
                        {"late", c.late},
                        {"restarts", c.restarts},
                        {"foreign", c.foreign},
                        {"refused", c.refused},
                        {"dropped", c.foreign + c.refused}};
    j["frame"] = m_taken_frame ? nlohmann::json(*m_taken_frame) : nlohmann::json(nullptr);
    j["rate_hz"] = state.rate_hz > 0 ? nlohmann::json(state.rate_hz) : nlohmann::json(nullptr);
    // Zero also stands for no datagram yet; m_heard_at is empty until then.
    j["silent_s"] = m_heard_at ? std::chrono::duration<double>(now - *m_heard_at).count() : 0.0;
    return j;
}

nlohmann::json Feed::description() const
{
    nlohmann::json tokens = nlohmann::json::array(), named = nlohmann::json::array();
    for (int32_t t : link_tokens) tokens.push_back(t);
    for (const char* n : link_named) named.push_back(n);
    return {{"address", address()}, {"list_id", link_list_id}, {"tokens", tokens}, {"named", named}};
}

// Paths must match exactly, and other methods than POST get null.
const char* refused_in_feed_mode(const std::string& method, const std::string& path)
{
    if (method != "POST") return nullptr;
    for (const char* driven : {"/api/play", "/api/speed", "/api/seek", "/api/set", "/api/pause", "/api/step"})
        if (path == driven)
            return "the feed drives the inputs (tovrix serve --feed): no scenario, speed, seek, inputs, pause or step";
    return nullptr;
}

}  // namespace tovrix::app
