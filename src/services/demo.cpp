/*
 * Claims the shared instance slot on awake, through which UIManager reaches this component.
 */
#include "services/demo.hpp"

namespace ad {

InstanceSlot<Demo> Demo::_instance;

void Demo::awake() {
    _instance.claim(this);
}
void Demo::start() {}
void Demo::showBanner() {}
void Demo::hideBanner() {}
void Demo::showIntertitial() {}

}  // namespace ad
