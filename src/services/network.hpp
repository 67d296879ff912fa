#pragma once

#include <optional>

#include "engine/engine.hpp"

namespace engine {

/// Whether the device can reach a network, as the game asks it before showing a rewarded video.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The device's network reachability. On desktop it is read from the system each time it is asked: reachable
/// when an interface other than loopback is up and running with an IPv4 or IPv6 address; in the browser,
/// when the browser says it is online. Tests and scripts can pin the answer with `setOverride`.
class Network : public EngineSystem {
  public:
    NetworkReachability internetReachability() const;
    /// What the system says, ignoring any override.
    static NetworkReachability systemReachability();

    /// Pins the answer (std::nullopt goes back to asking the system).
    void setOverride(std::optional<NetworkReachability> reachability) { override_ = reachability; }

  private:
    std::optional<NetworkReachability> override_;
};

/// The network facility of `engine`, created on first use.
Network& network(Engine& engine);

}  // namespace engine
