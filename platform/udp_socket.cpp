// IPv4 datagram sockets over Winsock and over POSIX sockets.
#include "platform/udp_socket.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

sockaddr_in to_native(UdpAddress address)
{
    sockaddr_in native = {};
    native.sin_family = AF_INET;
    native.sin_addr.s_addr = htonl(address.ip);
    native.sin_port = htons(address.port);
    return native;
}

UdpAddress from_native(const sockaddr_in& native) { return {ntohl(native.sin_addr.s_addr), ntohs(native.sin_port)}; }

#if defined(_WIN32)
using Length = int;
// The report of an earlier send's port being unreachable.
bool unreachable_report(int error) { return error == WSAECONNRESET; }
bool would_block(int error) { return error == WSAEWOULDBLOCK; }
constexpr int message_too_long = WSAEMSGSIZE;
#else
using Length = socklen_t;
bool unreachable_report(int error) { return error == ECONNREFUSED; }
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
constexpr int message_too_long = EMSGSIZE;
#endif

}  // namespace

bool udp_parse_ip(const char* text, size_t length, uint32_t* ip)
{
    uint32_t value = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= length || text[at] != '.') return false;
            ++at;
        }
        const size_t start = at;
        uint32_t number = 0;
        while (at < length && text[at] >= '0' && text[at] <= '9' && at - start < 3)
            number = number * 10 + static_cast<uint32_t>(text[at++] - '0');
        const size_t digits = at - start;
        if (digits == 0 || number > 255 || (digits > 1 && text[start] == '0')) return false;
        value = value << 8 | number;
    }
    if (at != length) return false;
    *ip = value;
    return true;
}

void udp_format_ip(uint32_t ip, char* out)
{
    for (int part = 3; part >= 0; --part) {
        const uint32_t number = ip >> (8 * part) & 0xFF;
        if (number >= 100) *out++ = static_cast<char>('0' + number / 100);
        if (number >= 10) *out++ = static_cast<char>('0' + number / 10 % 10);
        *out++ = static_cast<char>('0' + number % 10);
        if (part > 0) *out++ = '.';
    }
    *out = 0;
}

UdpSocket udp_open()
{
#if defined(_WIN32)
    // Each open takes one of the socket library's start counts, and each
    // close gives one back.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return udp_no_socket;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        WSACleanup();
        return udp_no_socket;
    }
    u_long on = 1;
    // Without this, a datagram that met no listener makes a later receive
    // on the socket fail with WSAECONNRESET.
    const DWORD sio_udp_connreset = 0x9800000C;  // _WSAIOW(IOC_VENDOR, 12)
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, sio_udp_connreset, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    if (ioctlsocket(s, FIONBIO, &on) != 0) {
        closesocket(s);
        WSACleanup();
        return udp_no_socket;
    }
    return static_cast<UdpSocket>(s);
#else
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    return s < 0 ? udp_no_socket : s;
#endif
}

void udp_close(UdpSocket socket)
{
    if (socket == udp_no_socket) return;
#if defined(_WIN32)
    closesocket(static_cast<SOCKET>(socket));
    WSACleanup();
#else
    close(socket);
#endif
}

bool udp_bind(UdpSocket socket, UdpAddress address)
{
    const sockaddr_in native = to_native(address);
    return bind(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0;
}

bool udp_local_address(UdpSocket socket, UdpAddress* address)
{
    sockaddr_in native = {};
    Length length = sizeof native;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&native), &length) != 0) return false;
    *address = from_native(native);
    return true;
}

int udp_set_receive_buffer(UdpSocket socket, int bytes)
{
#if defined(SO_RCVBUFFORCE)
    // Beyond the system's limit where the process may (Linux, as root).
    if (setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
#endif
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes);
    int granted = 0;
    Length length = sizeof granted;
    if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &length) != 0) return 0;
    return granted;
}

UdpResult udp_send(UdpSocket socket, UdpAddress to, const void* data, size_t size)
{
    const sockaddr_in native = to_native(to);
    for (int attempt = 0; attempt < 2; ++attempt) {
#if defined(_WIN32)
        const int sent = sendto(socket,
                                static_cast<const char*>(data),
                                static_cast<int>(size),
                                0,
                                reinterpret_cast<const sockaddr*>(&native),
                                sizeof native);
#else
        const ssize_t sent =
            sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&native), sizeof native);
#endif
        if (sent >= 0) return UDP_DONE;
        const int error = udp_last_error();
        if (would_block(error)) return UDP_WOULD_BLOCK;
        if (!unreachable_report(error)) return UDP_FAILED;
    }
    return UDP_FAILED;
}

UdpResult udp_receive(UdpSocket socket, void* buffer, size_t capacity, size_t* size, UdpAddress* from)
{
    for (;;) {
        sockaddr_in native = {};
        Length length = sizeof native;
#if defined(_WIN32)
        const int got = recvfrom(socket,
                                 static_cast<char*>(buffer),
                                 static_cast<int>(capacity),
                                 0,
                                 reinterpret_cast<sockaddr*>(&native),
                                 &length);
#else
        // MSG_TRUNC: the datagram's whole length, even where it was cut.
        const ssize_t got =
            recvfrom(socket, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&native), &length);
#endif
        if (got >= 0) {
            *size = static_cast<size_t>(got) > capacity ? capacity + 1 : static_cast<size_t>(got);
            *from = from_native(native);
            return UDP_DONE;
        }
        const int error = udp_last_error();
        if (error == message_too_long) {  // Windows: the datagram was cut to the buffer
            *size = capacity + 1;
            *from = from_native(native);
            return UDP_DONE;
        }
        if (would_block(error)) return UDP_WOULD_BLOCK;
        if (!unreachable_report(error)) return UDP_FAILED;
    }
}

bool udp_wait(UdpSocket socket, int timeout_ms)
{
#if defined(_WIN32)
    WSAPOLLFD fd = {static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&fd, 1, timeout_ms) > 0;
#else
    pollfd fd = {socket, POLLIN, 0};
    return poll(&fd, 1, timeout_ms) > 0;
#endif
}

int udp_last_error()
{
#if defined(_WIN32)
    return WSAGetLastError();
#else
    return errno;
#endif
}
