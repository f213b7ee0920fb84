#include "wall/wall_prompts.h"

#include "kit/input/line_input.h"
#include "kit/output/print_routines.h"
#include "wall/colour_codes.h"
#include "wall/wall_settings.h"

Text YesNoPromptText(std::string_view question, PromptDefault defaultAnswer) {
    const bool yes = defaultAnswer == PromptDefault::yes;
    Text prompt(PromptColour());
    prompt += question;
    prompt += PromptBracketColour();
    prompt += "(";
    prompt += PromptKeyColour();
    prompt += yes ? "Y" : "y";
    prompt += PromptBracketColour();
    prompt += "/";
    prompt += PromptKeyColour();
    prompt += yes ? "n" : "N";
    prompt += PromptBracketColour();
    prompt += ")";
    prompt += PromptColour();
    prompt += "? ";
    prompt += PromptKeyColour();
    return prompt;
}

bool CountsAsYes(const Text& answer, PromptDefault defaultAnswer) {
    if (defaultAnswer == PromptDefault::no) {
        return answer == "y" || answer == "Y";
    }
    return !(answer == "n" || answer == "N");
}

bool AskYesNo(std::string_view question, PromptDefault defaultAnswer, CountedString<1>& answer) {
    DoorWrite(YesNoPromptText(question, defaultAnswer));
    answer = DoorReadLine(1);
    return CountsAsYes(Text(answer), defaultAnswer);
}

void PrintNameLine(const Text& colourCode, int colourNumber) {
    DoorWriteLn(colourCode + ColourName(colourNumber) + PromptColour());
}
