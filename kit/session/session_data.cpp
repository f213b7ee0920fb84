#include "kit/session/session_data.h"

BoardConfig boardConfig{};
DropRecord dropRecord{};
std::uint8_t NodeNumber = 0;
bool QuickMode = false;
bool StartedFromDropFile = false;
std::unique_ptr<DoorSession> Session;

void ResetSessionData() {
    boardConfig = BoardConfig{};
    dropRecord = DropRecord{};
    NodeNumber = 0;
    QuickMode = false;
    StartedFromDropFile = false;
    Session.reset();
}
