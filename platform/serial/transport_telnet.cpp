// A telnet caller: the protocol through libtelnet, loaded for the line,
// which takes commands out of the input and doubles IAC in the output. Its
// Debian release has no NVT end-of-line flag: CR NUL and CR LF come through
// as the client sent them, for the line's Enter folding (transport_enter.cpp).

#include "platform/serial/transport_telnet.h"

#include <stddef.h>  // libtelnet.h uses size_t without including it

#include <libtelnet.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/process/shared_library.h"

namespace platform::serial {

class TelnetLibrary {
  public:
    explicit TelnetLibrary(std::string_view name) : library_(name) {
        loaded_ = library_.Find(init, "telnet_init") && library_.Find(release, "telnet_free") &&
                  library_.Find(negotiate, "telnet_negotiate") &&
                  library_.Find(receive, "telnet_recv");
    }

    [[nodiscard]] bool Loaded() const { return loaded_; }
    [[nodiscard]] const std::string& Failure() const { return library_.Failure(); }

    decltype(&::telnet_init) init = nullptr;
    decltype(&::telnet_free) release = nullptr;
    decltype(&::telnet_negotiate) negotiate = nullptr;
    decltype(&::telnet_recv) receive = nullptr;

  private:
    process::SharedLibrary library_;
    bool loaded_ = false;
};

namespace {

// Echo, suppress-go-ahead and binary on our side; suppress-go-ahead and
// binary asked of the client, so it sends each key at once and passes every byte.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kCompress2 = 86;
// The most runs of one block sent gathered: one more than its IACs.
constexpr std::size_t kMostRuns = 64;
// Longer than any option a door reads: a subnegotiation beyond it is dropped.
constexpr std::size_t kLongestSubnegotiation = 512;
// The parts of one subnegotiation come together; after a pause this long
// what comes is new.
constexpr auto kPause = std::chrono::milliseconds(500);

// Follows the client's bytes alongside libtelnet far enough to see each
// subnegotiation begin, grow and end, and keeps a broken one from taking
// the caller's keys: one longer than kLongestSubnegotiation is ended there
// and its rest dropped; one open (or a rest being dropped) when the client
// pauses is ended then, so what the caller types next counts as keys.
// libtelnet is handed the bytes with IAC SE put in where one is ended.
class SubnegotiationGuard {
  public:
    // Puts in pass (emptied first; its room is kept from read to read) the
    // bytes for libtelnet of what came; afterPause: the line had been quiet
    // for kPause before it.
    void Pass(std::span<const std::uint8_t> came, bool afterPause,
              std::vector<std::uint8_t>& pass) {
        pass.clear();
        pass.reserve(came.size() + 2);
        if (afterPause) {
            if (state_ == State::kSubnegotiation) {
                pass.insert(pass.end(), {kIac, kSe});
            } else if (state_ == State::kSubnegotiationIac) {
                pass.push_back(kSe);
            }
            if (state_ != State::kCommand && state_ != State::kOption) {
                state_ = State::kData;
            }
        }
        for (const std::uint8_t byte : came) {
            Take(byte, pass);
        }
    }

    // Whether what came is data as it stands, so libtelnet would hand it on
    // unchanged: no IAC in it, none pending, and the client never began a
    // subnegotiation that may compress what follows.
    [[nodiscard]] bool PlainData(std::span<const std::uint8_t> came) const {
        return state_ == State::kData && !mayCompress_ &&
               std::memchr(came.data(), kIac, came.size()) == nullptr;
    }

  private:
    enum class State {
        kData,
        kCommand,            // after IAC
        kOption,             // after IAC WILL, WONT, DO or DONT
        kSubnegotiation,     // after IAC SB
        kSubnegotiationIac,  // after IAC inside one
        kDropping,           // the rest of one too long
        kDroppingIac,
    };

