// Which addresses `tovrix serve` takes for loopback (listening there needs
// no warning, and only loopback host names are answered).
#include <gtest/gtest.h>

#include "bench/server.h"

namespace {

struct Case {
    const char* host;
    bool loopback;
    const char* why;
};

const Case cases[] = {
    {"127.0.0.1", true, "the default"},
    {"127.45.0.9", true, "all of 127.0.0.0/8 is loopback"},
    {"localhost", true, "the name"},
    {"::1", true, "IPv6 loopback"},
    {"0.0.0.0", false, "every interface"},
    {"192.168.1.20", false, "a private address is still reachable by others"},
    {"128.0.0.1", false, "just past the loopback range"},
    {"127.0.0.1.example", false, "a name that only starts like loopback"},
    {"", false, "nothing"},
    {"::", false, "every IPv6 interface"},
};

TEST(BenchAddress, LoopbackOrNot)
{
    for (const Case& c : cases) EXPECT_EQ(tovrix::app::is_loopback(c.host), c.loopback) << c.host << ": " << c.why;
}

}  // namespace
