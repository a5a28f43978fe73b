/*
 * Feeds texts to link_parse_config and checks the destination it leaves, its verdict and the
 * reason it writes. A table covers good and refused texts, and a second test reads the packaged
 * TOVRIX_LINK.cfg from the source tree. The rule behind the table is all or nothing: a refused
 * text leaves the loopback address and LINK_DEFAULT_PORT, even when an earlier line was good.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "link/config.h"
#include "link/packet.h"

namespace {

TEST(LinkConfig, ReadsTheDestinationOrSaysWhyNot)
{
    struct Case {
        const char* name;
        // A std::string rather than a C string, because the binary row holds NUL bytes and gives
        // its length, 7, outright. Its literal is split after \x7f since the E that follows would
        // be read as another hex digit.
        std::string text;
        bool good;
        uint32_t ip;
        uint16_t port;
        const char* why;  // a part of the reason
    };
    const Case cases[] = {
        {"empty: the defaults", "", true, udp_loopback, LINK_DEFAULT_PORT, ""},
        {"both keys", "address=192.168.1.20\nport=9000\n", true, 0xC0A80114u, 9000, ""},
        {"spaces, CR LF, comments",
         "# where\r\n ; also a comment\r\n  address = 10.0.0.2 \r\n\r\n",
         true,
         0x0A000002u,
         LINK_DEFAULT_PORT,
         ""},
        {"port alone", "port=1", true, udp_loopback, 1, ""},
        {"no newline at the end", "port=65535", true, udp_loopback, 65535, ""},
        {"a line without =", "address 10.0.0.2\n", false, udp_loopback, LINK_DEFAULT_PORT, "line 1: not key=value"},
        {"unknown key, on its line",
         "port=9000\nhost=pc\n",
         false,
         udp_loopback,
         LINK_DEFAULT_PORT,
         "line 2: unknown key \"host\""},
        {"a name is no address",
         "address=simulator.local",
         false,
         udp_loopback,
         LINK_DEFAULT_PORT,
         "line 1: the address"},
        {"an address part beyond 255", "address=10.0.0.256", false, udp_loopback, LINK_DEFAULT_PORT, "the address"},
        {"port 0", "port=0", false, udp_loopback, LINK_DEFAULT_PORT, "the port"},
        {"port beyond 65535", "port=65536", false, udp_loopback, LINK_DEFAULT_PORT, "the port"},
        {"port with a sign", "port=+80", false, udp_loopback, LINK_DEFAULT_PORT, "the port"},
        {"port empty", "port=", false, udp_loopback, LINK_DEFAULT_PORT, "the port"},
        {"a good line before a bad one: all defaults",
         "address=10.0.0.2\nport=x",
         false,
         udp_loopback,
         LINK_DEFAULT_PORT,
         "line 2"},
        {"binary",
         std::string("\x7f"
                     "ELF\0\0\x01",
                     7),
         false,
         udp_loopback,
         LINK_DEFAULT_PORT,
         "not key=value"},
        {"too long",
         std::string(link_config_max_size + 1, '#'),
         false,
         udp_loopback,
         LINK_DEFAULT_PORT,
         "longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        // Starts as neither the defaults nor any row's answer, so a refusal that left the
        // destination untouched would fail here.
        UdpAddress destination = {1, 1};
        char why[200] = "";
        EXPECT_EQ(link_parse_config(c.text.data(), c.text.size(), &destination, why, sizeof why), c.good) << c.name;
        EXPECT_EQ(destination.ip, c.ip) << c.name;
        EXPECT_EQ(destination.port, c.port) << c.name;
        // Good rows expect an empty part, which find() meets at position 0 in any text, so they do
        // not check why.
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

}  // namespace

namespace {

TEST(LinkConfig, TheShippedFileReadsAsTheDefaults)
{
    // Binary mode keeps the line ends as they are in the file, so the parser sees the same bytes
    // on any platform.
    std::ifstream in(std::string(TOVRIX_TEST_SOURCE_DIR) + "/../packaging/windows/TOVRIX_LINK.cfg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty text also reads as the defaults, so without this a missing file would pass the
    // test.
    ASSERT_FALSE(text.str().empty());
    UdpAddress destination{};
    char why[200] = "";
    EXPECT_TRUE(link_parse_config(text.str().data(), text.str().size(), &destination, why, sizeof why)) << why;
    EXPECT_EQ(destination.ip, udp_loopback);
    EXPECT_EQ(destination.port, LINK_DEFAULT_PORT);
}

}  // namespace
