#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/api.hpp"

namespace engine::board {

struct ServeOptions {
    std::string host = "127.0.0.1";
    int port = 8090;
    int threads = 32;
    /// The address of a reverse proxy whose X-Forwarded-For is believed; empty: the peer is the client.
    std::string trustedProxy;
    /// Origins of web pages (exactly "scheme://host[:port]") whose scripts may call the API; none: only
    /// same-origin pages and programs.
    std::vector<std::string> allowedOrigins;
};

/// True for an origin as a browser sends it: http or https, a host, an optional port, nothing else.
bool validOrigin(std::string_view origin);

/// Serves `api` over HTTP until `stop` is asked (from any thread) or listening fails. `ready(port)` runs
/// once the socket listens (port 0 picks a free one). Returns false when it could not listen.
bool serveHttp(BoardApi& api, const ServeOptions& options, const std::function<void(int port)>& ready,
               std::function<void()>* stop);

}  // namespace engine::board
