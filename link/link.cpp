// Live link TOVRIXLINK, the one gauge of the module TOVRIX_LINK.
//
// Sends the flight out of the simulator: in every pre-update it reads each
// token and named variable the TOVRIX and TOVRIX_PNLFLD gauges read (the
// link's variable list, link/variables.h) and sends them as UDP datagrams
// (link/packet.h) to the address in TOVRIX_LINK.cfg beside the module:
// what changed since the last datagram, and everything on the first frame
// and once a second. Placed first on the panel, it reads the named
// variables before the sound link clears its triggers (docs/link.md).
// Shows nothing: one empty text of 1 x 1.
// Never waits: the socket is non-blocking and a datagram that finds no room
// or no listener is gone. Allocates nothing after the socket is open.
#include "frame/host_api.h"
#include "frame/standard_routines.h"
#include "link/config.h"
#include "link/packet.h"
#include "link/variables.h"
#include "modules/link_gauges.h"
#include "platform/system.h"
#include "platform/udp_socket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr uint64_t full_every_us = 1000000;  // a full frame at least once a second
constexpr char config_name[] = "TOVRIX_LINK.cfg";
constexpr char config_variable[] = "TOVRIX_LINK_CONFIG";

// The tokens' records, one per token of the list, in its order.
template <size_t... i>
constexpr auto token_records(std::index_sequence<i...>)
{
    struct Records {
        MODULE_VAR vars[sizeof...(i)];
    };
    return Records{{MODULE_VAR{.id = link_tokens[i]}...}};
}
auto tokenRecords = token_records(std::make_index_sequence<link_token_count>{});

// Every variable's value as the last datagrams said it (its bits), by list
// index, and whether they said it at all.
uint64_t sentBits[link_variable_count] = {};
bool sentKnown[link_variable_count] = {};
int32_t namedId[link_named_count];  // the host's id for each named variable, -1 until it has one

uint8_t datagram[LINK_MAX_DATAGRAM];
UdpSocket linkSocket = udp_no_socket;
UdpAddress destination = {udp_loopback, LINK_DEFAULT_PORT};
int placements = 0;
bool sendFailureSaid = false;
uint32_t sequence = 0;
uint32_t frame = 0;
bool fullNext = true;          // the first frame after the link is placed is a full one
uint64_t lastFullAt = 0;       // microseconds of the steady clock
uint32_t framesSinceFull = 0;  // frames read since the last full frame
double rateHz = 0;

void say(const char* text)
{
    char line[1400];
    std::snprintf(line, sizeof line, "TOVRIX_LINK: %s", text);
    debug_log_line(line);
}

// Reads the destination from the file at path; false, with why, when the
// file is absent or malformed.
bool read_config_file(const char* path, char* why, size_t why_capacity)
{
    char text[link_config_max_size + 1];
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::snprintf(why, why_capacity, "no %.1000s", path);
        return false;
    }
    const size_t length = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    char reason[160] = "";
    if (link_parse_config(text, length, &destination, reason, sizeof reason)) return true;
    std::snprintf(why, why_capacity, "%.1000s: %s", path, reason);
    return false;
}

// The destination, from TOVRIX_LINK.cfg in the module's own folder, or
// from the file TOVRIX_LINK_CONFIG names (for a host that loads a copy of
// the module from elsewhere, as tovrix does); one line on the debug log
// when the file is absent or malformed.
void read_config()
{
    char path[1024];
    char why[1200] = "";
    char where[16];
    bool good = false;
    const char* named = std::getenv(config_variable);
    if (named && *named) {
        if (std::strlen(named) >= sizeof path) {
            std::snprintf(why, sizeof why, "%s names too long a path", config_variable);
        } else {
            std::memcpy(path, named, std::strlen(named) + 1);
            good = read_config_file(path, why, sizeof why);
        }
    } else if (!loaded_file_of(reinterpret_cast<const void*>(&read_config), path, sizeof path)) {
        std::snprintf(why, sizeof why, "the module's own folder is unknown");
    } else {
        size_t folder = std::strlen(path);
        while (folder > 0 && path[folder - 1] != '/' && path[folder - 1] != '\\') --folder;
        if (folder + sizeof config_name > sizeof path) {
            std::snprintf(why, sizeof why, "the module's folder is too long a path");
        } else {
            std::memcpy(path + folder, config_name, sizeof config_name);
            good = read_config_file(path, why, sizeof why);
        }
    }
    if (good) return;
    udp_format_ip(destination.ip, where);
    char line[1300];
    std::snprintf(line, sizeof line, "%s; sending to %s:%u", why, where, static_cast<unsigned>(destination.port));
    say(line);
}

