#pragma once

#include <memory>

#include "app/options.hpp"

namespace engine {

/// The game in a window (the desktop's, or the browser page's canvas): SDL and its satellite libraries,
/// the engine with the game's scenes, the window and its renderer. One at a time, for the whole session;
/// main thread only.
class WindowedGame {
  public:
    explicit WindowedGame(const AppOptions& options);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    /// False when SDL or the window could not start (the reason is in the log).
    bool ok() const { return ok_; }
    /// One turn of the loop: handles the pending events, then runs a frame of `seconds` real time or,
    /// while the window is away, only redraws (no game time passes and the sound holds). Returns false
    /// once the player quits.
    bool step(float seconds);
    /// One turn of the desktop loop: times the frame since the last turn, counts it as the whole display
    /// refreshes it stood for, steps, and waits for the next one where no vertical sync does (a cap at the
    /// display's rate). Returns false once the player quits.
    bool runFrame();
    /// When the latest frame was presented, in seconds of SDL's performance counter.
    double presentedAt() const;
    /// The rate frames come at: the display's refresh (as it says, or as the frames show), else the game's
    /// target rate.
    double frameRate() const;
    /// True while the window has no focus or is hidden (a minimised window, a background tab).
    bool away() const;
    Engine& engine();

  private:
    void noteFrame(double measured);
    /// Once the first frame is shown: starts loading the sound library, and opens the device once it is in.
    void startAudio();

    struct Parts;
    std::unique_ptr<Parts> parts_;
    bool ok_ = false;
    bool presented_ = false;
    bool audioOpen_ = false;  // the device, or the word that the game plays silently
};

}  // namespace engine
