#include "platform/process/program_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/process/line_waits.h"

namespace platform::process {
namespace {

struct Action {
    std::uint64_t id = 0;  // 0: registered for good
    std::function<void()> run;
};

struct ExitState {
    std::vector<Action> actions;
    std::uint64_t lastId = 0;
    std::vector<std::string> closingLines;
    std::function<void(std::string_view)> writer;
};

ExitState& State() {
    static ExitState state;
    return state;
}

void WriteToStderr(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

void AtProgramEnd(std::function<void()> action) {
    State().actions.push_back({0, std::move(action)});
}

EndAction::EndAction(std::function<void()> action) : id_(++State().lastId) {
    State().actions.push_back({id_, std::move(action)});
}

EndAction::~EndAction() {
    Release();
}

EndAction::EndAction(EndAction&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

EndAction& EndAction::operator=(EndAction&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void EndAction::Release() {
    if (id_ != 0) {
        std::erase_if(State().actions, [this](const Action& action) { return action.id == id_; });
        id_ = 0;
    }
}

void AddClosingLine(std::string_view line) {
    State().closingLines.emplace_back(line);
}

void SetClosingLineWriter(std::function<void(std::string_view)> writer) {
    State().writer = std::move(writer);
}

void EndProgram(int exitCode) {
    SendHeldOutput();
    ExitState& state = State();
    // An action that ends the program again must not run the list a second time.
    std::vector<Action> actions;
    actions.swap(state.actions);
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        it->run();
    }
    std::fflush(stdout);
    for (const std::string& line : state.closingLines) {
        const std::string utf8 = dos::Cp437ToUtf8(line);
        if (state.writer) {
            state.writer(utf8);
        } else {
            WriteToStderr(utf8);
        }
    }
    std::fflush(stderr);
    std::_Exit(exitCode);
}

}  // namespace platform::process
