#pragma once

namespace engine {

/// Turns the display's frames into game frames of one fixed length (1/60 s): whatever the display's rate,
/// vsync or a slow machine, the game runs the same frames, so a run plays the same everywhere and a
/// replay of it matches. A display frame within a little of a whole number of game frames counts as that many
/// (vsync jitter never doubles or drops a frame); a long stall runs at most kMaxFramesPerCall, and the
/// rest is forgotten (the game slows down rather than jumping ahead).
class FrameClock {
  public:
    static constexpr int kMaxFramesPerCall = 4;
    /// How far off a whole number of game frames a display frame may be and still count as it, in game
    /// frames.
    static constexpr double kSnap = 0.12;

    explicit FrameClock(int framesPerSecond = 60) : frame_(1.0 / framesPerSecond) {}

    /// The game frames to run for a display frame of `seconds`.
    int framesFor(double seconds);
    /// The length of one game frame.
    float frameSeconds() const { return static_cast<float>(frame_); }

  private:
    double frame_;
    double owed_ = 0;
};

}  // namespace engine
