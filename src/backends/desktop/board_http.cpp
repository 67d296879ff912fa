#include "backends/desktop/board_http.hpp"

#include <curl/curl.h>

#include "engine/log.hpp"
#include "engine/shared_library.hpp"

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

// libcurl is opened the first time a board transport is made rather than linked: a game with no board
// server (the shipped settings name none) never loads it, nor the TLS, Kerberos and LDAP libraries it brings,
// which held up every start in the dynamic loader and took memory for nothing.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    std::string problem;  // why it cannot be used; empty when it can
};

// Opened once a process (from whichever thread asks first) and kept open.
const Curl& curl() {
    static const Curl library = [] {
        Curl c;
        SharedLibrary opened("libcurl.so.4");
        opened.bind(c.globalInit, "curl_global_init");
        opened.bind(c.easyInit, "curl_easy_init");
        opened.bind(c.easyCleanup, "curl_easy_cleanup");
        opened.bind(c.easyReset, "curl_easy_reset");
        opened.bind(c.easySetopt, "curl_easy_setopt");
        opened.bind(c.easyPerform, "curl_easy_perform");
        opened.bind(c.easyGetinfo, "curl_easy_getinfo");
        opened.bind(c.slistAppend, "curl_slist_append");
        opened.bind(c.slistFreeAll, "curl_slist_free_all");
        c.problem = opened.problem();
        if (c.problem.empty() && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.problem = "libcurl does not start";
        return c;
    }();
    return library;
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
    while (!server_.empty() && server_.back() == '/') server_.pop_back();
    // Made on the main thread: where libcurl cannot be used, every request goes unanswered, and why is said.
    if (curl().problem.empty())
        curl_ = curl().easyInit();
    else
        log().error("board: " + curl().problem);
}

BoardHttp::~BoardHttp() {
    if (curl_) curl().easyCleanup(curl_);
}

BoardReply BoardHttp::perform(const BoardRequest& request) {
    const std::string& method = request.method;
    const std::string& body = request.body;
    const std::string& authorization = request.authorization;
    BoardReply reply;
    if (!curl_ || server_.empty()) return reply;
    const Curl& lib = curl();
    lib.easyReset(curl_);
    const std::string url = server_ + request.path;
    lib.easySetopt(curl_, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easySetopt(curl_, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    lib.easySetopt(curl_, CURLOPT_TIMEOUT_MS, kTimeoutMs);
    lib.easySetopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    Collected collected;
    lib.easySetopt(curl_, CURLOPT_WRITEDATA, &collected);
    lib.easySetopt(curl_, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method != "GET") {
        lib.easySetopt(curl_, CURLOPT_POSTFIELDS, body.data());
        lib.easySetopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_slist* headers = nullptr;
    const std::string type = "Content-Type: " + request.contentType;
    headers = lib.slistAppend(headers, type.c_str());
    std::string auth;
    if (!authorization.empty()) {
        auth = "Authorization: " + authorization;
        headers = lib.slistAppend(headers, auth.c_str());
    }
    lib.easySetopt(curl_, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = lib.easyPerform(curl_);
    if (rc == CURLE_OK) lib.easyGetinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
    lib.slistFreeAll(headers);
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
