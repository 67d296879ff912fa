#include "engine/ui/ui_draw_list.hpp"

#include <utility>

#include "engine/scene_object.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {

namespace {
Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

std::vector<UiDraw> uiDrawList(Engine& engine) {
    // Laid out as the frame is drawn: a panel that pops or slides shows where it stands at this moment.
    const std::vector<UiElement> elements = ui(engine).elements(&engine.motion());
    // A button tints its target image, wherever that image sits.
    std::vector<std::pair<const Image*, Color>> tints;
    for (const UiElement& element : elements)
        if (auto* button = element.object->getComponent<Button>(); button && button->enabled())
            if (const Image* target = button->targetGraphic())
                tints.emplace_back(target, button->currentTint());

    std::vector<UiDraw> out;
    out.reserve(elements.size());
    for (const UiElement& element : elements) {
        if (!element.image && !element.text) continue;
        UiDraw draw;
        draw.rect = element.rect;
        draw.clip = element.clip;
        if (Image* image = element.image) {
            draw.image = true;
            draw.sprite = image->sprite();
            draw.color = image->color;
            for (const auto& [target, tint] : tints)
                if (target == image) draw.color = draw.color * tint;
        }
        draw.text = element.text;
        draw.scale = element.scale;
        out.push_back(draw);
    }
    return out;
}

}  // namespace engine
