// IPv4 datagram sockets for the live link, the same few calls over Winsock
// and over POSIX sockets: the link module sends through them and the host's
// feed receives. Plain free functions; nothing allocates, nothing blocks but
// udp_wait, and a failure is a return value.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
using UdpSocket = uintptr_t;  // a SOCKET
#else
using UdpSocket = int;
#endif
inline constexpr UdpSocket udp_no_socket = static_cast<UdpSocket>(-1);

// An address and port in the machine's own byte order: 127.0.0.1 is
// 0x7F000001.
struct UdpAddress {
    uint32_t ip;
    uint16_t port;
};
inline constexpr uint32_t udp_loopback = 0x7F000001u;

// Reads a dotted IPv4 address ("127.0.0.1", each part 0 to 255, no
// leading zeros, nothing after it) from the first length characters of
// text; false for anything else.
bool udp_parse_ip(const char* text, size_t length, uint32_t* ip);

// Writes "a.b.c.d" and a terminating zero; out has room for 16.
void udp_format_ip(uint32_t ip, char* out);

// Opens a non-blocking socket (on Windows after the process's socket
// library is started, and with the report of an earlier send's port
// unreachable turned off): udp_no_socket when it cannot.
UdpSocket udp_open();
void udp_close(UdpSocket socket);

bool udp_bind(UdpSocket socket, UdpAddress address);
// The address the socket is bound to (its port, after binding port 0).
bool udp_local_address(UdpSocket socket, UdpAddress* address);
// Asks for a receive buffer of this many bytes; returns what the system
// granted (0 when it could not say).
int udp_set_receive_buffer(UdpSocket socket, int bytes);

enum UdpResult : int {
    UDP_DONE = 0,         // sent, or a datagram received
    UDP_WOULD_BLOCK = 1,  // nothing waiting, or no room to send now
    UDP_FAILED = 2,       // any other error (an unreachable network among them)
};

// Sends one datagram. The report of an earlier datagram's port being
// unreachable (ECONNREFUSED, WSAECONNRESET) is not this datagram's failure:
// the send is tried once more.
UdpResult udp_send(UdpSocket socket, UdpAddress to, const void* data, size_t size);

// Receives one datagram into buffer: its whole length in *size (at most
// capacity; a longer datagram is cut to capacity and *size says capacity
// plus one) and its sender in *from. Port-unreachable reports are skipped.
UdpResult udp_receive(UdpSocket socket, void* buffer, size_t capacity, size_t* size, UdpAddress* from);

// Waits up to timeout_ms milliseconds for a datagram: true when one waits.
bool udp_wait(UdpSocket socket, int timeout_ms);

// The last error's number (errno or WSAGetLastError).
int udp_last_error();
