#include "wall/wall_prompts.h"

#include "kit/input/line_input.h"
#include "kit/output/print_routines.h"
#include "wall/colour_codes.h"
#include "wall/wall_dialog.h"
#include "wall/wall_settings.h"

namespace wall {

kit::Text YesNoPromptText(WallDialog& wall, std::string_view question,
                          PromptDefault defaultAnswer) {
    const bool yes = defaultAnswer == PromptDefault::yes;
    kit::Text prompt(PromptColour(wall.settings));
    prompt += question;
    prompt += PromptBracketColour(wall.settings);
    prompt += "(";
    prompt += PromptKeyColour(wall.settings);
    prompt += yes ? "Y" : "y";
    prompt += PromptBracketColour(wall.settings);
    prompt += "/";
    prompt += PromptKeyColour(wall.settings);
    prompt += yes ? "n" : "N";
    prompt += PromptBracketColour(wall.settings);
    prompt += ")";
    prompt += PromptColour(wall.settings);
    prompt += "? ";
    prompt += PromptKeyColour(wall.settings);
    return prompt;
}

bool CountsAsYes(const kit::Text& answer, PromptDefault defaultAnswer) {
    if (defaultAnswer == PromptDefault::no) {
        return answer == "y" || answer == "Y";
    }
    return !(answer == "n" || answer == "N");
}

bool AskYesNo(WallDialog& wall, std::string_view question, PromptDefault defaultAnswer,
              kit::CountedString<1>& answer) {
    DoorWrite(wall.door, YesNoPromptText(wall, question, defaultAnswer));
    answer = kit::input::DoorReadLine(wall.door, 1);
    return CountsAsYes(kit::Text(answer), defaultAnswer);
}

void PrintNameLine(WallDialog& wall, const kit::Text& colourCode, int colourNumber) {
    DoorWriteLn(wall.door, colourCode + ColourName(colourNumber) + PromptColour(wall.settings));
}

}  // namespace wall
