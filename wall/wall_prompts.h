#pragma once

// The wall's questions: the question in the prompt colour, the two answer
// letters in brackets, and the caller's echo in the key colour; answered with
// one character.

#include <string_view>

#include "kit/text/counted_string.h"

namespace wall {

struct WallDialog;

enum class PromptDefault { no, yes };

// The whole prompt as printed, e.g. 'Question (y/N)? ' once expanded.
kit::Text YesNoPromptText(WallDialog& wall, std::string_view question, PromptDefault defaultAnswer);

// A default-no question counts as yes only for "y" and "Y"; a default-yes
// one as no only for "n" and "N". Anything else, empty too, is the default.
bool CountsAsYes(const kit::Text& answer, PromptDefault defaultAnswer);

// Prints the prompt, reads one character into answer and says whether it
// counts as yes.
bool AskYesNo(WallDialog& wall, std::string_view question, PromptDefault defaultAnswer,
              kit::CountedString<1>& answer);

// A name line: the colour's name in that colour, then the prompt colour.
void PrintNameLine(WallDialog& wall, const kit::Text& colourCode, int colourNumber);

}  // namespace wall
