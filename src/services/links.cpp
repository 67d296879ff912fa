#include "services/links.hpp"

#include <memory>

#include "engine/log.hpp"
#include "services/back_end.hpp"

namespace engine {

bool NoLinkOpener::openUrl(const std::string& url) {
    log().info("no system handler for web addresses here; not opened: " + url);
    return true;
}

bool Links::open(std::string_view url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) {
        log().error("refused to open '" + std::string(url) + "': only http and https addresses are opened");
        return false;
    }
    opened_.emplace_back(url);
    if (!backEnd<LinkOpener, NoLinkOpener>(engine_).openUrl(opened_.back())) {
        log().error("the system could not open " + std::string(url));
        return false;
    }
    return true;
}

Links& links(Engine& engine) {
    if (auto* existing = engine.system<Links>()) return *existing;
    return engine.addSystem(std::make_unique<Links>(engine));
}

}  // namespace engine
