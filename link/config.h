// The live link's configuration file, TOVRIX_LINK.cfg beside the module:
// where the datagrams go.
//
//     # comment (or ; comment)
//     address=127.0.0.1
//     port=8018
//
// One key=value a line, spaces around either ignored; a key left out keeps
// its default (127.0.0.1, port 8018). Anything else makes the whole file
// malformed, and the link then sends to the defaults.
#pragma once

#include <cstddef>

#include "platform/udp_socket.h"

// Files longer than this are malformed: no one writes two lines that long.
inline constexpr size_t link_config_max_size = 4096;

// Reads the file's text. On success fills *destination; otherwise leaves it
// at the defaults and writes why ("line 3: unknown key \"host\"") into why.
bool link_parse_config(const char* text, size_t length, UdpAddress* destination, char* why, size_t why_capacity);
