#pragma once

// A display line's output for the port, gathered as its pieces are printed
// and handed to the port in one call with its line end, where the pieces
// would each be a call of their own: a driver pays for every call it takes
// (the UART a chip FIFO's wait each), not for the bytes in it. The caller
// sees the same bytes in the same order: what is gathered goes out before a
// code's action runs and before the line's page pause.

#include <string_view>

#include "kit/text/counted_string.h"

namespace kit::output {

struct Door;

// One for a file's lines, gathering for one line at a time.
class PortLineRun {
  public:
    explicit PortLineRun(Door& door) : door_(door) {}
    // Ends a line still gathered.
    ~PortLineRun();
    PortLineRun(const PortLineRun&) = delete;
    PortLineRun& operator=(const PortLineRun&) = delete;

    // Gathers door's port output from here on.
    void Begin();
    // Sends what is left, without a line end; door's output goes as before.
    void End();

    // Bytes for the port, after those gathered so far.
    void Add(std::string_view bytes);
    // What is gathered, and nothing more is gathered: to the port with its
    // line end, in one call where it fits.
    void SendLine();

  private:
    friend class OutsidePortLineRun;
    void Send();
    void Leave();

    Door& door_;
    PortLineRun* outer_ = nullptr;
    bool gathering_ = false;
    kit::text::Text gathered_;
};

// While a code's action runs (a pause, a delay, a cursor move, a hang-up):
// the bytes gathered before it go first, and its own output is not gathered.
class OutsidePortLineRun {
  public:
    explicit OutsidePortLineRun(Door& door);
    ~OutsidePortLineRun();
    OutsidePortLineRun(const OutsidePortLineRun&) = delete;
    OutsidePortLineRun& operator=(const OutsidePortLineRun&) = delete;

  private:
    Door& door_;
    PortLineRun* run_;
};

}  // namespace kit::output
