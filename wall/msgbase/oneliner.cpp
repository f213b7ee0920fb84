#include "wall/msgbase/oneliner.h"

#include <algorithm>
#include <vector>

namespace wall::msgbase {

namespace {

constexpr std::string_view kAuthor = "Author:";
constexpr std::string_view kSource = "Source:";
constexpr std::string_view kOneliner = "Oneliner:";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The pipe code at text[i] ("|" and two digits), as its number.
std::optional<std::uint8_t> PipeCodeAt(std::string_view text, std::size_t i) {
    if (i + 2 < text.size() && text[i] == '|' && IsDigit(text[i + 1]) && IsDigit(text[i + 2])) {
        return static_cast<std::uint8_t>((text[i + 1] - '0') * 10 + (text[i + 2] - '0'));
    }
    return std::nullopt;
}

}  // namespace

bool HasOnelinerSubject(const Message& header) {
    const std::string_view subject = Trimmed(header.subject);
    return subject.size() == kOnelinerSubject.size() && StartsWithNoCase(subject, kOnelinerSubject);
}

std::string WithoutPipeCodes(std::string_view text) {
    std::string clean;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (PipeCodeAt(text, i)) {
            i += 2;
        } else {
            clean.push_back(text[i]);
        }
    }
    return clean;
}

std::optional<std::uint8_t> FirstTextColour(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::optional<std::uint8_t> code = PipeCodeAt(text, i)) {
            if (*code <= 15) {
                return code;
            }
            i += 2;
        }
    }
    return std::nullopt;
}

std::optional<Oneliner> ReadOneliner(const Message& message) {
    std::optional<std::string> author;
    std::optional<std::string> source;
    std::vector<std::string_view> lines;
    const std::vector<std::string> textLines = TextLines(message.text);
    for (const std::string& line : textLines) {
        const std::string_view view = Trimmed(line);
        if (!author && StartsWithNoCase(view, kAuthor)) {
            author = std::string(Trimmed(WithoutPipeCodes(view.substr(kAuthor.size()))));
        } else if (!source && StartsWithNoCase(view, kSource)) {
            source = std::string(Trimmed(WithoutPipeCodes(view.substr(kSource.size()))));
        } else if (StartsWithNoCase(view, kOneliner) && lines.size() < kMostOnelinerLines) {
            lines.push_back(Trimmed(view.substr(kOneliner.size())));
        }
    }
    if (!author || !source) {
        return std::nullopt;
    }
    Oneliner oneliner{*author, *source, {}, false};
    for (const std::string_view line : lines) {
        if (line.empty()) {
            continue;
        }
        if (!oneliner.text.empty()) {
            oneliner.text += ' ';
        }
        oneliner.text += line;
    }
    oneliner.utf8 = std::any_of(
        message.kludges.begin(), message.kludges.end(),
        [](const std::string& kludge) { return StartsWithNoCase(kludge, "CHRS: UTF-8"); });
    return oneliner;
}

std::string OnelinerText(std::string_view author, std::string_view source,
                         std::string_view colourCode, std::string_view text,
                         std::string_view tearLine, std::string_view originAddress) {
    std::string body;
    body += std::string(kAuthor) + " " + std::string(author) + "\r";
    body += std::string(kSource) + " " + std::string(source) + "\r";
    std::string_view rest = Trimmed(text);
    bool first = true;
    for (std::size_t n = 0; (first || !rest.empty()) && n < kMostOnelinerLines; ++n) {
        std::size_t cut = rest.size();
        if (cut > kOnelinerLineWidth) {
            const std::size_t blank = rest.substr(0, kOnelinerLineWidth + 1).find_last_of(' ');
            cut = blank == std::string_view::npos || blank == 0 ? kOnelinerLineWidth : blank;
        }
        body += std::string(kOneliner) + " " + (first ? std::string(colourCode) : std::string()) +
                std::string(Trimmed(rest.substr(0, cut))) + "\r";
        rest = Trimmed(rest.substr(cut));
        first = false;
    }
    body += "--- " + std::string(tearLine) + "\r";
    body += " * Origin: " + std::string(source) + " (" + std::string(originAddress) + ")\r";
    return body;
}

}  // namespace wall::msgbase
