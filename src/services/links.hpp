#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"

namespace engine {

/// The system's handler of web addresses (a browser, the store app), as a front end installs it with
/// `installBackEnd<LinkOpener>`.
class LinkOpener : public EngineSystem {
  public:
    /// Asks the system to open `url` (an http or https address); false when the system could not.
    virtual bool openUrl(const std::string& url) = 0;
};

/// What opens addresses until a back end is installed (headless runs): nothing; an address is only recorded.
class NoLinkOpener : public LinkOpener {
  public:
    explicit NoLinkOpener(Engine&) {}
    bool openUrl(const std::string& url) override;
};

/// Opens web addresses with the installed `LinkOpener`. Only http and https addresses are passed on:
/// anything else is refused with an error line.
class Links : public EngineSystem {
  public:
    explicit Links(Engine& engine) : engine_(engine) {}
    /// Asks the system to open `url`; false when it was refused or the system failed.
    bool open(std::string_view url);
    /// Every address passed to `open` and accepted, in order.
    const std::vector<std::string>& opened() const { return opened_; }

  private:
    Engine& engine_;
    std::vector<std::string> opened_;
};

/// The engine's links system, created on first use.
Links& links(Engine& engine);

}  // namespace engine
