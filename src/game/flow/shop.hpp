#pragma once

#include <vector>

#include "engine/object.hpp"
#include "game/parts/sound_base.hpp"

namespace engine {

class Button;
class Text;

/// The snail shop: keeps the snail count (its own copy and the saved "Snail"), shows it on the snail button,
/// sells 2 snails for 200 diamonds and grants 2 snails for each rewarded video watched to the end.
class Shop : public SoundBase {
  public:
    static InstanceSlot<Shop> _instance;

    /// Diamonds one purchase costs, and snails a purchase or a video brings.
    static constexpr int kPrice = 200;
    static constexpr int kSnailsPerReward = 2;

    /// The shop's copy of the saved snail count; every purchase, reward and snail run saves it at once.
    int snailValue = 0;
    /// The count on the snail button.
    Ref<Text> snailText;
    /// The snail button's two faces: 0 while no snail is owned, 1 (with the count) while one or more are.
    std::vector<Ref<SceneObject>> buttonSnail;
    /// A finished video's reward waits here for the next frame.
    bool IsloadVideo = false;
    /// The shop's panel: what the player holds, the buy button (live only with enough diamonds) and what the
    /// last press did or why buying cannot be done. Kept up to date every frame the panel is shown.
    Ref<Text> walletText;
    Ref<Button> buyButton;
    Ref<Text> noteText;

    void awake() override;
    void start() override;
    void update() override;

    /// Updates the snail button (the name is bound in the scene and kept): shows the face that fits the saved
    /// count and writes the count.
    void UpdateVideoPorn();
    /// The shop's panel was opened: it starts without the last visit's confirmation.
    void panelOpened() { bought_ = false; }
    /// The buy button: 2 snails for 200 diamonds; with fewer diamonds nothing is bought.
    void MinusDiamond();
    /// The free-video button: asks the ads for a rewarded video (or their no-network / no-video dialog).
    void FreeVideoPorn();
    /// Timed, started by the ads when a video was watched to the end: 0.5 s later raises `IsloadVideo` of
    /// the shop of the scene then loaded (with no shop, the snails go straight into the saved count).
    static Sequence Video();
    /// Grants the video reward and shows the snail-earned panel.
    void FreeVideo();
    /// Timed: 2 s later, back from the snail-earned panel to the game-over panel.
    Sequence BackToGameOver();

  private:
    void showFace(size_t index, bool visible);
    /// The wallet line, the buy button's state and the note, while the panel is shown.
    void refreshPanel();

    /// The last purchase is confirmed on the note until the panel closes.
    bool bought_ = false;
};

}  // namespace engine