    void Take(std::uint8_t byte, std::vector<std::uint8_t>& pass) {
        switch (state_) {
            case State::kData:
                state_ = byte == kIac ? State::kCommand : State::kData;
                break;
            case State::kCommand:
                TakeCommand(byte);
                break;
            case State::kOption:
                state_ = State::kData;
                break;
            case State::kSubnegotiation:
                if (length_ == 0 && byte == kCompress2) {
                    mayCompress_ = true;
                }
                if (byte == kIac) {
                    state_ = State::kSubnegotiationIac;
                } else if (++length_ > kLongestSubnegotiation) {
                    pass.insert(pass.end(), {kIac, kSe});
                    state_ = State::kDropping;
                    return;
                }
                break;
            case State::kSubnegotiationIac:
                if (byte == kSe) {
                    state_ = State::kData;
                } else if (byte == kIac) {
                    state_ = State::kSubnegotiation;  // a doubled IAC is data
                } else {
                    TakeCommand(byte);  // libtelnet reads it as a command
                }
                break;
            case State::kDropping:
                state_ = byte == kIac ? State::kDroppingIac : State::kDropping;
                return;
            case State::kDroppingIac:
                state_ = byte == kSe ? State::kData : State::kDropping;
                return;
        }
        pass.push_back(byte);
    }

    void TakeCommand(std::uint8_t byte) {
        if (byte == kSb) {
            state_ = State::kSubnegotiation;
            length_ = 0;
        } else if (byte >= kWill && byte <= kDont) {
            state_ = State::kOption;
        } else {
            state_ = State::kData;
        }
    }

    State state_ = State::kData;
    std::size_t length_ = 0;
    bool mayCompress_ = false;
};

class TelnetLine final : public WrappingTransport {
  public:
    TelnetLine(std::unique_ptr<Transport> inner, std::shared_ptr<const TelnetLibrary> library)
        : WrappingTransport(std::move(inner)), library_(std::move(library)) {
        telnet_ = library_->init(kOptions, &TelnetLine::OnEvent, 0, this);
        if (telnet_ != nullptr) {
            std::lock_guard lock(mutex_);
            library_->negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
            library_->negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
            library_->negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
            library_->negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
            library_->negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
            SendOutgoing();  // the whole opening in one send
        }
    }
    ~TelnetLine() override {
        if (telnet_ != nullptr) {
            library_->release(telnet_);
        }
    }
    TelnetLine(const TelnetLine&) = delete;
    TelnetLine& operator=(const TelnetLine&) = delete;

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        if (incoming_.empty() && telnet_ != nullptr) {
            // No more raw bytes than the caller takes: data never outnumber
            // them, so nothing stays behind here unseen by the descriptor.
            // They come into the caller's buffer: a key is most often all there is.
            const std::size_t got = inner_->Read(buffer);
            if (got > 0) {
                const std::span<const std::uint8_t> raw = buffer.first(got);
                const auto now = std::chrono::steady_clock::now();
                const bool afterPause = quietSince_ && now - *quietSince_ >= kPause;
                // A read short of its room took all there was.
                const bool moreWaiting = got == buffer.size() && MoreWaiting();
                quietSince_ = moreWaiting ? std::nullopt : std::optional(now);
                if (guard_.PlainData(raw)) {
                    return got;
                }
                guard_.Pass(raw, afterPause, pass_);
                library_->receive(telnet_, reinterpret_cast<const char*>(pass_.data()),
                                  pass_.size());
                SendOutgoing();  // the answers to what came, together
            }
        }
        std::size_t taken = 0;
        while (taken < buffer.size() && !incoming_.empty()) {
            buffer[taken++] = incoming_.front();
            incoming_.pop_front();
        }
        return taken;
    }

