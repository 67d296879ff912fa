#include "backends/desktop/board_http.hpp"

#include <curl/curl.h>

#include <mutex>

namespace engine {

namespace {

constexpr long kConnectTimeoutMs = 3000;
constexpr long kTimeoutMs = 15000;

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

BoardHttp::BoardHttp(std::string server) : server_(std::move(server)) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    while (!server_.empty() && server_.back() == '/') server_.pop_back();
    curl_ = curl_easy_init();
}

BoardHttp::~BoardHttp() {
    if (curl_) curl_easy_cleanup(curl_);
}

BoardReply BoardHttp::request(std::string_view method, std::string_view path, std::string_view body,
                              std::string_view authorization, std::string_view contentType) {
    BoardReply reply;
    if (!curl_ || server_.empty()) return reply;
    curl_easy_reset(curl_);
    const std::string url = server_ + std::string(path);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply.body);
    const std::string verb(method);
    curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, verb.c_str());
    if (method != "GET") {
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_slist* headers = nullptr;
    const std::string type = "Content-Type: " + std::string(contentType);
    headers = curl_slist_append(headers, type.c_str());
    std::string auth;
    if (!authorization.empty()) {
        auth = "Authorization: " + std::string(authorization);
        headers = curl_slist_append(headers, auth.c_str());
    }
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(curl_);
    if (rc == CURLE_OK) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) reply = {};
    return reply;
}

}  // namespace engine
