// A telnet caller: the protocol through libtelnet, which takes commands out of
// the input and doubles IAC in the output. Its Debian release has no NVT
// end-of-line flag: CR NUL and CR LF come through as the client sent them,
// for the line's Enter folding (transport_enter.cpp).

#include <stddef.h>  // libtelnet.h uses size_t without including it

#include <libtelnet.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/serial/transport.h"

namespace platform::serial {
namespace {

// Echo, suppress-go-ahead and binary on our side; suppress-go-ahead and
// binary asked of the client, so it sends each key at once and passes every byte.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

class TelnetLine final : public WrappingTransport {
  public:
    explicit TelnetLine(std::unique_ptr<Transport> inner) : WrappingTransport(std::move(inner)) {
        telnet_ = telnet_init(kOptions, &TelnetLine::OnEvent, 0, this);
        if (telnet_ != nullptr) {
            std::lock_guard lock(mutex_);
            telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
            telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
            telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
            telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
            telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
        }
    }
    ~TelnetLine() override {
        if (telnet_ != nullptr) {
            telnet_free(telnet_);
        }
    }
    TelnetLine(const TelnetLine&) = delete;
    TelnetLine& operator=(const TelnetLine&) = delete;

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        if (incoming_.empty() && telnet_ != nullptr) {
            std::vector<std::uint8_t> raw(buffer.size());
            const std::size_t got = inner_->Read(raw);
            if (got > 0) {
                telnet_recv(telnet_, reinterpret_cast<const char*>(raw.data()), got);
            }
        }
        std::size_t taken = 0;
        while (taken < buffer.size() && !incoming_.empty()) {
            buffer[taken++] = incoming_.front();
            incoming_.pop_front();
        }
        return taken;
    }

    void Write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        if (telnet_ != nullptr) {
            telnet_send(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }

  private:
    static void OnEvent(telnet_t*, telnet_event_t* event, void* self) {
        static_cast<TelnetLine*>(self)->Handle(*event);
    }

    // Runs inside telnet_recv or telnet_send, with mutex_ held.
    void Handle(const telnet_event_t& event) {
        switch (event.type) {
            case TELNET_EV_DATA:
                TakeData(std::span(reinterpret_cast<const std::uint8_t*>(event.data.buffer),
                                   event.data.size));
                break;
            case TELNET_EV_WARNING:
            case TELNET_EV_ERROR:
                // libtelnet reads the rest of a subnegotiation too long for
                // its buffer as data: none of it may become the caller's keys.
                if (IsOverflow(event.error)) {
                    discarding_ = true;
                }
                break;
            case TELNET_EV_IAC:
                if (event.iac.cmd == TELNET_SE) {
                    discarding_ = false;
                }
                break;
            case TELNET_EV_SEND:
                inner_->Write(std::span(reinterpret_cast<const std::uint8_t*>(event.data.buffer),
                                        event.data.size));
                break;
            default:
                break;
        }
    }

    // Debian's release leaves the error code unset and says it in words. The
    // code is read as a plain number: whatever is there may be no enumerator.
    static bool IsOverflow(const telnet_event_t::error_t& error) {
        static_assert(sizeof error.errcode == sizeof(int));
        int code = 0;
        std::memcpy(&code, &error.errcode, sizeof code);
        return code == TELNET_EOVERFLOW ||
               (error.msg != nullptr &&
                std::string_view(error.msg).find("buffer size limit") != std::string_view::npos);
    }

    void TakeData(std::span<const std::uint8_t> data) {
        if (discarding_) {
            return;
        }
        incoming_.insert(incoming_.end(), data.begin(), data.end());
    }

    telnet_t* telnet_ = nullptr;
    std::mutex mutex_;
    std::deque<std::uint8_t> incoming_;
    bool discarding_ = false;
};

}  // namespace

std::unique_ptr<Transport> WithTelnet(std::unique_ptr<Transport> inner) {
    return std::make_unique<TelnetLine>(std::move(inner));
}

}  // namespace platform::serial
