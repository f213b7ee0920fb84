#include "kit/input/line_chat.h"

// Waiting for the chat code: until it comes the chat ends as soon as it starts,
// and the prompt that was waiting receives Enter as after any chat.
void LineChat(std::uint8_t /*startScreen*/) {}
