/*
 * Polls the pager's page every frame and restyles the whole row of dots only when that page
 * differs from the remembered one.
 */
#include "game/parts/page_dots.hpp"

#include "engine/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "game/parts/scroll_snap_rect.hpp"

namespace engine {

void PageDots::update() {
    const ScrollSnapRect* pages = pager.get();
    const int current = pages ? pages->currentPage() : -1;
    if (current == lit_) return;
    lit_ = current;
    for (size_t i = 0; i < dots.size(); ++i) {
        Image* dot = dots[i].get();
        if (!dot) continue;
        // Without a pager the page is -1, which matches no index, so every dot turns dim.
        const bool on = static_cast<int>(i) == current;
        dot->color = on ? lit : dim;
        const float s = on ? 1.4f : 1.0f;
        dot->object().transform().setLocalScale({s, s, 1});
    }
}

}  // namespace engine
