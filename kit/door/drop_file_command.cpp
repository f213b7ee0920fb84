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

bool IsOption(std::string_view word) {
    return word.size() >= 2 && word[0] == '-';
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
        if (letter != 'D' && letter != 'N' && letter != 'H') {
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
        const bool repeated = (letter == 'D' && haveDropFile) ||
                              (letter == 'N' && command.nodeNumber) ||
                              (letter == 'H' && command.lineHandle);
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
            default:
                command.lineHandle = Number(value, 0, 1 << 20);
                if (!command.lineHandle) {
                    reading.problem = "-H " + std::string(value) + " is no descriptor number";
                }
                break;
        }
    }
    if (!reading.problem && !haveDropFile) {
        reading.problem = "-D <dropfile> is missing";
    }
    return reading;
}

}  // namespace kit::door
