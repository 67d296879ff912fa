/*
 * Registers the component in its class-wide instance slot when it wakes, so other code can find it
 * there.
 */
#include "levels/scroll_snap_rect.hpp"

namespace ad {

InstanceSlot<ScrollSnapRect> ScrollSnapRect::_instance;

void ScrollSnapRect::awake() {
    _instance.claim(this);
}
void ScrollSnapRect::start() {}
void ScrollSnapRect::update() {}
void ScrollSnapRect::Setpage() {}
void ScrollSnapRect::UpdatePAge() {}
void ScrollSnapRect::disableALl() {}

}  // namespace ad
