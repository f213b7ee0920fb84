#pragma once

// The node's serial line: the two drivers the configuration chooses between,
// and a driver a test puts in their place. Every port operation looks at the
// session's configuration afresh.

#include "kit/comm/fossil_driver.h"
#include "kit/comm/port.h"
#include "kit/comm/uart_driver.h"
#include "kit/session/session.h"

namespace kit::comm {

class Line {
  public:
    // console: where a wait for the caller shows (nullptr: nowhere).
    explicit Line(session::Session& owner, platform::screen::LocalConsole* console = nullptr)
        : session(owner), fossil(owner, console), uart(owner, console) {}
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Puts driver in place of the configured one (tests); nullptr: the driver
    // the configuration names again. The line does not own it.
    void UseDriver(ComPort* driver) { driverInPlace_ = driver; }
    // Puts service behind the FOSSIL driver's interrupt 14h in place of the
    // virtual driver of the line's own (tests); the line does not own it.
    void UseFossilService(platform::serial::Int14Service& service) { fossil.UseService(service); }
    // The driver to pass a call to, or nullptr when no port is in use.
    [[nodiscard]] ComPort* Driver();

    session::Session& session;

  private:
    FossilPort fossil;
    UartPort uart;
    ComPort* driverInPlace_ = nullptr;
};

}  // namespace kit::comm
