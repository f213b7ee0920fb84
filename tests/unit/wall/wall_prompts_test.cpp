#include "wall/wall_prompts.h"

#include <gtest/gtest.h>

#include <ostream>

#include "wall/wall_dialog.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace wall;

namespace {

struct AnswerCase {
    const char* answer;
    bool yesWhenDefaultNo;
    bool yesWhenDefaultYes;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.answer);
}

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, OnlyTheOtherLetterLeavesTheDefault) {
    EXPECT_EQ(CountsAsYes(Text(GetParam().answer), PromptDefault::no), GetParam().yesWhenDefaultNo);
    EXPECT_EQ(CountsAsYes(Text(GetParam().answer), PromptDefault::yes),
              GetParam().yesWhenDefaultYes);
}

INSTANTIATE_TEST_SUITE_P(OneCharacter, Answers,
                         ::testing::Values(AnswerCase{"y", true, true}, AnswerCase{"Y", true, true},
                                           AnswerCase{"n", false, false},
                                           AnswerCase{"N", false, false},
                                           AnswerCase{"", false, true},
                                           AnswerCase{" ", false, true},
                                           AnswerCase{"j", false, true}));

TEST(PromptText, ColoursEachPartAndEndsInTheKeyColour) {
    Door door;
    WallDialog wall{door};
    EXPECT_EQ(YesNoPromptText(wall, "Add ", PromptDefault::no),
              "@X0F@X07Add @X0F@X02(@X0F@X06y@X0F@X02/@X0F@X06N@X0F@X02)@X0F@X07? @X0F@X06");
    EXPECT_EQ(YesNoPromptText(wall, "Sure ", PromptDefault::yes),
              "@X0F@X07Sure @X0F@X02(@X0F@X06Y@X0F@X02/@X0F@X06n@X0F@X02)@X0F@X07? @X0F@X06");
}

}  // namespace
