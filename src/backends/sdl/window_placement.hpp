#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace engine::sdl {

/// Where the game window sits and how big it is, in screen points (SDL window coordinates).
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

/// A display's usable area (without task bars and docks), in screen points.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Fraction of a display's usable height the first window takes at most.
inline constexpr float kFirstWindowHeight = 0.9f;
/// The smallest window the game opens (its minimum size).
inline constexpr int kMinWindowWidth = 180, kMinWindowHeight = 320;

/// A 9:16 window centred on `area`, at most kFirstWindowHeight of its height and never wider than it.
WindowPlacement fitPortrait(const ScreenArea& area);
/// `saved` when it is a sane size and most of it (its centre and a title bar's worth) lies on one of
/// `areas`; otherwise nothing (the display it was on is gone, or the numbers are nonsense).
std::optional<WindowPlacement> restorePlacement(const WindowPlacement& saved,
                                                std::span<const ScreenArea> areas);

/// The space a window manager's frame takes around the client area, in screen points.
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

/// `client` moved, and shrunk when it must be, so that it and its frame lie wholly inside the usable area
/// of the display holding most of it (its centre; else the nearest display). Unchanged when it already
/// does, or when there is no display.
WindowPlacement keepOnScreen(const WindowPlacement& client, const FrameBorders& frame,
                             std::span<const ScreenArea> areas);

/// The placement kept in `file` (JSON {"x", "y", "width", "height"}); nothing when there is none, and an
/// error line naming the file when it cannot be read as one.
std::optional<WindowPlacement> loadPlacement(const std::filesystem::path& file);
/// Writes `placement` to `file` (through a temporary file, so a crash never leaves half of it); false with
/// an error line when it cannot.
bool savePlacement(const std::filesystem::path& file, const WindowPlacement& placement);

}  // namespace engine::sdl
