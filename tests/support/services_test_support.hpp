#pragma once

// A headless engine with the game's real settings and the scene "LevelGame" holding the services.

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/desktop/desktop_services.hpp"
#include "backends/desktop/house_ads.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"
#include "scenes/service_components.hpp"
#include "services/ads.hpp"
#include "support/headless.hpp"

namespace engine::test {

class ServicesTest : public HeadlessTest {
  protected:
    explicit ServicesTest(std::filesystem::path assets = ARROWDASH_ASSETS_DIR)
        : HeadlessTest(std::move(assets)) {
        installDesktopServices(engine);
        engine.registerScene("LevelGame", [](Engine& e) { buildServices(e); });
    }
    /// Runs frames for a little more than `s` of real time.
    void seconds(float s) { frames(static_cast<int>(s / kFrame) + 3); }
    HouseAds& house() { return static_cast<HouseAds&>(ads(engine)); }
    /// Presses the button at `path`; false when there is none or it is not pressable.
    bool press(const std::string& path) {
        SceneObject* o = engine.scene().find(path);
        Button* b = o ? o->getComponent<Button>() : nullptr;
        return b && b->press();
    }
    bool active(const std::string& path) {
        SceneObject* o = engine.scene().findPath(path);
        return o && o->activeInHierarchy();
    }
};

/// An assets folder whose settings.json holds `settings`.
class AssetsWithSettings {
  public:
    explicit AssetsWithSettings(const std::string& settings) {
        std::ofstream(dir_.path() / "settings.json") << settings;
    }
    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    TempDir dir_;
};

}  // namespace engine::test
