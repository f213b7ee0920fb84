#include "kit/door/drop_file_command.h"

#include <cctype>
#include <charconv>
#include <system_error>

#include "kit/text/text_functions.h"

namespace kit::door {

namespace {

bool IsQuick(std::string_view word) {
    return UpperCase(Text(word)) == "QUICK";
}

// A minus and a letter; "-1" is a (bad) node word of the board's own command line.
bool IsOption(std::string_view word) {
    return word.size() >= 2 && word[0] == '-' &&
           std::isdigit(static_cast<unsigned char>(word[1])) == 0;
}

std::optional<int> Number(std::string_view text, int low, int high) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < low ||
        number > high) {
        return std::nullopt;
    }
    return number;
}

constexpr std::string_view kUtf8Suffix = "+utf8";

bool EndsWithUtf8(std::string_view text) {
    if (text.size() < kUtf8Suffix.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - kUtf8Suffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kUtf8Suffix[i]) {
            return false;
        }
    }
    return true;
}

// -C's value, [telnet:]HOST:PORT[+utf8] (an IPv6 host in brackets), as the
// line it names; nothing when it is not of that form.
std::optional<std::string> ConnectTransport(std::string_view value) {
    constexpr std::string_view kTelnet = "telnet:";
    const bool telnet = value.starts_with(kTelnet);
    std::string_view address = telnet ? value.substr(kTelnet.size()) : value;
    if (EndsWithUtf8(address)) {
        address.remove_suffix(kUtf8Suffix.size());
    }
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !Number(address.substr(colon + 1), 1, 65535)) {
        return std::nullopt;
    }
    return std::string(telnet ? "telnet-connect:" : "connect:") +
           std::string(telnet ? value.substr(kTelnet.size()) : value);
}

}  // namespace

bool IsDropFileCommandLine(std::span<const std::string_view> words) {
    if (words.empty()) {
        return false;
    }
    return IsOption(words[0]) || (IsQuick(words[0]) && words.size() > 1 && IsOption(words[1]));
}

DropFileCommandReading ReadDropFileCommand(std::span<const std::string_view> words) {
    DropFileCommandReading reading;
    DropFileCommand& command = reading.command;
    bool haveDropFile = false;
    for (std::size_t i = 0; i < words.size() && !reading.problem; ++i) {
        const std::string_view word = words[i];
        if (IsQuick(word)) {
            command.quick = true;
            continue;
        }
        if (!IsOption(word)) {
            reading.problem = "\"" + std::string(word) + "\" is no option";
            continue;
        }
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[1])));
        if (letter != 'D' && letter != 'N' && letter != 'H' && letter != 'C') {
            reading.problem = "unknown option " + std::string(word);
            continue;
        }
        const std::string option = std::string("-") + letter;
        std::string_view value = word.substr(2);
        if (value.empty()) {
            if (i + 1 >= words.size()) {
                reading.problem = option + " needs a value";
                continue;
            }
            value = words[++i];
        }
        const bool repeated =
            (letter == 'D' && haveDropFile) || (letter == 'N' && command.nodeNumber) ||
            (letter == 'H' && command.lineHandle) || (letter == 'C' && command.connectTo);
        if (repeated) {
            reading.problem = option + " is given twice";
            continue;
        }
        switch (letter) {
            case 'D':
                command.dropFile = std::string(value);
                haveDropFile = true;
                break;
            case 'N':
                command.nodeNumber = Number(value, 1, 225);
                if (!command.nodeNumber) {
                    reading.problem = "-N " + std::string(value) + " is no node number 1 to 225";
                }
                break;
            case 'C':
                command.connectTo = ConnectTransport(value);
                if (!command.connectTo) {
                    reading.problem = "-C " + std::string(value) + " is no HOST:PORT";
                }
                break;
            default:
                command.lineHandle = Number(value, 0, 1 << 20);
                if (!command.lineHandle) {
                    reading.problem = "-H " + std::string(value) + " is no descriptor number";
                }
                break;
        }
    }
    if (!reading.problem && command.lineHandle && command.connectTo) {
        reading.problem = "-H and -C name two lines: give one";
    }
    if (!reading.problem && !haveDropFile) {
        reading.problem = "-D <dropfile> is missing";
    }
    return reading;
}

}  // namespace kit::door
