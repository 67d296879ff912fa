#include "board/http_server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace engine::board {

namespace {

// The client's address: the last hop of X-Forwarded-For when the peer is the trusted proxy.
std::string clientAddress(const httplib::Request& req, const std::string& trustedProxy) {
    if (trustedProxy.empty() || req.remote_addr != trustedProxy || !req.has_header("X-Forwarded-For"))
        return req.remote_addr;
    const std::string forwarded = req.get_header_value("X-Forwarded-For");
    const size_t comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    last.erase(0, last.find_first_not_of(' '));
    return last.empty() ? req.remote_addr : last;
}

// Lets a listed page origin read the answer (no credentials: the token travels in Authorization).
bool allowOrigin(const httplib::Request& req, httplib::Response& res, const ServeOptions& options) {
    if (!req.has_header("Origin")) return false;
    const std::string origin = req.get_header_value("Origin");
    const auto& allowed = options.allowedOrigins;
    if (std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) return false;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    return true;
}

}  // namespace

bool validOrigin(std::string_view origin) {
    size_t rest = 0;
    if (origin.starts_with("http://"))
        rest = 7;
    else if (origin.starts_with("https://"))
        rest = 8;
    else
        return false;
    const std::string_view host = origin.substr(rest);
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
               c == ']';
    });
}

bool serveHttp(BoardApi& api, const ServeOptions& options, const std::function<void(int port)>& ready,
               std::function<void()>* stop) {
    httplib::Server server;
    const size_t threads = static_cast<size_t>(std::max(options.threads, 2));
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(BoardApi::kMaxBody);
    // A connection holds one of the threads while it lasts: it is closed after a hundred requests (the
    // client opens another, behind those waiting) or a second without one, so that more clients than
    // threads all get their turn.
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(1);
    // Answers are small: sent at once, not held back for more (40 ms per answer otherwise).
    server.set_tcp_nodelay(true);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
    // SO_REUSEADDR alone (a restart takes its port back at once): httplib's default adds SO_REUSEPORT, with
    // which a second server on the same port starts too and the clients are split between the two boards.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    });

    auto handler = [&api, &options](const httplib::Request& req, httplib::Response& res) {
        ApiRequest request;
        request.method = req.method;
        request.path = req.path;
        for (const auto& [key, value] : req.params) request.query.emplace(key, value);
        request.authorization = req.get_header_value("Authorization");
        request.body = req.body;
        request.address = clientAddress(req, options.trustedProxy);
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        allowOrigin(req, res, options);
        ApiResponse response = api.handle(request, now);
        res.status = response.status;
        res.set_content(std::move(response.body), response.contentType.c_str());
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    // The browser's question before a listed page's script sends its token or a JSON body.
    server.Options(R"(/v1/.*)", [&options](const httplib::Request& req, httplib::Response& res) {
        if (!allowOrigin(req, res, options)) {
            res.status = 403;
            res.set_content(R"({"error":"origin","message":"this page's origin is not allowed"})",
                            "application/json");
            return;
        }
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
    });
    // What httplib refuses itself (an oversized body, a bad request line) gets the board's kind of answer.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* code = res.status == 413 ? "too_large" : res.status == 404 ? "not_found" : "bad_request";
        res.set_content(std::string("{\"error\":\"") + code + "\",\"message\":\"the request was refused (" +
                            std::to_string(res.status) + ")\"}",
                        "application/json");
    });

    if (stop) *stop = [&server] { server.stop(); };
    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
        if (port <= 0) return false;
    } else if (!server.bind_to_port(options.host, port)) {
        return false;
    }
    ready(port);
    const bool ok = server.listen_after_bind();
    if (stop) *stop = [] {};
    return ok;
}

}  // namespace engine::board