void open_link()
{
    if (placements++ > 0) return;
    fullNext = true;
    lastFullAt = 0;  // the rate is measured afresh
    framesSinceFull = 0;
    read_config();
    for (int32_t& id : namedId) id = -1;
    linkSocket = udp_open();
    if (linkSocket == udp_no_socket) say("no socket could be opened; the link sends nothing");
}

void close_link()
{
    if (--placements > 0) return;
    udp_close(linkSocket);
    linkSocket = udp_no_socket;
}

// Every variable of the list goes into one datagram: a frame is sent in
// one part.
static_assert(link_variable_count <= LINK_MAX_ENTRIES, "the variable list outgrew a datagram: send a frame in parts");

void send(uint8_t kind, size_t entries)
{
    const LinkHeader header = {.kind = kind,
                               .part = 0,
                               .parts = 1,
                               .entries = static_cast<uint16_t>(entries),
                               .sequence = sequence++,
                               .frame = frame,
                               .list_id = link_list_id,
                               .rate_hz = rateHz};
    link_put_header(datagram, header);
    if (udp_send(linkSocket, destination, datagram, link_datagram_size(entries)) == UDP_FAILED && !sendFailureSaid) {
        sendFailureSaid = true;
        char where[16];
        char line[200];
        udp_format_ip(destination.ip, where);
        std::snprintf(line,
                      sizeof line,
                      "sending to %s:%u failed (error %d); the link goes on trying each frame",
                      where,
                      static_cast<unsigned>(destination.port),
                      udp_last_error());
        say(line);
    }
}

// Puts the variable's value into the datagram when it is due: in a full
// frame always, otherwise when its bits differ from what was last sent (so
// a NaN that stays NaN is not sent again).
inline void offer(size_t& slot, size_t index, double value, bool full)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (!full && sentKnown[index] && bits == sentBits[index]) return;
    sentBits[index] = bits;
    sentKnown[index] = true;
    link_put_entry(datagram, slot++, static_cast<uint16_t>(index), value);
}

// One frame: every variable read and, where due, written into the frame's
// datagram, which is sent.
[[gnu::noinline]] void link_frame()
{
    if (linkSocket == udp_no_socket) return;
    ++frame;
    ++framesSinceFull;
    const uint64_t now = monotonic_microseconds();
    const bool full = fullNext || now - lastFullAt >= full_every_us;
    fullNext = false;
    if (full) {
        if (lastFullAt > 0 && now > lastFullAt) rateHz = framesSinceFull * 1e6 / static_cast<double>(now - lastFullAt);
        lastFullAt = now;
        framesSinceFull = 0;
    }
    size_t slot = 0;
    for (size_t i = 0; i < link_token_count; ++i) {
        MODULE_VAR& var = tokenRecords.vars[i];
        lookup_var(&var);
        offer(slot, i, var.var_value.n, full);
    }
    // A named variable no gauge has made yet is looked for again with each
    // full frame (until then it is in no datagram); once the host has given
    // its id, the id stands.
    for (size_t i = 0; i < link_named_count; ++i) {
        if (namedId[i] < 0) {
            if (!full) continue;
            namedId[i] = check_named_variable(link_named[i]);
            if (namedId[i] < 0) continue;
        }
        offer(slot, link_token_count + i, get_named_variable_value(namedId[i]), full);
    }
    send(full ? LINK_KIND_FULL : LINK_KIND_CHANGES, slot);
}

// What a placed 1 x 1 text shows: nothing.
double GAUGE_CALL show_nothing(ELEMENT_STRING* text)
{
    if (text->string && text->max_string_length > 0) text->string[0] = 0;
    return 0;
}

ELEMENT_STRING linkText = {
    .header = {.element_type = ELEMENT_TYPE_STRING,
               .resource_id = -1,
               .position = {0, 0},
               .gauge_header = &link_gauge,
               .image_flags = 0x83},
    .img_size = {1, 1},
    .fg_color = 0xFFFFFF,
    .font_name = "Courier New",
    .font_weight = 100,
    .font_charset = 1,
    .draw_text_flags = 0x4240,
    .max_string_length = 1,
    .update_cb = show_nothing,
};
ELEMENT_HEADER* linkElements[] = {&linkText.header, nullptr};

void GAUGE_CALL link_callback(GAUGEHDR*, int32_t service_id, uint32_t)
{
    switch (service_id) {
        case PANEL_SERVICE_PRE_INITIALIZE: open_link(); break;
        case PANEL_SERVICE_PRE_UPDATE: link_frame(); break;
        case PANEL_SERVICE_PRE_KILL: close_link(); break;
        default: break;
    }
}

}  // namespace

GAUGEHDR link_gauge = GAUGE_HEADER("TOVRIXLINK", linkElements, nullptr, link_callback);
