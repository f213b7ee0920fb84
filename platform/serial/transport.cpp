#include "platform/serial/transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <span>
#include <vector>

#include "platform/dos/environment.h"
#include "platform/screen/console_tty.h"
#include "platform/serial/caller_wait.h"
#include "platform/serial/transport_telnet.h"

namespace platform::serial {
namespace {

constexpr std::string_view kUtf8Suffix = "+utf8";

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto lower =
            static_cast<char>(tail[i] >= 'A' && tail[i] <= 'Z' ? tail[i] + 32 : tail[i]);
        if (lower != suffix[i]) {
            return false;
        }
    }
    return true;
}

void NoDelay(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Why a descriptor can be no caller's line: a regular file or a device that
// is no terminal (/dev/zero would read as endless keys); empty when it can.
std::string NoLine(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::strerror(errno);
    }
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        return "a file, not a line";
    }
    if (S_ISCHR(info.st_mode) && ::isatty(fd) == 0) {
        return "not a terminal";
    }
    return {};
}

// The sysop's console takes the door's stdin and stdout over when they are a
// terminal, and it opens before any port does. A port on stdio claims them
// as the program starts, so the console never draws on the caller's line.
bool ClaimStdioForTheCaller() {
    for (int port = 1; port <= 8; ++port) {
        const std::optional<TransportSpec> spec =
            ParseTransportSpec(dos::EnvironmentValue("DESIRE_COM" + std::to_string(port)));
        if (spec && spec->kind == TransportKind::kStdio) {
            screen::ConsoleMustNotUseStdio();
            return true;
        }
    }
    return false;
}

// The listening sockets of one wait, closed when it is over.
class Listeners {
  public:
    Listeners() = default;
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;
    ~Listeners() {
        for (const int fd : descriptors_) {
            ::close(fd);
        }
    }
    void Add(int fd) { descriptors_.push_back(fd); }
    [[nodiscard]] std::span<const int> Descriptors() const { return descriptors_; }

  private:
    std::vector<int> descriptors_;
};

// A listening socket on address, or the system's error number.
struct Listening {
    int fd = -1;
    int error = 0;
};

Listening ListenOn(const addrinfo& address) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0) {
        return {-1, errno};
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The IPv6 socket of a name takes only its IPv6 address; the IPv4 one has its own socket.
    if (address.ai_family == AF_INET6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (::bind(fd, address.ai_addr, address.ai_addrlen) != 0 || ::listen(fd, 1) != 0) {
        const int error = errno;
        ::close(fd);
        return {-1, error};
    }
    return {fd, 0};
}

bool SameAddress(const addrinfo& one, const addrinfo& other) {
    return one.ai_family == other.ai_family && one.ai_addrlen == other.ai_addrlen &&
           std::memcmp(one.ai_addr, other.ai_addr, one.ai_addrlen) == 0;
}

// The caller knocking on one of listeners, taken in while the sysop's console
// shows what the door waits for; -1 with failure set when the sysop stops the wait.
int AcceptWhileTheSysopWaits(const Listeners& listeners, std::string_view awaited,
                             std::string& failure, screen::LocalConsole* console) {
    for (;;) {
        if (WaitForCaller(console, listeners.Descriptors(), awaited) == CallerWaitEnd::kStopped) {
            failure = kStoppedWaiting;
            return -1;
        }
        for (const int listener : listeners.Descriptors()) {
            const int caller = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (caller >= 0) {
                return caller;
            }
            // A caller who left before being taken in leaves nothing to accept.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR &&
                errno != ECONNABORTED) {
                failure = std::strerror(errno);
                return -1;
            }
        }
    }
}

// HOST:PORT (an IPv6 address in brackets) into spec; false with why set
// when it is not of that form.
bool ReadHostAndPort(std::string_view rest, std::string_view form, TransportSpec& spec,
                     std::string& why) {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        why = "expected " + std::string(form);
        return false;
    }
    const auto port = WholeNumber<std::uint32_t>(rest.substr(colon + 1));
    if (!port || *port == 0 || *port > 65535) {
        why = "port " + std::string(rest.substr(colon + 1)) + " is not 1 to 65535";
        return false;
    }
    std::string_view address = rest.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    }
    spec.address = std::string(address);
    spec.port = static_cast<std::uint16_t>(*port);
    return true;
}

// What getaddrinfo found, freed with it.
struct AddressList {
    addrinfo* first = nullptr;
    AddressList() = default;
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;
    ~AddressList() {
        if (first != nullptr) {
            ::freeaddrinfo(first);
        }
    }
};

// The addresses address and port stand for; false with failure set.
bool Resolve(const std::string& address, std::uint16_t port, bool passive, AddressList& list,
             std::string& failure) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    const std::string service = std::to_string(port);
    if (const int error = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &list.first);
        error != 0) {
        failure = ::gai_strerror(error);
        return false;
    }
    return true;
}

// A board on this machine or the next answers in far less; one that does not
// answer in this time is taken as a port that does not open.
constexpr int kConnectBoundMs = 10000;

