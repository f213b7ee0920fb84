/*
 * Turns a short text into an open serial line. For a port number, OpenPortTransport takes the text
 * from the environment or a default device name, ParseTransportSpec sorts it into a kind with its
 * parameters, and OpenTransport opens that kind and wraps it in telnet and UTF-8 layers as asked.
 * Bad text yields nullopt and a failed open yields nullptr. Separately, a static initialiser
 * parses the same variables before main, to keep the console off stdio when a port uses it.
 */
#include "platform/transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>

#include "platform/console_tty.h"
#include "platform/environment.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Suffix = "+utf8";

// Accepts text only if all of it is one number that fits the type: "12x", an empty text and, for a
// 16-bit port, "70000" all give nullopt. A leading minus passes for signed types, so callers check
// the range themselves.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Only text is folded to lower case, and only its ASCII letters, so suffix must be given in lower
// case. "stdio+UTF8" matches "+utf8".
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

// Turns off Nagle's algorithm, so small writes such as a single echoed key are not held back for
// an acknowledgement. The result is ignored: the line works without the option.
void NoDelay(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Waits for one telnet caller on address:port; -1 when it cannot listen.
int AcceptOneCaller(const std::string& address, std::uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    // Takes a numeric IPv4 address only; a host name fails here, as nothing is resolved.
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        return -1;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return -1;
    }
    // Lets a new run bind the port while connections of an earlier one are still in TIME_WAIT.
    int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int caller = -1;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 &&
        ::listen(listener, 1) == 0) {
        // Blocks until a caller connects; a signal that interrupts the wait starts it again. The
        // listener is closed afterwards in every case, so one call serves one caller.
        do {
            caller = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        } while (caller < 0 && errno == EINTR);
    }
    ::close(listener);
    return caller;
}

// The sysop's console takes the door's stdin and stdout over when they are a
// terminal, and it opens before any port does. A port on stdio claims them
// as the program starts, so the console never draws on the caller's line.
bool ClaimStdioForTheCaller() {
    // Reads the variables directly, since the default device name can never mean stdio. An unset
    // port parses as empty text and is passed over.
    for (int port = 1; port <= 8; ++port) {
        const std::optional<TransportSpec> spec =
            ParseTransportSpec(EnvironmentValue("DESIRE_COM" + std::to_string(port)));
        if (spec && spec->kind == TransportKind::kStdio) {
            ConsoleMustNotUseStdio();
            return true;
        }
    }
    return false;
}

}  // namespace

// The +utf8 suffix is removed first, so it combines with every kind, and "+utf8" alone is rejected
// as empty. A known prefix with bad parameters gives nullopt rather than being tried as a device
// path.
std::optional<TransportSpec> ParseTransportSpec(std::string_view text) {
    TransportSpec spec;
    if (EndsWithIgnoringCase(text, kUtf8Suffix)) {
        spec.utf8 = true;
        text.remove_suffix(kUtf8Suffix.size());
    }
    if (text.empty()) {
        return std::nullopt;
    }
    constexpr std::string_view kFd = "fd:";
    constexpr std::string_view kTelnetFd = "telnet:fd:";
    constexpr std::string_view kListen = "telnet-listen:";
    if (text == "stdio") {
        spec.kind = TransportKind::kStdio;
    } else if (text.starts_with(kFd) || text.starts_with(kTelnetFd)) {
        const bool telnet = text.starts_with(kTelnetFd);
        const auto number = WholeNumber<int>(text.substr(telnet ? kTelnetFd.size() : kFd.size()));
        if (!number || *number < 0) {
            return std::nullopt;
        }
        spec.kind = telnet ? TransportKind::kTelnetDescriptor : TransportKind::kDescriptor;
        spec.descriptor = *number;
    } else if (text.starts_with(kListen)) {
        const std::string_view rest = text.substr(kListen.size());
        // Splits at the last colon: "telnet-listen:HOST:2323" gives address HOST and port 2323. A
        // missing colon, an empty address or port 0 is refused.
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        const auto port = WholeNumber<std::uint16_t>(rest.substr(colon + 1));
        if (!port || *port == 0) {
            return std::nullopt;
        }
        spec.kind = TransportKind::kTelnetListen;
        spec.address = std::string(rest.substr(0, colon));
        spec.port = *port;
    } else {
        // Everything else is a device path, including "STDIO", because the keywords are matched
        // with case.
        spec.kind = TransportKind::kDevice;
        spec.path = std::string(text);
    }
    return spec;
}

// An empty variable counts as unset. Serial devices count from 0, so port 1 becomes /dev/ttyS0;
// the range of portNumber is checked in OpenPortTransport, not here.
std::string TransportTextForPort(int portNumber) {
    const std::string named = EnvironmentValue("DESIRE_COM" + std::to_string(portNumber));
    if (!named.empty()) {
        return named;
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

std::unique_ptr<Transport> OpenTransport(const TransportSpec& spec) {
    std::unique_ptr<Transport> line;
    switch (spec.kind) {
        case TransportKind::kDevice: {
            // O_NOCTTY keeps the serial device from becoming the program's controlling terminal,
            // which would tie a lost carrier to a hangup signal.
            const int fd = ::open(spec.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                return nullptr;
            }
            // Opened without waiting for the carrier; used with ordinary waits.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            line = DescriptorTransport(fd, fd, true);
            break;
        }
        case TransportKind::kStdio:
            // Repeated here because a spec passed in directly need not have come from the
            // variables read at startup.
            ConsoleMustNotUseStdio();
            line = DescriptorTransport(STDIN_FILENO, STDOUT_FILENO, false, true);
            break;
        case TransportKind::kDescriptor:
        case TransportKind::kTelnetDescriptor:
            // F_GETFD changes nothing and fails on a descriptor that is not open, so a wrong
            // number is caught before a transport is built on it.
            if (::fcntl(spec.descriptor, F_GETFD) < 0) {
                return nullptr;
            }
            line = DescriptorTransport(spec.descriptor, spec.descriptor, true);
            if (spec.kind == TransportKind::kTelnetDescriptor) {
                NoDelay(spec.descriptor);
                line = WithTelnet(std::move(line));
            }
            break;
        case TransportKind::kTelnetListen: {
            const int fd = AcceptOneCaller(spec.address, spec.port);
            if (fd < 0) {
                return nullptr;
            }
            NoDelay(fd);
            line = WithTelnet(DescriptorTransport(fd, fd, true));
            break;
        }
    }
    // UTF-8 goes on last and so wraps the telnet layer, leaving telnet next to the descriptor.
    if (line && spec.utf8) {
        line = WithUtf8(std::move(line));
    }
    return line;
}

std::unique_ptr<Transport> OpenPortTransport(int portNumber) {
    if (portNumber < 1 || portNumber > 8) {
        return nullptr;
    }
    const std::optional<TransportSpec> spec = ParseTransportSpec(TransportTextForPort(portNumber));
    return spec ? OpenTransport(*spec) : nullptr;
}

namespace {
// Exists for its initialiser, which runs during static initialisation; the value itself is not
// read.
[[maybe_unused]] const bool stdioClaimed = ClaimStdioForTheCaller();
}  // namespace

}  // namespace platform
