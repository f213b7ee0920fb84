#include "wall/msgbase/oneliner.h"

#include <gtest/gtest.h>

#include <string>

using namespace wall::msgbase;

namespace {

Message WithText(const std::string& text, std::vector<std::string> kludges = {}) {
    Message message;
    message.subject = "InterBBS Oneliner";
    message.text = text;
    message.kludges = std::move(kludges);
    return message;
}

}  // namespace

TEST(Oneliner, ReadsAuthorSourceAndJoinsTheLines) {
    const std::optional<Oneliner> read = ReadOneliner(WithText(
        "Author: |14Zed \rSource:  |03The Board\rOneliner: |11first part\rOneliner: second\r"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->author, "Zed");
    EXPECT_EQ(read->source, "The Board");
    EXPECT_EQ(read->text, "|11first part second");
    EXPECT_FALSE(read->utf8);
}

TEST(Oneliner, WithoutAuthorOrSourceItIsNone) {
    struct Case {
        std::string text;
        bool oneliner;
    };
    const Case cases[] = {
        {"Source: B\rOneliner: x\r", false},
        {"Author: A\rOneliner: x\r", false},
        {"Author: A\rSource: B\r", true},
        {"author: A\nsource: B\noneliner: x\n", true},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadOneliner(WithText(c.text)).has_value(), c.oneliner) << c.text;
    }
}

TEST(Oneliner, AtMostTenLinesAndUtf8IsNoticed) {
    std::string text = "Author: A\rSource: B\r";
    for (int k = 0; k < 12; ++k) {
        text += "Oneliner: " + std::to_string(k) + "\r";
    }
    const std::optional<Oneliner> read = ReadOneliner(WithText(text, {"CHRS: UTF-8 4"}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, "0 1 2 3 4 5 6 7 8 9");
    EXPECT_TRUE(read->utf8);
}

TEST(Oneliner, SubjectDecidesBeforeTheText) {
    Message header;
    header.subject = " interbbs oneliner ";
    EXPECT_TRUE(HasOnelinerSubject(header));
    header.subject = "InterBBS Oneliners";
    EXPECT_FALSE(HasOnelinerSubject(header));
}

TEST(PipeCodes, FirstTextColourAndRemoval) {
    EXPECT_EQ(FirstTextColour("|17|11hi|03"), 11);
    EXPECT_EQ(FirstTextColour("|99|20x"), std::nullopt);
    EXPECT_EQ(FirstTextColour("|1x|07"), 7);
    EXPECT_EQ(WithoutPipeCodes("|11a|99b|1c|"), "ab|1c|");
}

TEST(OnelinerText, OneLinePerSixtyCharactersCutAtBlanks) {
    const std::string words =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    const std::string body =
        OnelinerText("Zed", "Board A", "|11", words, "skriblet 2.0.0", "99:1/1");
    EXPECT_EQ(body,
              "Author: Zed\rSource: Board A\r"
              "Oneliner: |11one two three four five six seven eight nine ten eleven\r"
              "Oneliner: twelve thirteen fourteen\r"
              "--- skriblet 2.0.0\r * Origin: Board A (99:1/1)\r");
    const std::optional<Oneliner> back = ReadOneliner(WithText(body));
    ASSERT_TRUE(back);
    EXPECT_EQ(WithoutPipeCodes(back->text), words);
}