// One connect to at, bounded; the socket, or -1 with failure set.
int ConnectWithin(const addrinfo& at, std::string& failure) {
    const int fd =
        ::socket(at.ai_family, at.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at.ai_protocol);
    if (fd < 0) {
        failure = std::strerror(errno);
        return -1;
    }
    int error = 0;
    if (::connect(fd, at.ai_addr, at.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd poller{fd, POLLOUT, 0};
            int ready = 0;
            do {
                ready = ::poll(&poller, 1, kConnectBoundMs);
            } while (ready < 0 && errno == EINTR);
            socklen_t size = sizeof error;
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                error = errno;
            }
        }
    }
    if (error != 0) {
        failure = std::strerror(error);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::chrono::nanoseconds CharacterTime(const LineFormat& format) {
    if (format.speed == 0) {
        return std::chrono::nanoseconds(0);
    }
    const int bits = 1 + format.dataBits + (format.parity == 'N' ? 0 : 1) + format.stopBits;
    return std::chrono::nanoseconds(std::chrono::seconds(bits)) / format.speed;
}

void Transport::WritePieces(std::span<const std::span<const std::uint8_t>> pieces) {
    std::size_t size = 0;
    for (const std::span<const std::uint8_t> piece : pieces) {
        size += piece.size();
    }
    std::vector<std::uint8_t> joined;
    joined.reserve(size);
    for (const std::span<const std::uint8_t> piece : pieces) {
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    Write(joined);
}

std::optional<TransportSpec> ParseTransportSpec(std::string_view text, std::string* mistake) {
    std::string ignored;
    std::string& why = mistake != nullptr ? *mistake : ignored;
    TransportSpec spec;
    if (EndsWithIgnoringCase(text, kUtf8Suffix)) {
        spec.utf8 = true;
        text.remove_suffix(kUtf8Suffix.size());
    }
    if (text.empty()) {
        why = "names no line";
        return std::nullopt;
    }
    constexpr std::string_view kFd = "fd:";
    constexpr std::string_view kTelnetFd = "telnet:fd:";
    constexpr std::string_view kListen = "telnet-listen:";
    constexpr std::string_view kConnect = "connect:";
    constexpr std::string_view kTelnetConnect = "telnet-connect:";
    if (text == "stdio") {
        spec.kind = TransportKind::kStdio;
    } else if (text.starts_with(kFd) || text.starts_with(kTelnetFd)) {
        const bool telnet = text.starts_with(kTelnetFd);
        const auto number = WholeNumber<int>(text.substr(telnet ? kTelnetFd.size() : kFd.size()));
        if (!number || *number < 0) {
            why = "no descriptor number";
            return std::nullopt;
        }
        spec.kind = telnet ? TransportKind::kTelnetDescriptor : TransportKind::kDescriptor;
        spec.descriptor = *number;
    } else if (text.starts_with(kListen)) {
        if (!ReadHostAndPort(text.substr(kListen.size()), "telnet-listen:ADDRESS:PORT", spec,
                             why)) {
            return std::nullopt;
        }
        spec.kind = TransportKind::kTelnetListen;
    } else if (text.starts_with(kConnect) || text.starts_with(kTelnetConnect)) {
        const bool telnet = text.starts_with(kTelnetConnect);
        const std::string_view form = telnet ? "telnet-connect:HOST:PORT" : "connect:HOST:PORT";
        if (!ReadHostAndPort(text.substr(telnet ? kTelnetConnect.size() : kConnect.size()), form,
                             spec, why)) {
            return std::nullopt;
        }
        spec.kind = telnet ? TransportKind::kTelnetConnect : TransportKind::kConnect;
    } else {
        spec.kind = TransportKind::kDevice;
        spec.path = std::string(text);
    }
    return spec;
}

std::string TransportTextForPort(int portNumber) {
    const std::string named = dos::EnvironmentValue("DESIRE_COM" + std::to_string(portNumber));
    if (!named.empty()) {
        return named;
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

int AcceptOneCaller(const std::string& address, std::uint16_t port, std::string& failure,
                    screen::LocalConsole* console) {
    AddressList found;
    if (!Resolve(address, port, true, found, failure)) {
        return -1;
    }
    // A name listens on every address it stands for (localhost: 127.0.0.1
    // and ::1), so that a caller reaches the door by any of them. An address
    // this machine lacks is passed over; one in use by another program fails
    // the wait, or its callers would reach that program instead.
    Listeners listeners;
    std::string why = "no address to listen on";
    bool inUse = false;
    for (const addrinfo* at = found.first; at != nullptr && !inUse; at = at->ai_next) {
        bool seen = false;
        for (const addrinfo* before = found.first; before != at && !seen;
             before = before->ai_next) {
            seen = SameAddress(*before, *at);
        }
        if (seen) {
            continue;
        }
        const Listening listening = ListenOn(*at);
        if (listening.fd >= 0) {
            listeners.Add(listening.fd);
        } else {
            why = std::strerror(listening.error);
            inUse = listening.error == EADDRINUSE;
        }
    }
    if (inUse || listeners.Descriptors().empty()) {
        failure = why;
        return -1;
    }
    return AcceptWhileTheSysopWaits(
        listeners, "a telnet caller on " + address + " port " + std::to_string(port), failure,
        console);
}

int ConnectToBoard(const std::string& address, std::uint16_t port, std::string& failure) {
    AddressList found;
    if (!Resolve(address, port, false, found, failure)) {
        return -1;
    }
    failure = "no address to connect to";
    for (const addrinfo* at = found.first; at != nullptr; at = at->ai_next) {
        if (const int fd = ConnectWithin(*at, failure); fd >= 0) {
            return fd;
        }
    }
    return -1;
}

std::unique_ptr<Transport> OpenTransport(const TransportSpec& spec, std::string* failure,
                                         screen::LocalConsole* console) {
    std::string ignored;
    std::string& why = failure != nullptr ? *failure : ignored;
    std::unique_ptr<Transport> line;
    // The protocol is loaded before a caller is waited for or a board called.
    std::shared_ptr<const TelnetLibrary> telnet;
    if (spec.kind == TransportKind::kTelnetDescriptor ||
        spec.kind == TransportKind::kTelnetListen || spec.kind == TransportKind::kTelnetConnect) {
        telnet = LoadTelnetLibrary(why);
        if (!telnet) {
            return nullptr;
        }
    }
    switch (spec.kind) {
        case TransportKind::kDevice: {
            const int fd = ::open(spec.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                why = std::strerror(errno);
                return nullptr;
            }
            if (const std::string refused = NoLine(fd); !refused.empty()) {
                why = refused;
                ::close(fd);
                return nullptr;
            }
            // Another program on the same tty would take the caller's keys.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                why = errno == EWOULDBLOCK ? std::strerror(EBUSY) : std::strerror(errno);
                ::close(fd);
                return nullptr;
            }
            // Opened without waiting for the carrier. The description is the
            // door's own, so it stays non-blocking: blocks go out whole.
            line = DescriptorTransport(fd, fd, true);
            break;
        }
        case TransportKind::kStdio:
            screen::ConsoleMustNotUseStdio();
            line = DescriptorTransport(STDIN_FILENO, STDOUT_FILENO, false, true);
            break;
        case TransportKind::kDescriptor:
        case TransportKind::kTelnetDescriptor:
            if (::fcntl(spec.descriptor, F_GETFD) < 0) {
                why = std::strerror(errno);
                return nullptr;
            }
            if (const std::string refused = NoLine(spec.descriptor); !refused.empty()) {
                why = refused;
                return nullptr;
            }
            line = DescriptorTransport(spec.descriptor, spec.descriptor, true);
            if (spec.kind == TransportKind::kTelnetDescriptor) {
                NoDelay(spec.descriptor);
                line = WithTelnet(std::move(line), std::move(telnet));
            }
            break;
        case TransportKind::kTelnetListen: {
            const int fd = AcceptOneCaller(spec.address, spec.port, why, console);
            if (fd < 0) {
                return nullptr;
            }
            NoDelay(fd);
            line = WithTelnet(DescriptorTransport(fd, fd, true), std::move(telnet));
            break;
        }
        case TransportKind::kConnect:
        case TransportKind::kTelnetConnect: {
            const int fd = ConnectToBoard(spec.address, spec.port, why);
            if (fd < 0) {
                return nullptr;
            }
            NoDelay(fd);
            line = DescriptorTransport(fd, fd, true);
            if (spec.kind == TransportKind::kTelnetConnect) {
                line = WithTelnet(std::move(line), std::move(telnet));
            }
            break;
        }
    }
    line = WithOneEnter(std::move(line));
    if (spec.utf8) {
        line = WithUtf8(std::move(line));
    }
    return line;
}

void AsPcKeys(std::span<std::uint8_t> received) {
    constexpr std::uint8_t kDelete = 0x7F;
    constexpr std::uint8_t kBackspace = 0x08;
    std::replace(received.begin(), received.end(), kDelete, kBackspace);
}

std::unique_ptr<Transport> OpenPortTransport(int portNumber, std::string* failure,
                                             screen::LocalConsole* console) {
    if (portNumber < 1 || portNumber > 8) {
        if (failure != nullptr) {
            *failure = "COM" + std::to_string(portNumber) + ": no such serial port";
        }
        return nullptr;
    }
    const std::string text = TransportTextForPort(portNumber);
    std::string why;
    const std::optional<TransportSpec> spec = ParseTransportSpec(text, &why);
    std::unique_ptr<Transport> line = spec ? OpenTransport(*spec, &why, console) : nullptr;
    if (!line && failure != nullptr) {
        *failure = why == kStoppedWaiting
                       ? why
                       : "DESIRE_COM" + std::to_string(portNumber) + "=" + text + ": " + why;
    }
    return line;
}

namespace {
[[maybe_unused]] const bool stdioClaimed = ClaimStdioForTheCaller();
}  // namespace

}  // namespace platform::serial
