#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vec.hpp"

namespace engine {

/// A stretch of text in one style. `size` is in canvas pixels at the reference resolution.
struct TextRun {
    std::string text;
    float size = 0;
    Color color;
    bool bold = false;
    bool operator==(const TextRun&) const = default;
};

/// One line of a label: its runs left to right (never empty strings), and its height in canvas pixels
/// (the largest run size; for a line with no runs, the size in effect at its end).
struct TextLine {
    std::vector<TextRun> runs;
    float size = 0;
    bool operator==(const TextLine&) const = default;
};

/// Splits `text` into lines and styled runs. Tags: `<size=N>`…`</size>` (N > 0 pixels),
/// `<color=#RRGGBB>`, `<color=#RRGGBBAA>` or `<color=NAME>`…`</color>`, `<b>`…`</b>`. Tags nest as a stack
/// per kind; a tag left open styles the rest of the text; a newline breaks the line. An unknown or
/// malformed tag, or a closing tag with nothing open, stays in the text literally. Always at least one line.
std::vector<TextLine> parseRichText(std::string_view text, float baseSize, Color baseColor, bool baseBold);

/// The same lines without tag handling: every character is literal, only newlines break lines.
std::vector<TextLine> plainTextLines(std::string_view text, float size, Color color, bool bold);

/// A colour by name ("red", "white", …; any case) or by "#RRGGBB" / "#RRGGBBAA"; nothing when unknown.
std::optional<Color> parseColor(std::string_view value);

}  // namespace engine
