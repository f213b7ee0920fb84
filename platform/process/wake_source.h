#pragma once

// What the program's waits sleep on. A WakeSignal is raised by one side (a
// signal handler, the interrupt thread) and wakes whoever waits on its
// WakeSource; the source is a plain value the kit passes on to the wait
// without knowing what stands behind it.

namespace platform::process {

class WakeSource {
  public:
    // No source: it never wakes a wait.
    WakeSource() = default;
    [[nodiscard]] bool Exists() const { return descriptor_ >= 0; }
    friend bool operator==(const WakeSource&, const WakeSource&) = default;

    // The platform's side: the source is readable when descriptor is.
    [[nodiscard]] static WakeSource OfDescriptor(int descriptor) { return WakeSource(descriptor); }
    [[nodiscard]] int Descriptor() const { return descriptor_; }

  private:
    explicit WakeSource(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

// A wake that stays raised until taken. Raise may be called from a signal
// handler and from any thread. It has no destructor of its own: a handler
// may still raise it while the program ends, so only Close lets it go.
class WakeSignal {
  public:
    WakeSignal() = default;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Makes it ready to be raised, once; false when the system has no room.
    bool Open();
    void Close();
    [[nodiscard]] bool IsOpen() const { return descriptor_ >= 0; }

    void Raise() const;
    // Lowers it again: the next wait sleeps until the next Raise.
    void Take() const;
    [[nodiscard]] WakeSource Source() const { return WakeSource::OfDescriptor(descriptor_); }

  private:
    int descriptor_ = -1;
};

}  // namespace platform::process
