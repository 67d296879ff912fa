#pragma once

#include <optional>
#include <string>
#include <string_view>

typedef void CURL;

namespace engine {

/// What a board server answered: its status and body. `status` 0: no answer (unreachable, timed out).
struct BoardReply {
    long status = 0;
    std::string body;
    bool reached() const { return status != 0; }
};

/// Plain HTTP(S) requests to the board server through libcurl, one at a time, reusing the connection. Only
/// http and https addresses are followed; no redirects. Not thread-safe: one per thread.
class BoardHttp {
  public:
    /// `server` is the address from the settings, such as "http://127.0.0.1:8090".
    explicit BoardHttp(std::string server);
    ~BoardHttp();
    BoardHttp(const BoardHttp&) = delete;
    BoardHttp& operator=(const BoardHttp&) = delete;

    /// `authorization` is the header's value ("Bearer …"), sent only when not empty and never logged.
    BoardReply request(std::string_view method, std::string_view path, std::string_view body = {},
                       std::string_view authorization = {},
                       std::string_view contentType = "application/json");

  private:
    std::string server_;
    CURL* curl_ = nullptr;
};

}  // namespace engine
