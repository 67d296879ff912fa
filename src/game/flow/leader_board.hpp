#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class Engine;
class Image;

/// Sign-in to the game services and the leaderboard of the highest level. The first successful sign-in on
/// the device grants the character of "FBCharacter" and reports the highest level.
class LeaderBoard : public Component {
  public:
    static InstanceSlot<LeaderBoard> Instance;

    void awake() override;
    /// Activates the game services and starts the sign-in.
    void start() override;

    /// Reports `level` as the score of the highest-level leaderboard.
    void ReportHigherLevel(int level);
    /// Opens the platform's screen of the leaderboard.
    void ShowLeaderBoard();

  private:
    /// The sign-in completion.
    void processAuthentication(bool success);
};

/// The identifier of the highest-level leaderboard: the setting "leaderboardId", 18 characters.
class HighLevel {
  public:
    static constexpr size_t kIdLength = 18;
    /// The identifier, or empty (with an error line) when the setting is missing or not 18 characters.
    static std::string leaderboard_the_highest_level(const Engine& engine);
};

/// "Avata" (avatar) of the signed-in Facebook player: holds the image; it has no working behaviour.
class AvataFacebook : public Component {
  public:
    static InstanceSlot<AvataFacebook> _instance;

    bool checkAvataFacebookl = false;

    void awake() override;
    void start() override;
    void update() override;

  private:
    void CreateAvata() {}

    Ref<Image> image;
};

}  // namespace engine
