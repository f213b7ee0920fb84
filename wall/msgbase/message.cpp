#include "wall/msgbase/message.h"

#include <string_view>

namespace wall::msgbase {

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

void TakeBody(std::string_view body, Message& message) {
    constexpr std::string_view kMsgid = "MSGID:";
    for (const std::string& line : TextLines(body)) {
        if (!line.empty() && line[0] == '\x01') {
            std::string_view kludge = std::string_view(line).substr(1);
            if (kludge.starts_with(kMsgid)) {
                kludge.remove_prefix(kMsgid.size());
                while (!kludge.empty() && kludge.front() == ' ') {
                    kludge.remove_prefix(1);
                }
                message.msgid = std::string(kludge);
            } else {
                message.kludges.emplace_back(kludge);
            }
        } else if (line.starts_with("SEEN-BY:") || line.starts_with("AREA:")) {
            continue;
        } else {
            message.text += line;
            message.text += '\r';
        }
    }
}

}  // namespace wall::msgbase
