#pragma once

// A loopback TCP connection for the benchmarks that put a caller on a
// socket line.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace door_bench {

// A loopback TCP connection: the door's end and the caller's end, the
// caller's without Nagle's delay.
inline bool LoopbackPair(int& door, int& caller) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        ::close(listener);
        return false;
    }
    caller = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool connected =
        ::connect(caller, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    door = connected ? ::accept(listener, nullptr, nullptr) : -1;
    ::close(listener);
    int on = 1;
    ::setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return door >= 0;
}

}  // namespace door_bench
