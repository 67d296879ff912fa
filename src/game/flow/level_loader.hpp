#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "game/rules/level_data.hpp"

namespace engine {

class SceneObject;
struct Template;

/// Reads a level text from "Levels/Level1/" + a level string and places a copy of each template it lists,
/// at the top of the scene. Several levels can be present at once; it holds the parsed templates of those
/// still in the scene, so a level placed again (a retry) is not parsed again, and no others.
class LevelLoader : public Component {
  public:
    static InstanceSlot<LevelLoader> _instance;

    void awake() override;
    void start() override;

    /// Loads "Levels/Level1/" + `levelString` and places its copies now, in list order. A missing text or a
    /// parse error places nothing; a missing template stops the placing there. Errors go to the log.
    void InitiateLevel(const std::string& levelString);

    /// The text of the last load; empty after a failed one.
    const std::optional<std::string>& levelToLoad() const { return LevelToLoad; }
    const LevelData& levelDataRecord() const { return levelData; }

  private:
    std::optional<std::string> LevelToLoad;
    LevelData levelData;
    /// Each placed copy and the template it came from, while the copy is in the scene.
    std::vector<std::pair<Ref<SceneObject>, std::shared_ptr<const Template>>> placed_;
};

}  // namespace engine
