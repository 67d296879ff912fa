#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace ad {

/// Opens web addresses with the system's handler for them (a browser, the store app). The front end installs
/// the handler; without one (headless) an address is only recorded. Only http and https addresses are
/// passed on: anything else is refused with an error line.
class Links : public EngineSystem {
  public:
    using Handler = std::function<bool(const std::string& url)>;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    /// Asks the system to open `url`; false when it was refused or the handler failed.
    bool open(std::string_view url);
    /// Every address passed to `open` and accepted, in order.
    const std::vector<std::string>& opened() const { return opened_; }

  private:
    Handler handler_;
    std::vector<std::string> opened_;
};

/// The engine's links system, created on first use.
Links& links(Engine& engine);

}  // namespace ad
