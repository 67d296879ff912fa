// The browser's transport to the board server: the page's fetch (emscripten's fetch API), never blocking a
// frame. Replies come from the page's event loop, on the main thread.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <set>
#include <vector>

#include "backends/desktop/board_http.hpp"

namespace engine {

namespace {

constexpr unsigned kTimeoutMs = 15000;

// The page saves its data folder soon after (the outbox and the account live there).
EM_JS(void, pageBoardChanged, (), {
    if (Module.arrowdashStoreCommitted) Module.arrowdashStoreCommitted();
});

class BoardFetch : public BoardTransport {
  public:
    explicit BoardFetch(std::string server) : server_(std::move(server)) {
        while (!server_.empty() && server_.back() == '/') server_.pop_back();
        if (!server_.starts_with("http://") && !server_.starts_with("https://")) server_.clear();
    }
    ~BoardFetch() override {
        // Closing a fetch under way aborts it without its callbacks.
        for (Call* call : calls_) {
            emscripten_fetch_close(call->fetch);
            delete call;
        }
    }
    BoardFetch(const BoardFetch&) = delete;
    BoardFetch& operator=(const BoardFetch&) = delete;

    bool blocking() const override { return false; }
    void stored() override { pageBoardChanged(); }

    void send(BoardRequest request, std::function<void(BoardReply)> done) override {
        if (server_.empty() || request.method.size() >= sizeof(emscripten_fetch_attr_t{}.requestMethod)) {
            // No address to send to: no answer, on a later turn of the event loop like any other.
            auto* later = new std::function<void(BoardReply)>(std::move(done));
            emscripten_async_call(
                [](void* f) {
                    auto* fn = static_cast<std::function<void(BoardReply)>*>(f);
                    (*fn)(BoardReply{});
                    delete fn;
                },
                later, 0);
            return;
        }
        auto* call = new Call{this, std::move(done), std::move(request), {}, nullptr};
        const BoardRequest& r = call->request;
        call->headers = {"Content-Type", r.contentType.c_str()};
        if (!r.authorization.empty()) {
            call->headers.push_back("Authorization");
            call->headers.push_back(r.authorization.c_str());
        }
        call->headers.push_back(nullptr);
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, r.method.c_str());
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.requestHeaders = call->headers.data();
        if (r.method != "GET") {
            attr.requestData = r.body.data();
            attr.requestDataSize = r.body.size();
        }
        attr.timeoutMSecs = kTimeoutMs;
        attr.userData = call;
        attr.onsuccess = finished;
        attr.onerror = finished;
        calls_.insert(call);
        const std::string url = server_ + r.path;
        call->fetch = emscripten_fetch(&attr, url.c_str());
    }

  private:
    struct Call {
        BoardFetch* owner;
        std::function<void(BoardReply)> done;
        BoardRequest request;  // kept until the answer: the fetch reads the body and headers from it
        std::vector<const char*> headers;
        emscripten_fetch_t* fetch;
    };

    static void finished(emscripten_fetch_t* fetch) {
        auto* call = static_cast<Call*>(fetch->userData);
        BoardReply reply;
        // Status 0: the network failed, the page's origin is not allowed, or the time ran out.
        reply.status = fetch->status;
        if (fetch->numBytes > kMaxBoardReplyBytes) {
            reply.status = 0;
            reply.tooLarge = true;
        } else if (reply.status != 0 && fetch->data) {
            reply.body.assign(fetch->data, fetch->numBytes);
        }
        call->owner->calls_.erase(call);
        emscripten_fetch_close(fetch);
        std::function<void(BoardReply)> done = std::move(call->done);
        delete call;
        done(std::move(reply));
    }

    std::string server_;
    std::set<Call*> calls_;
};

}  // namespace

std::unique_ptr<BoardTransport> makeBoardTransport(std::string server) {
    return std::make_unique<BoardFetch>(std::move(server));
}

}  // namespace engine
