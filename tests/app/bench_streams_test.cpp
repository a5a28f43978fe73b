// The bench's streams: each says which panel windows its pages show, and
// frames are drawn for those some stream shows.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/streams.h"

namespace {

using namespace tovrix::app;

// A stream's identifier, from the first message it is sent.
uint64_t stream_id(Broadcast& broadcast, Broadcast::Client& client)
{
    const std::string first = broadcast.next(client).value();
    const std::string head = "event: stream\ndata: ";
    EXPECT_TRUE(first.starts_with(head)) << first;
    return nlohmann::json::parse(first.substr(head.size())).at("stream").get<uint64_t>();
}

TEST(BenchStreams, WindowsShownAreThoseOfTheStreamsOpen)
{
    Broadcast broadcast;
    auto main = broadcast.join({0});
    auto none = broadcast.join({});
    const uint64_t main_id = stream_id(broadcast, *main), none_id = stream_id(broadcast, *none);
    EXPECT_NE(main_id, none_id);
    EXPECT_EQ(broadcast.watched(), (std::set<size_t>{0}));

    EXPECT_TRUE(broadcast.watch(none_id, {3, 1}));
    EXPECT_EQ(broadcast.watched(), (std::set<size_t>{0, 1, 3}));
    EXPECT_TRUE(broadcast.watch(main_id, {1}));
    EXPECT_EQ(broadcast.watched(), (std::set<size_t>{1, 3}));
    EXPECT_FALSE(broadcast.watch(main_id + none_id + 1, {0})) << "no such stream";

    broadcast.leave(none);
    EXPECT_EQ(broadcast.watched(), (std::set<size_t>{1}));
    EXPECT_FALSE(broadcast.watch(none_id, {0})) << "a stream gone";
    broadcast.leave(main);
    EXPECT_TRUE(broadcast.watched().empty());
}

}  // namespace
