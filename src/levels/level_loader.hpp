#pragma once

#include <optional>
#include <string>

#include "levels/level_data.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ad {

/// Reads a level text from "Levels/Level1/" + a level string and places a copy of each template it lists,
/// at the top of the scene. It keeps no list of what it placed, so several levels can be present at once.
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
};

}  // namespace ad
