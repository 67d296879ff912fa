#pragma once

namespace engine {

class Engine;
class ShareScreenShoot;

/// Adds the share button "Share" at the top-right corner of the game-over card ("LevelCanvas/GameOverPanel/
/// Card", mirroring the Home button) and the `ShareScreenShoot` behind it on "Managers/ShareScreenShoot".
/// Returns the component, or nullptr (logged) when the card or "Managers" is missing.
ShareScreenShoot* buildShareButton(Engine& engine);

}  // namespace engine
