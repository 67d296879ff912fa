#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// The largest answer taken from a board server (its boards and replays are far smaller): a larger one is
/// cut off unread rather than held in memory.
inline constexpr size_t kMaxBoardReplyBytes = 1 << 20;

/// What a board server answered: its status and body. `status` 0: no answer (unreachable, timed out, or
/// `tooLarge`: over kMaxBoardReplyBytes).
struct BoardReply {
    long status = 0;
    std::string body;
    bool tooLarge = false;
    bool reached() const { return status != 0; }
};

/// One request to the board server. `authorization` is the header's value ("Bearer …"), sent only when not
/// empty and never logged.
struct BoardRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string authorization;
    std::string contentType = "application/json";
};

/// How requests reach the board server; the client's conversation with it is the same over each.
class BoardTransport {
  public:
    virtual ~BoardTransport() = default;
    /// True when `send` answers before it returns (on the calling thread, which it holds meanwhile).
    virtual bool blocking() const = 0;
    /// Sends `request` to the server; `done(reply)` runs once with its answer: inside the call when
    /// blocking, else later on the main thread. A transport destroyed first never runs it.
    virtual void send(BoardRequest request, std::function<void(BoardReply)> done) = 0;
    /// The outbox or the kept account changed: a page copies its data folder out soon after.
    virtual void stored() {}

    /// One request awaited in a `BoardTask`: `Call c = transport.call(request); BoardReply r = co_await c;`
    /// gives the reply, whichever way it comes (see board_task.hpp for why it is always named first).
    class Call {
      public:
        Call(BoardTransport& transport, BoardRequest request)
            : transport_(transport), request_(std::move(request)) {}
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> waiting) {
            // A reply inside `send` goes on at once (no suspension); a later one resumes the coroutine.
            auto sending = std::make_shared<bool>(true);
            auto answered = std::make_shared<bool>(false);
            transport_.send(std::move(request_), [this, waiting, sending, answered](BoardReply r) mutable {
                reply_ = std::move(r);
                *answered = true;
                if (!*sending) waiting.resume();
            });
            *sending = false;
            return !*answered;
        }
        BoardReply await_resume() { return std::move(reply_); }

      private:
        BoardTransport& transport_;
        BoardRequest request_;
        BoardReply reply_;
    };
    Call call(BoardRequest request) { return Call(*this, std::move(request)); }
};

/// The transport of this build for `server`, the address from the settings such as
/// "http://127.0.0.1:8090": libcurl on its own thread on the desktop, the page's fetch in the browser. Only
/// http and https addresses are followed.
std::unique_ptr<BoardTransport> makeBoardTransport(std::string server);

}  // namespace engine
