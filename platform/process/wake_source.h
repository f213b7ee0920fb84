#pragma once

// What the program's waits sleep on. A WakeSignal is raised by one side (a
// signal handler, say) and wakes whoever waits on its
// WakeSource; the source is a plain value the kit passes on to the wait
// without knowing what stands behind it.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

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

// A list of sources as a wait gathers or reports them, in order. The few a
// wait has are held in place, so a pass of the key wait allocates nothing;
// more than that go to the heap.
class WakeSources {
  public:
    void push_back(const WakeSource& source) {
        if (more_.empty() && count_ < few_.size()) {
            few_[count_++] = source;
            return;
        }
        if (more_.empty()) {
            more_.assign(few_.begin(), few_.end());
        }
        more_.push_back(source);
    }
    [[nodiscard]] std::span<const WakeSource> View() const {
        return more_.empty() ? std::span<const WakeSource>(few_).first(count_)
                             : std::span<const WakeSource>(more_);
    }
    [[nodiscard]] std::size_t size() const { return View().size(); }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const WakeSource& operator[](std::size_t i) const { return View()[i]; }
    [[nodiscard]] auto begin() const { return View().begin(); }
    [[nodiscard]] auto end() const { return View().end(); }

  private:
    std::array<WakeSource, 8> few_{};
    std::size_t count_ = 0;
    std::vector<WakeSource> more_;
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
    [[nodiscard]] bool IsOpen() const { return open_; }

    void Raise() const;
    // Lowers it again: the next wait sleeps until the next Raise.
    void Take() const;
    [[nodiscard]] WakeSource Source() const {
        return open_ ? WakeSource::OfDescriptor(descriptor_) : WakeSource();
    }

  private:
    // All zero while closed: a signal's state that holds one can lie in
    // static storage no page of which is written before it is used.
    int descriptor_ = 0;
    bool open_ = false;
};

}  // namespace platform::process
