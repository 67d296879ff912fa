#pragma once

// The one way an outside service (ads, game services, web links) gets its implementation: the front end
// installs a back end at start; until one is installed, the first use creates the service's null default.

#include <memory>
#include <string_view>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine {

/// The engine's back end of kind `Service`: the installed one, else a `NullDefault` created on first use.
/// The reference lives as long as the engine; main thread only.
template <class Service, class NullDefault>
Service& backEnd(Engine& engine) {
    if (Service* installed = engine.system<Service>()) return *installed;
    return engine.addSystem(std::make_unique<NullDefault>(engine));
}

/// Makes `service` the engine's back end of kind `Service`; call at start, before the service's first use.
/// Refused with an error line naming `what` when none is given or one is already in place.
template <class Service>
bool installBackEnd(Engine& engine, std::unique_ptr<Service> service, std::string_view what) {
    if (!service) {
        log().error(std::string(what) + ": no back end given; keeping the one in place");
        return false;
    }
    if (engine.system<Service>()) {
        log().error(std::string(what) + ": a back end is already in use; the new one is ignored");
        return false;
    }
    engine.addSystem(std::move(service));
    return true;
}

}  // namespace engine
