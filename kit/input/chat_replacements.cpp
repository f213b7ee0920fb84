#include "kit/input/chat_replacements.h"

#include <algorithm>

#include "kit/output/door.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"

namespace kit::input {

namespace {

Text UnderscoresToBlanks(Text text) {
    std::string chars = text.str();
    std::replace(chars.begin(), chars.end(), '_', ' ');
    return Text(chars);
}

}  // namespace

ChatReplacement ReplacementFromLine(const Text& line) {
    const Text cut = FitText(line, kReplacementLineLength, false);
    return ChatReplacement{
        .from = UnderscoresToBlanks(UpperCase(WordAt(cut, 1))),
        .to = UnderscoresToBlanks(WordAt(cut, 2)),
    };
}

std::string ChatReplacementFileName(output::Door& door) {
    return door.session.config.systemDir.str() + "\\WORDWRAP.CFG";
}

std::vector<ChatReplacement> ReadChatReplacements(output::Door& door) {
    std::vector<ChatReplacement> list;
    platform::dos::DosError error{};
    std::optional<platform::dos::TextFileReader> file =
        platform::dos::TextFileReader::Open(ChatReplacementFileName(door), error);
    if (!file) {
        return list;
    }
    while (list.size() < kMaxChatReplacements) {
        const std::optional<std::string> line = file->ReadLine();
        if (!line || line->empty()) {
            break;
        }
        list.push_back(ReplacementFromLine(Text(*line)));
    }
    return list;
}

}  // namespace kit::input
