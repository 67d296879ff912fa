#pragma once

#include <array>
#include <cstddef>

namespace engine {

/// Turns the measured length of each shown frame into the real time the frame stands for. A display shows
/// frames at whole refreshes, while a loop's clock between two of them wobbles by a fraction of a
/// millisecond (scheduling, waking from the vertical sync): fed as is, the wobble shows as uneven motion. A
/// frame measured close to a whole number of refreshes counts as exactly that, and what is left over is
/// carried into the next frame, so the game keeps pace with real time.
class FrameClock {
  public:
    /// Snapping needs the display's refresh rate; 0 (unknown) passes measured times as they are.
    explicit FrameClock(double refreshHz = 0) { setRefreshRate(refreshHz); }
    void setRefreshRate(double hz);
    double refreshRate() const { return period_ > 0 ? 1 / period_ : 0; }

    /// The seconds the frame that just ended stands for, given the seconds measured since the last one.
    double advance(double measuredSeconds);

  private:
    double period_ = 0;
    double carried_ = 0;
};

/// The display's refresh rate as the frames show it, where nothing reports it (a browser page): from the
/// middle half of the latest frame lengths, which a stall or a dropped frame does not move.
class RefreshEstimate {
  public:
    /// Notes the length of one more frame.
    void note(double seconds);
    /// The rate in Hz once enough frames were seen and it is a plausible display's (30 to 360), else 0.
    double hz() const { return hz_; }

  private:
    static constexpr size_t kFrames = 31;
    std::array<double, kFrames> lengths_{};
    size_t seen_ = 0;
    double hz_ = 0;
};

/// Turns the display's frames into game frames of one fixed length (the game's 1/60 s): whatever the
/// display's rate, vsync or a slow machine, the game's rules run the same frames, so a run plays the same
/// everywhere and a replay of it matches. What a display frame holds past its last whole game frame is kept
/// (`leftover`): the drawing places moving things that far ahead, and the next display frame counts on from
/// it, so the game keeps pace with real time on a display of any rate (one of 62.5 Hz runs a frame less now
/// and then, not 4% fast). Vsync's jitter is taken out before (FrameClock); a display frame within rounding
/// of a whole number of game frames counts as that many; a long stall runs at most kMaxFramesPerCall, and the
/// rest is forgotten (the game slows down rather than jumping ahead).
class GameFrameClock {
  public:
    /// The game's frames a second.
    static constexpr int kFramesPerSecond = 60;
    static constexpr int kMaxFramesPerCall = 4;
    /// How far off a whole number of game frames a display frame may be and still count as it, in game
    /// frames: the rounding of a frame's length passed as a float, no more (more would change the game's
    /// speed on a display near 60 Hz).
    static constexpr double kSnap = 1e-4;
    /// How early a game frame may run for a waiting press, in game frames.
    static constexpr double kEarlyForPress = 0.25;
    explicit GameFrameClock(int framesPerSecond = kFramesPerSecond)
        : perSecond_(framesPerSecond > 0 ? framesPerSecond : kFramesPerSecond) {}
    /// The length of one game frame in real seconds.
    float frameSeconds() const { return 1.0f / static_cast<float>(perSecond_); }

    /// The game frames to run for a display frame of `seconds` real time. With `pressWaiting`, a display
    /// frame that would run none while the next is due within kEarlyForPress runs it now (the time is taken
    /// from the next display frame): a tap is not held a display frame longer where the display's rate makes
    /// the game skip one (above 60 Hz).
    int framesFor(double seconds, bool pressWaiting = false);
    /// What framesFor(seconds) would answer now, without counting the frame.
    int framesIn(double seconds) const;
    /// Real seconds the display stands past the end of the last game frame run: 0 to below one game frame
    /// (0 too while a frame run early for a press is still ahead of the display).
    double leftover() const { return owed_ > 0 ? owed_ / perSecond_ : 0; }

  private:
    struct Count {
        int frames;
        double owed;
    };
    Count count(double seconds) const;

    int perSecond_;
    double owed_ = 0;  // in game frames, -kEarlyForPress to below 1
};

}  // namespace engine
