#include "backends/desktop/board_http.hpp"

#include <curl/curl.h>

#include <mutex>

namespace engine {

namespace {

constexpr long kConnectTimeoutMs = 3000;
constexpr long kTimeoutMs = 15000;

struct Collected {
    std::string body;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* out) {
    auto* collected = static_cast<Collected*>(out);
    if (collected->body.size() + size * count > kMaxBoardReplyBytes) {
        collected->tooLarge = true;
        return 0;  // libcurl ends the transfer
    }
    collected->body.append(data, size * count);
    return size * count;
}

// Plain HTTP(S) requests through libcurl, one at a time, reusing the connection; no redirects. Blocking:
// the client runs its conversation on a thread of its own. One per thread.
class BoardHttp : public BoardTransport {
  public:
    explicit BoardHttp(std::string server);
    ~BoardHttp() override;
    BoardHttp(const BoardHttp&) = delete;
    BoardHttp& operator=(const BoardHttp&) = delete;

    bool blocking() const override { return true; }
    void send(BoardRequest request, std::function<void(BoardReply)> done) override { done(perform(request)); }

  private:
    BoardReply perform(const BoardRequest& request);

    std::string server_;
    CURL* curl_ = nullptr;
};

BoardHttp::BoardHttp(std::string server) : server_(std::move(server)) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    while (!server_.empty() && server_.back() == '/') server_.pop_back();
    curl_ = curl_easy_init();
}

BoardHttp::~BoardHttp() {
    if (curl_) curl_easy_cleanup(curl_);
}

BoardReply BoardHttp::perform(const BoardRequest& request) {
    const std::string& method = request.method;
    const std::string& body = request.body;
    const std::string& authorization = request.authorization;
    BoardReply reply;
    if (!curl_ || server_.empty()) return reply;
    curl_easy_reset(curl_);
    const std::string url = server_ + request.path;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    Collected collected;
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method != "GET") {
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_slist* headers = nullptr;
    const std::string type = "Content-Type: " + request.contentType;
    headers = curl_slist_append(headers, type.c_str());
    std::string auth;
    if (!authorization.empty()) {
        auth = "Authorization: " + authorization;
        headers = curl_slist_append(headers, auth.c_str());
    }
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(curl_);
    if (rc == CURLE_OK) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) reply = {};
    reply.tooLarge = collected.tooLarge;
    if (rc == CURLE_OK) reply.body = std::move(collected.body);
    return reply;
}

}  // namespace

std::unique_ptr<BoardTransport> makeBoardTransport(std::string server) {
    return std::make_unique<BoardHttp>(std::move(server));
}

}  // namespace engine
