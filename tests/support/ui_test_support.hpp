#pragma once

// A headless engine with helpers to lay out widgets and drive the pointer, shared by the UI tests.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

}  // namespace engine

namespace engine::testing {

/// Names a parameterised case after its `what` (letters and digits kept, the rest as '_'), plus its index.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name + "_" + std::to_string(info.index);
    }
};

inline Engine::Options memoryOptions() {
    Engine::Options options;
    options.dataDir.clear();
    return options;
}

class UiTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    UiTest() {
        log().setEcho(false);
        log().clear();
    }
    ~UiTest() override { log().setEcho(true); }

    SceneObject& makeCanvas(const std::string& name, int sortOrder = 0) {
        SceneObject& object = engine.scene().create(name);
        object.addComponent<Canvas>().sortOrder = sortOrder;
        return object;
    }

    /// A child of `parent` placed by its top-left corner and size inside the parent's rect.
    static RectTransform& place(SceneObject& object, Rect at) {
        auto& rect = object.addComponent<RectTransform>();
        rect.placeTopLeft(at);
        return rect;
    }

    SceneObject& makePanel(SceneObject& parent, const std::string& name, Rect at) {
        SceneObject& object = engine.scene().create(name, &parent);
        place(object, at);
        return object;
    }

    /// An image-backed button that counts its presses in `presses[name]`.
    Button& makeButton(SceneObject& parent, const std::string& name, Rect at) {
        SceneObject& object = makePanel(parent, name, at);
        object.addComponent<Image>();
        auto& button = object.addComponent<Button>();
        button.addListener([this, name] { pressed.push_back(name); });
        return button;
    }

    void frame() { engine.frame(kFrame); }

    /// A press and a release at `at`, one frame each.
    void tap(Vec2 at) {
        engine.input().pressPointer(at);
        frame();
        engine.input().releasePointer(at);
        frame();
    }

    Engine engine{memoryOptions()};
    std::vector<std::string> pressed;
};

}  // namespace engine::testing
