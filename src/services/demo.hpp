#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ad {

/// The game's ads: the bottom banner, the full-screen ad and the rewarded video.
class Demo : public Component {
  public:
    static InstanceSlot<Demo> _instance;

    void awake() override;
    void start() override;

    void showBanner();
    void hideBanner();
    /// Shows the full-screen ad when one is loaded; otherwise nothing.
    void showIntertitial();
};

}  // namespace ad
