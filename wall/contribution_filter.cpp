#include "wall/contribution_filter.h"

#include <algorithm>

namespace wall {

namespace {

constexpr std::size_t kDigitsWithWord = 5;
constexpr std::size_t kDigitsOfLongNumber = 9;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The four characters from position i read word (already upper case).
bool WordAt(std::string_view comment, std::size_t i, std::string_view word) {
    if (i + word.size() > comment.size()) {
        return false;
    }
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (Upper(comment[i + k]) != word[k]) {
            return false;
        }
    }
    return true;
}

bool DigitDashDigit(std::string_view comment, std::size_t i) {
    return i + 2 < comment.size() && IsDigit(comment[i]) && comment[i + 1] == '-' &&
           IsDigit(comment[i + 2]);
}

}  // namespace

std::size_t DigitCount(std::string_view comment) {
    return static_cast<std::size_t>(std::count_if(comment.begin(), comment.end(), IsDigit));
}

char NthDigit(std::string_view comment, std::size_t n) {
    std::size_t seen = 0;
    for (const char c : comment) {
        if (IsDigit(c) && ++seen == n) {
            return c;
        }
    }
    return '\0';
}

bool IsAdvertisement(std::string_view comment) {
    const std::size_t digits = DigitCount(comment);
    if (digits >= kDigitsOfLongNumber) {
        const char first = NthDigit(comment, 1);
        if (first == '0' || first == '4') {
            return true;
        }
    }
    if (digits < kDigitsWithWord) {
        return false;
    }
    for (std::size_t i = 0; i < comment.size(); ++i) {
        if (DigitDashDigit(comment, i) || WordAt(comment, i, "CALL") ||
            WordAt(comment, i, "RING")) {
            return true;
        }
    }
    return false;
}

void FilterContribution(WallEntry& entry, const kit::Text& copyPrefix) {
    if (!IsAdvertisement(entry.Comment.view())) {
        return;
    }
    entry.Comment = copyPrefix + kRebuke;  // cut to the comment's 61 characters
    entry.Handle = kRebukeHandle;
    entry.HandleColour = kRebukeColour;
    entry.CommentColour = kRebukeColour;
}

}  // namespace wall