    // Doubling IAC is all telnet does to data on a line that never
    // compresses, so the block leaves from the caller's buffer: the runs
    // between IACs gathered, each IAC ending one run and starting the next.
    // A block with more IACs than one gathered send takes is doubled into
    // a copy instead; either way it is one write.
    void Write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        if (telnet_ == nullptr || bytes.empty()) {
            return;
        }
        std::array<std::span<const std::uint8_t>, kMostRuns> runs;
        std::size_t count = 0;
        std::size_t from = 0;  // where the run being found starts
        std::size_t look = 0;  // where the next IAC is looked for
        while (const void* found = std::memchr(bytes.data() + look, kIac, bytes.size() - look)) {
            if (count + 1 == runs.size()) {
                WriteDoubled(bytes);
                return;
            }
            const auto at =
                static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
            runs[count++] = bytes.subspan(from, at + 1 - from);
            from = at;
            look = at + 1;
        }
        runs[count++] = bytes.subspan(from);
        inner_->WritePieces(std::span(runs).first(count));
    }

  private:
    static void OnEvent(telnet_t*, telnet_event_t* event, void* self) {
        static_cast<TelnetLine*>(self)->Handle(*event);
    }

    // Runs inside telnet_recv, telnet_negotiate or telnet_init, with mutex_ held.
    void Handle(const telnet_event_t& event) {
        switch (event.type) {
            case TELNET_EV_DATA:
                TakeData(std::span(reinterpret_cast<const std::uint8_t*>(event.data.buffer),
                                   event.data.size));
                break;
            case TELNET_EV_SEND:
                // libtelnet's answers come in pieces: they leave as one write
                // once what came is taken.
                outgoing_.insert(outgoing_.end(), event.data.buffer,
                                 event.data.buffer + event.data.size);
                break;
            default:
                break;
        }
    }

    bool MoreWaiting() const {
        pollfd poller{inner_->Descriptor(), POLLIN, 0};
        return ::poll(&poller, 1, 0) > 0 && (poller.revents & POLLIN) != 0;
    }

    void SendOutgoing() {
        if (!outgoing_.empty()) {
            inner_->Write(outgoing_);
            outgoing_.clear();
        }
    }

    void WriteDoubled(std::span<const std::uint8_t> bytes) {
        outgoing_.clear();
        outgoing_.reserve(2 * bytes.size());
        for (const std::uint8_t byte : bytes) {
            outgoing_.push_back(byte);
            if (byte == kIac) {
                outgoing_.push_back(kIac);
            }
        }
        SendOutgoing();
    }

    void TakeData(std::span<const std::uint8_t> data) {
        incoming_.insert(incoming_.end(), data.begin(), data.end());
    }

    std::shared_ptr<const TelnetLibrary> library_;  // outlives telnet_
    telnet_t* telnet_ = nullptr;
    std::mutex mutex_;
    std::deque<std::uint8_t> incoming_;
    SubnegotiationGuard guard_;
    // Room kept from read to read: what of the raw bytes the guard last handed libtelnet.
    std::vector<std::uint8_t> pass_;
    // When a read last left nothing waiting; none while more is on its way.
    std::optional<std::chrono::steady_clock::time_point> quietSince_;
    std::vector<std::uint8_t> outgoing_;
};

}  // namespace

std::shared_ptr<const TelnetLibrary> LoadTelnetLibrary(std::string& failure,
                                                       std::string_view library) {
    auto loaded = std::make_shared<const TelnetLibrary>(library);
    if (!loaded->Loaded()) {
        failure = loaded->Failure();
        return nullptr;
    }
    return loaded;
}

std::unique_ptr<Transport> WithTelnet(std::unique_ptr<Transport> inner,
                                      std::shared_ptr<const TelnetLibrary> telnet) {
    return std::make_unique<TelnetLine>(std::move(inner), std::move(telnet));
}

std::unique_ptr<Transport> WithTelnet(std::unique_ptr<Transport> inner, std::string* failure) {
    std::string why;
    std::shared_ptr<const TelnetLibrary> telnet = LoadTelnetLibrary(why);
    if (!telnet) {
        if (failure != nullptr) {
            *failure = why;
        }
        return nullptr;
    }
    return WithTelnet(std::move(inner), std::move(telnet));
}

}  // namespace platform::serial
