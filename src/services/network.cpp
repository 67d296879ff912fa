/*
 * Answers whether a network can be reached: a pinned override wins, otherwise the system is asked
 * afresh, here by walking its interface list. No result is kept, so the answer follows interfaces
 * as they come and go.
 */
#include "services/network.hpp"

#ifndef __EMSCRIPTEN__
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/log.hpp"
#endif

namespace engine {

NetworkReachability Network::internetReachability() const {
    return override_ ? *override_ : systemReachability();
}

// The browser has no interfaces to list; its answer (navigator.onLine) is in src/app/browser.cpp.
#ifndef __EMSCRIPTEN__
NetworkReachability Network::systemReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        log().error(std::string("network: cannot list the interfaces (") + std::strerror(errno) + ")");
        return NetworkReachability::NotReachable;
    }
    bool up = false;
    for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // An interface can be listed without an address, and then there is no family to read.
        if (!i->ifa_addr) continue;
        const int family = i->ifa_addr->sa_family;
        const unsigned flags = i->ifa_flags;
        up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
             !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    // One match is enough, and its kind is not looked at: carrier data is never reported here.
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}
#endif

Network& network(Engine& engine) {
    if (Network* existing = engine.system<Network>()) return *existing;
    return engine.addSystem(std::make_unique<Network>());
}

}  // namespace engine
