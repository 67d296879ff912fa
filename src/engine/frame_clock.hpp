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

}  // namespace engine
