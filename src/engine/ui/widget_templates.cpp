/*
 * Registers a reader for each UI component type, which copies the JSON fields of a template onto a
 * component. Most fields are read with the component's current value as fallback, so a field left
 * out keeps its default. A value that fails a check here is reported through the reader's error
 * call and not stored, and reading goes on with the next field. Object paths are resolved to
 * objects during the read itself.
 */
#include "engine/scene_object.hpp"

#include <nlohmann/json.hpp>
#include "engine/templates.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {

namespace {

// Goes through the three-part reader with a z of 0, which is then dropped.
Vec2 vec2(const FieldReader& f, std::string_view key, Vec2 fallback) {
    const Vec3 v = f.vec3(key, {fallback.x, fallback.y, 0});
    return {v.x, v.y};
}

void readEnabled(Component& c, const FieldReader& f) {
    c.setEnabled(f.boolean("enabled", c.enabled()));
}

void readOnClick(Button& button, const FieldReader& f) {
    const nlohmann::json* list = f.raw("onClick");
    // A button without the field is valid and simply gets no listeners.
    if (!list) return;
    if (!list->is_array()) {
        f.error("field 'onClick' must be a list of {\"target\": path, \"action\": name}");
        return;
    }
    for (const nlohmann::json& entry : *list) {
        // The order of the tests matters: indexing a const json object with a missing key is
        // undefined, so `contains` has to come before each lookup.
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
            !entry.contains("action") || !entry["action"].is_string()) {
            f.error("each 'onClick' entry needs a \"target\" path and an \"action\" name");
            // Only the bad entry is lost; the others in the list are still added.
            continue;
        }
        const std::string path = entry["target"].get<std::string>();
        // An empty path or "." means the template's root itself, other paths are searched for from
        // that root.
        SceneObject* target = path.empty() || path == "." ? &f.root() : f.root().find(path);
        if (!target) {
            f.error("field 'onClick': no object at '" + path + "'");
            continue;
        }
        button.addActionListener(target, entry["action"].get<std::string>());
    }
}

}  // namespace

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas", [](Canvas& c, const FieldReader& f) {
        c.sortOrder = f.integer("sortOrder", c.sortOrder);
        readEnabled(c, f);
    });
    registry.add<RectTransform>("RectTransform", [](RectTransform& r, const FieldReader& f) {
        r.anchorMin = vec2(f, "anchorMin", r.anchorMin);
        r.anchorMax = vec2(f, "anchorMax", r.anchorMax);
        r.pivot = vec2(f, "pivot", r.pivot);
        r.anchoredPosition = vec2(f, "anchoredPosition", r.anchoredPosition);
        r.sizeDelta = vec2(f, "sizeDelta", r.sizeDelta);
        readEnabled(r, f);
    });
    registry.add<Text>("Text", [](Text& t, const FieldReader& f) {
        t.setText(f.string("text"));
        const float size = f.number("fontSize", t.fontSize);
        // Checked before it is stored, so a size of 0 or -5 is reported and the label keeps the
        // size it had.
        if (size > 0) {
            t.fontSize = size;
        } else {
            f.error("field 'fontSize' must be above 0");
        }
        t.color = f.color("color", t.color);
        // The string test must come first, because `get<std::string>()` throws on a number or any
        // other type.
        if (const nlohmann::json* v = f.raw("horizontalAlign"))
            if (!v->is_string() || !Text::parseHorizontal(v->get<std::string>(), t.horizontal))
                f.error("field 'horizontalAlign' must be left, center or right");
        if (const nlohmann::json* v = f.raw("verticalAlign"))
            if (!v->is_string() || !Text::parseVertical(v->get<std::string>(), t.vertical))
                f.error("field 'verticalAlign' must be top, middle or bottom");
        t.bold = f.boolean("bold", t.bold);
        t.richText = f.boolean("richText", t.richText);
        readEnabled(t, f);
    });
    registry.add<Image>("Image", [](Image& i, const FieldReader& f) {
        // Guarded so that a template without the field leaves the sprite name as it is.
        if (f.has("sprite")) i.setSpriteName(f.string("sprite"));
        i.color = f.color("color", i.color);
        i.raycastTarget = f.boolean("raycastTarget", i.raycastTarget);
        readEnabled(i, f);
    });
    registry.add<Button>("Button", [](Button& b, const FieldReader& f) {
        b.interactable = f.boolean("interactable", b.interactable);
        b.normalColor = f.color("normalColor", b.normalColor);
        b.disabledColor = f.color("disabledColor", b.disabledColor);
        // Without the field, or when no object comes back for it, the button keeps the target it
        // has.
        if (f.has("targetGraphic"))
            if (SceneObject* target = f.object("targetGraphic")) b.setTargetGraphic(target);
        readOnClick(b, f);
        readEnabled(b, f);
    });
    registry.add<ScrollRect>("ScrollRect", [](ScrollRect& s, const FieldReader& f) {
        if (f.has("content"))
            if (SceneObject* content = f.object("content")) s.setContentObject(content);
        s.horizontal = f.boolean("horizontal", s.horizontal);
        s.vertical = f.boolean("vertical", s.vertical);
        s.inertia = f.boolean("inertia", s.inertia);
        const float rate = f.number("decelerationRate", s.decelerationRate);
        // Both ends are allowed: 0 and 1 are stored, while 1.2 is reported and the earlier rate
        // stays.
        if (rate >= 0 && rate <= 1) {
            s.decelerationRate = rate;
        } else {
            f.error("field 'decelerationRate' must be between 0 and 1");
        }
        readEnabled(s, f);
    });
}

}  // namespace engine
