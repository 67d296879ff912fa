/*
 * Filters addresses by their scheme, keeps a record of the accepted ones and hands each to the
 * installed handler, if there is one.
 */
#include "platform/links.hpp"

#include <memory>

#include "platform/log.hpp"

namespace ad {

bool Links::open(std::string_view url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        log().error("refused to open '" + std::string(url) + "': only http and https addresses are opened");
        return false;
    }
    // Recorded before the handler runs, so an address whose handler then fails is still listed.
    opened_.emplace_back(url);
    if (!handler_) {
        log().info("no system handler for web addresses here; not opened: " + std::string(url));
        return true;
    }
    if (!handler_(opened_.back())) {
        log().error("the system could not open " + std::string(url));
        return false;
    }
    return true;
}

Links& links(Engine& engine) {
    if (auto* existing = engine.system<Links>()) return *existing;
    return engine.addSystem(std::make_unique<Links>());
}

}  // namespace ad
