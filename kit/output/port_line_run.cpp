#include "kit/output/port_line_run.h"

#include "kit/comm/port.h"
#include "kit/output/door.h"

namespace kit::output {

PortLineRun::~PortLineRun() {
    End();
}

void PortLineRun::Begin() {
    if (!gathering_) {
        gathering_ = true;
        outer_ = door_.portLineRun;
        door_.portLineRun = this;
    }
}

void PortLineRun::End() {
    Send();
    Leave();
}

void PortLineRun::Add(std::string_view bytes) {
    if (gathered_.size() + bytes.size() > kit::text::Text::capacity) {
        Send();
    }
    if (bytes.size() > kit::text::Text::capacity) {
        comm::PortSendBytes(door_.line, bytes);
        return;
    }
    gathered_.Append(bytes);
}

void PortLineRun::SendLine() {
    Leave();
    comm::PortSendLine(door_.line, gathered_);
    gathered_.Clear();
}

void PortLineRun::Send() {
    if (!gathered_.empty()) {
        comm::PortSendText(door_.line, gathered_);
        gathered_.Clear();
    }
}

// The door's output goes where it went before the line began.
void PortLineRun::Leave() {
    if (gathering_) {
        gathering_ = false;
        door_.portLineRun = outer_;
    }
}

OutsidePortLineRun::OutsidePortLineRun(Door& door) : door_(door), run_(door.portLineRun) {
    if (run_ != nullptr) {
        run_->Send();
    }
    door.portLineRun = nullptr;
}

OutsidePortLineRun::~OutsidePortLineRun() {
    door_.portLineRun = run_;
}

}  // namespace kit::output
